#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) in build-fuzz
# and runs each of them for a bounded time. Exits non-zero when any target
# finds an input that breaks a property, crashes, leaks or hangs; the input is
# kept in build-fuzz/artifacts/. A target with a dictionary
# (fuzz/TARGET.dict) gets it. The targets are those that fuzz/CMakeLists.txt
# declares: the build writes their names to build-fuzz/fuzz/targets.txt.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, all)
#   scripts/fuzz.sh --build-only                         configure and build only
#   scripts/fuzz.sh --no-build [SECONDS] [TARGET...]     run the targets as built
#
# KEYMINT_FUZZ_BUILD_DIR=DIR takes another tree that has the targets, such as
# the test command's build-check (which builds them itself and runs this
# script with --no-build beside its own build).
# KEYMINT_FUZZ_JOBS=N runs N targets at a time (default 1), each still for
# its full time; the output is printed target by target, in list order.
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=no
build=yes
case "${1:-}" in
    --build-only) build_only=yes; shift ;;
    --no-build) build=no; shift ;;
esac
PER_TARGET=${1:-60}
[ $# -gt 0 ] && shift
JOBS=${KEYMINT_FUZZ_JOBS:-1}
# Absolute, because the command-line target works inside a scratch directory
# and a failure found there is saved from there.
BUILD_DIR=$(realpath -m "${KEYMINT_FUZZ_BUILD_DIR:-build-fuzz}")

say() { printf 'fuzz: %s\n' "$*" >&2; }

# Only the fuzz targets and the layers they need.
if [ "$build" = yes ]; then
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER=clang++ -DKEYMINT_BUILD_FUZZ=ON \
            -DKEYMINT_BUILD_APP=OFF -DKEYMINT_BUILD_TESTS=OFF >/dev/null
    fi
    cmake --build "$BUILD_DIR" --target keymint_fuzzers
fi
[ "$build_only" = no ] || exit 0

TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || mapfile -t TARGETS <"$BUILD_DIR/fuzz/targets.txt"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

mkdir -p "$BUILD_DIR/artifacts" "$BUILD_DIR/logs"

# run_target TARGET: runs it for PER_TARGET seconds; its output goes to its
# log, and its exit status to TARGET.status beside it.
run_target() {
    local target=$1
    # New inputs go to the build folder; the committed corpus is only read.
    local work="$BUILD_DIR/corpus/$target" log="$BUILD_DIR/logs/$target.log"
    mkdir -p "$work"
    local corpus=("$work") options=()
    [ -d "fuzz/corpus/$target" ] && corpus+=("$PWD/fuzz/corpus/$target")
    [ -f "fuzz/$target.dict" ] && options+=("-dict=$PWD/fuzz/$target.dict")
    local status=0
    "$BUILD_DIR/fuzz/$target" -max_total_time="$PER_TARGET" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$target-" \
        "${options[@]}" "${corpus[@]}" >"$log" 2>&1 || status=$?
    echo "$status" >"$BUILD_DIR/logs/$target.status"
}

# report TARGET: prints how its run went; non-zero when it failed.
report() {
    local target=$1 log="$BUILD_DIR/logs/$1.log"
    if [ "$(cat "$BUILD_DIR/logs/$target.status")" = 0 ]; then
        say "$target for ${PER_TARGET} s: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2) runs, no failure"
    else
        say "$target FAILED; last lines of $log:"
        tail -n 40 "$log" >&2
        return 1
    fi
}

failed=()
for ((first = 0; first < ${#TARGETS[@]}; first += JOBS)); do
    batch=("${TARGETS[@]:first:JOBS}")
    pids=()
    for target in "${batch[@]}"; do
        rm -f "$BUILD_DIR/logs/$target.status"
        run_target "$target" &
        pids+=($!)
    done
    wait "${pids[@]}"
    for target in "${batch[@]}"; do
        report "$target" || failed+=("$target")
    done
done

if [ ${#failed[@]} -gt 0 ]; then
    say "failing targets: ${failed[*]}"
    exit 1
fi
