#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Keymint's one entry point on a Debian 12 machine. Each command installs what
# is missing, builds incrementally, and then does its job:
#   ./keymint.sh run     build and start the window (installs only what
#                        building and running need)
#   ./keymint.sh test    check the sources' formatting; build the libraries,
#                        every test and every fuzz target once, with clang,
#                        AddressSanitizer + UBSan, and run the whole suite
#                        there, each fuzz target briefly beside it; build
#                        the programs as they are shipped with the layer
#                        checks, and run there the install and Debian
#                        package checks and the tests that need unsanitized
#                        programs; one line per phase with its time;
#                        non-zero on any failure or report
#   ./keymint.sh bench   build with optimisation and run the benchmarks, each
#                        next to OpenSSL doing the same work (arguments go to
#                        the benchmark binary, e.g. --benchmark_filter=DES)
#   ./keymint.sh fuzz [SECONDS]   run every fuzz target for SECONDS (60)
#   ./keymint.sh package [--check]   build the Debian package with Debian's
#                        build flags and print its path; --check runs lintian
#   ./keymint.sh windows cross-build keymint-cli.exe and the tests of the core
#                        and the command line with mingw-w64, run them under
#                        Wine, compare the .exe with the Linux program on the
#                        README's examples, pack the zip and run the examples
#                        of its README-windows.txt through cmd
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=build
CHECK_BUILD_DIR=build-check
BENCH_BUILD_DIR=build-bench
PACKAGE_BUILD_DIR=build-package
WINDOWS_BUILD_DIR=build-windows
FUZZ_SMOKE_SECONDS=15

# clang, which compiles the test command's instrumented tree, spends about a
# tenth of its time on the processor's address translation; glibc's malloc
# on transparent huge pages, which the kernel gives on request (Debian's
# default), saves most of that. GCC has an allocator of its own, which this
# leaves alone. Where glibc or the kernel offers no such pages, nothing
# changes.
HUGE_PAGE_MALLOC=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1

# Any sanitizer report fails the test run that produced it.
ASAN_SETTINGS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
UBSAN_SETTINGS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

# Debian packages that building and running the window and keymint-cli need.
RUN_PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation2
    nlohmann-json3-dev libssl-dev
)
# What building the Debian package adds: the man page tools, dpkg-shlibdeps.
PACKAGE_PACKAGES=(help2man scdoc dpkg-dev)
# What the tests, the benchmarks and the fuzz targets add, the package
# checks included.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    libssl-dev openssl
    clang libclang-rt-14-dev clang-format-14
    xvfb xauth
    "${PACKAGE_PACKAGES[@]}" groff-base
    desktop-file-utils appstream lintian devscripts
    time xxd ccache
)

# What the Windows build adds: the cross compiler (its POSIX thread model,
# which std::thread and std::mutex need), Wine to run what it builds, and
# GoogleTest's sources to build with it.
WINDOWS_PACKAGES=(
    cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64
    libgtest-dev nlohmann-json3-dev ccache
)

# The tree of the programs as shipped, which the run, test and windows
# commands share: its libraries compiled in batches (docs/performance.md).
SHIPPED_TREE_OPTIONS=(-DKEYMINT_UNITY_LAYERS=ON)

say() { printf 'keymint: %s\n' "$*" >&2; }

# ensure_packages PACKAGE...: installs those of them that are missing.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure DIR [cmake options...]: the first time only; later runs keep
# the directory's settings.
configure() {
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    fi
}

# The test command's instrumented tree: clang, AddressSanitizer and UBSan,
# every test binary and every fuzz target on the same objects of the
# libraries (compiled once, with the coverage hooks that libFuzzer needs).
configure_check() {
    configure "$CHECK_BUILD_DIR" -DCMAKE_CXX_COMPILER=clang++ \
        -DKEYMINT_SANITIZE=ON -DKEYMINT_BUILD_FUZZ=ON -DKEYMINT_TESTS_WHOLE_BINARIES=ON \
        -DKEYMINT_UNITY_LAYERS=ON
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    configure "$@"
    cmake --build "$1"
}

cmd_run() {
    ensure_packages "${RUN_PACKAGES[@]}"
    # Without the tests, so that running needs none of their packages; a build
    # directory that the test command set up keeps its tests.
    configure "$BUILD_DIR" -DKEYMINT_BUILD_TESTS=OFF "${SHIPPED_TREE_OPTIONS[@]}"
    cmake --build "$BUILD_DIR" --target keymint keymint-cli
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        say "no display found; to run the window on a virtual one: xvfb-run -a ./keymint.sh run"
        exit 1
    fi
    exec "$BUILD_DIR/app/keymint"
}

