#!/usr/bin/env bash
# Keymint's one entry point on a Debian 12 machine. Each command installs what
# is missing, builds incrementally, and then does its job:
#   ./keymint.sh run     build and start the window
#   ./keymint.sh test    build and run the whole test suite, run every fuzz
#                        target briefly, then run the suite again under
#                        AddressSanitizer + UBSan; non-zero on any failure or report
#   ./keymint.sh bench   build with optimisation and run the benchmarks, each
#                        next to OpenSSL doing the same work (arguments go to
#                        the benchmark binary, e.g. --benchmark_filter=DES)
#   ./keymint.sh fuzz [SECONDS]   run every fuzz target for SECONDS (60)
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=build
ASAN_BUILD_DIR=build-asan
BENCH_BUILD_DIR=build-bench
FUZZ_SMOKE_SECONDS=15

# Any sanitizer report fails the test run that produced it.
ASAN_SETTINGS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
UBSAN_SETTINGS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

# Debian packages the build, the window and the tests need.
PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation2
    libgtest-dev libgmock-dev libbenchmark-dev
    libssl-dev openssl nlohmann-json3-dev
    clang libclang-rt-14-dev
    xvfb xauth
)

say() { printf 'keymint: %s\n' "$*" >&2; }

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    cmake --build "$dir"
}

cmd_run() {
    ensure_packages
    configure_and_build "$BUILD_DIR"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        say "no display found; to run the window on a virtual one: xvfb-run -a ./keymint.sh run"
        exit 1
    fi
    exec "$BUILD_DIR/app/keymint"
}

cmd_test() {
    ensure_packages
    configure_and_build "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure

    say "every fuzz target for ${FUZZ_SMOKE_SECONDS} s"
    scripts/fuzz.sh "$FUZZ_SMOKE_SECONDS"

    # The build runs the test binaries too (to list their cases), so it gets
    # the sanitizer settings as well.
    say "the test suite again under AddressSanitizer and UBSan ($ASAN_BUILD_DIR)"
    ASAN_OPTIONS=$ASAN_SETTINGS UBSAN_OPTIONS=$UBSAN_SETTINGS \
        configure_and_build "$ASAN_BUILD_DIR" -DKEYMINT_SANITIZE=ON
    ASAN_OPTIONS=$ASAN_SETTINGS UBSAN_OPTIONS=$UBSAN_SETTINGS QT_QPA_PLATFORM=offscreen \
        ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure --parallel "$(nproc)"
}

cmd_bench() {
    ensure_packages
    configure_and_build "$BENCH_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
        -DKEYMINT_BUILD_BENCH=ON -DKEYMINT_BUILD_TESTS=OFF
    QT_QPA_PLATFORM=offscreen "$BENCH_BUILD_DIR/bench/keymint_bench" "$@"
}

cmd_fuzz() {
    ensure_packages
    scripts/fuzz.sh "${1:-60}"
}

case "${1:-}" in
    run) cmd_run ;;
    test) cmd_test ;;
    bench) shift; cmd_bench "$@" ;;
    fuzz) shift; cmd_fuzz "$@" ;;
    *) echo "usage: $0 run|test|bench|fuzz" >&2; exit 2 ;;
esac