# children_cpu PID: the CPU time, user and system, in clock ticks, of the
# finished children of shell PID and their own children.
children_cpu() {
    local stat
    read -r stat <"/proc/$1/stat"
    stat=${stat##*) }
    awk '{ print $14 + $15 }' <<<"$stat"
}

# phase NAME COMMAND...: runs the command and then prints its wall time in
# one line, "keymint: phase NAME: N s"; returns the command's status. With
# KEYMINT_PHASE_CPU=1, a second line gives the CPU seconds of the phase's
# processes, "keymint: phase NAME: CPU N s".
phase() {
    local name=$1 start=$SECONDS status=0 shell=$BASHPID cpu=0
    shift
    [ -z "${KEYMINT_PHASE_CPU:-}" ] || cpu=$(children_cpu "$shell")
    "$@" || status=$?
    say "phase $name: $((SECONDS - start)) s"
    if [ -n "${KEYMINT_PHASE_CPU:-}" ]; then
        local tick
        tick=$(getconf CLK_TCK)
        cpu=$(($(children_cpu "$shell") - cpu))
        say "phase $name: CPU $(((cpu + tick / 2) / tick)) s"
    fi
    return "$status"
}

# The fuzz smoke run, when the test command runs it on the side.
FUZZ_PID=
stop_fuzz() {
    if [ -n "$FUZZ_PID" ]; then
        kill -- -"$FUZZ_PID" 2>/dev/null || true
    fi
}

# Two trees, each source compiled once in each at most:
# - build-check (clang, AddressSanitizer + UBSan): the libraries, every test
#   binary and every fuzz target. The whole suite runs there once; each fuzz
#   target runs its smoke on the side as soon as the targets are built.
# - build (the build type and hardening of the programs as they are
#   shipped, _FORTIFY_SOURCE included): the programs, the layer link checks,
#   the generated install files, and of the tests only the packaging checks
#   and the binaries that need unsanitized programs (label "optimised").
cmd_test() {
    local started=$SECONDS
    phase packages ensure_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # Cheap and first: the sources are formatted.
    phase "format check" scripts/format.sh --check
    # The run command may have set up the build directory without the tests,
    # and an older test command with all of them.
    if [ -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR" -DKEYMINT_BUILD_TESTS=ON -DKEYMINT_TESTS_OPTIMISED_ONLY=ON \
            "${SHIPPED_TREE_OPTIONS[@]}" >/dev/null
    fi
    phase "configure $BUILD_DIR" configure "$BUILD_DIR" -DKEYMINT_TESTS_OPTIMISED_ONLY=ON \
        "${SHIPPED_TREE_OPTIONS[@]}"
    phase "configure $CHECK_BUILD_DIR" configure_check

    # Any sanitizer report fails the run; the build runs the test binaries
    # too (to list their cases), so it gets the settings as well.
    export ASAN_OPTIONS=$ASAN_SETTINGS UBSAN_OPTIONS=$UBSAN_SETTINGS
    GLIBC_TUNABLES=$HUGE_PAGE_MALLOC phase "build $CHECK_BUILD_DIR fuzz targets" \
        cmake --build "$CHECK_BUILD_DIR" --target keymint_fuzzers

    # From here on the smoke run shares the two cores with the front: every
    # target for its full time, two at a time, so that when the front is
    # short (after a one-file change) the smoke run is not what the command
    # waits for. Its output goes to a log that is printed in one piece once
    # the front is done; a failure in front stops it.
    local fuzz_log=$CHECK_BUILD_DIR/fuzz-smoke.log
    trap stop_fuzz EXIT
    trap 'exit 130' INT TERM
    set -m # the side in a process group of its own, to be stopped as one
    (
        KEYMINT_FUZZ_BUILD_DIR=$CHECK_BUILD_DIR KEYMINT_FUZZ_JOBS=2 \
            phase "fuzz smoke" scripts/fuzz.sh --no-build "$FUZZ_SMOKE_SECONDS"
    ) >"$fuzz_log" 2>&1 &
    FUZZ_PID=$!
    set +m
    say "every fuzz target for ${FUZZ_SMOKE_SECONDS} s, on the side (log: $fuzz_log)"

    GLIBC_TUNABLES=$HUGE_PAGE_MALLOC phase "build $CHECK_BUILD_DIR" cmake --build "$CHECK_BUILD_DIR"
    QT_QPA_PLATFORM=offscreen phase "ctest $CHECK_BUILD_DIR" \
        ctest --test-dir "$CHECK_BUILD_DIR" --output-on-failure --parallel "$(nproc)"
    unset ASAN_OPTIONS UBSAN_OPTIONS

    phase "build $BUILD_DIR" cmake --build "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen phase "ctest $BUILD_DIR" \
        ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"

    local fuzz_status=0
    wait "$FUZZ_PID" || fuzz_status=$?
    FUZZ_PID=
    say "the fuzz smoke run, from the side:"
    cat "$fuzz_log" >&2
    say "phase total: $((SECONDS - started)) s"
    [ "$fuzz_status" -eq 0 ] || { say "the fuzz smoke run failed"; exit 1; }
}

cmd_bench() {
    ensure_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure_and_build "$BENCH_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
        -DKEYMINT_BUILD_BENCH=ON -DKEYMINT_BUILD_TESTS=OFF
    QT_QPA_PLATFORM=offscreen "$BENCH_BUILD_DIR/bench/keymint_bench" "$@"
    # Whole processes next to the system's tools: des-file against openssl
    # enc, the streaming conversions with their peak memory.
    scripts/bench-processes.sh "$BENCH_BUILD_DIR"
}

# In the test command's instrumented tree, so that the targets it built are
# run as they are.
cmd_fuzz() {
    ensure_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    configure_check
    KEYMINT_FUZZ_BUILD_DIR=$CHECK_BUILD_DIR scripts/fuzz.sh "${1:-60}"
}

# The release build with the flags Debian's packaging passes (CPPFLAGS
# joined to CXXFLAGS, as debhelper does for CMake); the project's hardening
# adds to them. No tests, benchmarks or fuzz targets.
cmd_package() {
    local check=no
    case "${1:-}" in
        --check) check=yes ;;
        "") ;;
        *) echo "usage: $0 package [--check]" >&2; exit 2 ;;
    esac
    ensure_packages "${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    [ "$check" = no ] || ensure_packages lintian
    if [ ! -f "$PACKAGE_BUILD_DIR/build.ninja" ]; then
        CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
        LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
            cmake -S . -B "$PACKAGE_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DKEYMINT_BUILD_TESTS=OFF -DKEYMINT_BUILD_BENCH=OFF -DKEYMINT_BUILD_FUZZ=OFF \
            -DKEYMINT_MAN_PAGES=ON >/dev/null
    fi
    rm -f "$PACKAGE_BUILD_DIR"/keymint_*.deb
    cmake --build "$PACKAGE_BUILD_DIR" --target package >&2
    local deb
    deb=$(realpath "$PACKAGE_BUILD_DIR"/keymint_*.deb)
    if [ "$check" = yes ]; then
        say "lintian $deb"
        lintian --fail-on error --info "$deb" >&2 || { say "lintian reports errors"; exit 1; }
        say "lintian: no errors"
    fi
    echo "$deb"
}

# keymint-cli for Windows, cross-built and run under Wine in a Wine prefix
# of its own inside the build directory. Only the .exe and the test binaries
# of the core and the command line are built: no window, fuzz targets or
# benchmarks.
cmd_windows() {
    local started=$SECONDS
    phase packages ensure_packages "${RUN_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    export WINEPREFIX=$PWD/$WINDOWS_BUILD_DIR/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINDOWS_BUILD_DIR/build.ninja" ]; then
        phase "configure $WINDOWS_BUILD_DIR" cmake -S . -B "$WINDOWS_BUILD_DIR" -G Ninja \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake >/dev/null
    fi
    # The tree's default target is keymint-cli and every test binary that the
    # Windows build defines, so that each test CTest lists there is built.
    # As many compile jobs as the machine has cores (Ninja's default is two
    # more).
    phase "build $WINDOWS_BUILD_DIR" cmake --build "$WINDOWS_BUILD_DIR" --parallel "$(nproc)"
    # Wine sets up its prefix on first use; done once here, it is not
    # counted against the first test. One Wine server serves every run that
    # follows, rather than one started for each, and ends with the command.
    [ -d "$WINEPREFIX" ] || phase "wine prefix" wineboot --init
    # The server that set the prefix up lingers a few seconds, and a second
    # one refuses to start beside it: the prefix's own server is ended first
    # (a private prefix, so nothing else uses it).
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
    # Wine's own services (a service manager, device and RPC services) start
    # with the first program and outlive it; started here, they do not hold
    # the standard output of the first test open, which kept CTest waiting.
    wineboot >/dev/null 2>&1 </dev/null
    trap 'wineserver -k 2>/dev/null || true' EXIT
    phase "ctest $WINDOWS_BUILD_DIR (Wine)" \
        ctest --test-dir "$WINDOWS_BUILD_DIR" --output-on-failure --parallel "$(nproc)"
    # The zip of an earlier version goes first: one zip is left, this one.
    rm -f "$WINDOWS_BUILD_DIR"/keymint-cli-*-win64.zip
    phase "zip" cmake --build "$WINDOWS_BUILD_DIR" --target windows-zip >/dev/null
    local zip unpacked=$WINDOWS_BUILD_DIR/unpacked
    zip=$(realpath "$WINDOWS_BUILD_DIR"/keymint-cli-*-win64.zip)
    rm -rf "$unpacked" && mkdir -p "$unpacked"
    (cd "$unpacked" && cmake -E tar xf "$zip")
    # The zip's .exe against the Linux program: the test command's build, or
    # the run command's.
    configure "$BUILD_DIR" -DKEYMINT_BUILD_TESTS=OFF "${SHIPPED_TREE_OPTIONS[@]}"
    phase "build $BUILD_DIR keymint-cli" cmake --build "$BUILD_DIR" --target keymint-cli \
        --parallel "$(nproc)"
    phase "compare with Linux" scripts/windows-check.sh \
        "$BUILD_DIR/cli/keymint-cli" "$unpacked/keymint-cli.exe"
    say "$zip"
    say "phase total: $((SECONDS - started)) s"
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    bench) shift; cmd_bench "$@" ;;
    fuzz) shift; cmd_fuzz "$@" ;;
    package) shift; cmd_package "$@" ;;
    windows) cmd_windows ;;
    *) echo "usage: $0 run|test|bench|fuzz|package|windows" >&2; exit 2 ;;
esac
