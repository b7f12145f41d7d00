#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) in build-fuzz
# and runs each of them for a bounded time. Exits non-zero when any target
# finds an input that breaks a property, crashes, leaks or hangs; the input is
# kept in build-fuzz/artifacts/. A target with a dictionary
# (fuzz/TARGET.dict) gets it.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, all)
set -euo pipefail
cd "$(dirname "$0")/.."

PER_TARGET=${1:-60}
[ $# -gt 0 ] && shift
# Absolute, because the command-line target works inside a scratch directory
# and a failure found there is saved from there.
BUILD_DIR=$(realpath -m "${KEYMINT_FUZZ_BUILD_DIR:-build-fuzz}")
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(
    fuzz_hex_to_bytes
    fuzz_base64_decode
    fuzz_decrypt3des
    fuzz_3des_round_trip
    fuzz_crypto_modes
    fuzz_crypto_sources
    fuzz_key_variant_kcv
    fuzz_ansi_text
    fuzz_cli
)

say() { printf 'fuzz: %s\n' "$*" >&2; }

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DKEYMINT_BUILD_FUZZ=ON \
        -DKEYMINT_BUILD_APP=OFF -DKEYMINT_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD_DIR" --target keymint_fuzzers

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

mkdir -p "$BUILD_DIR/artifacts" "$BUILD_DIR/logs"
failed=()
for target in "${TARGETS[@]}"; do
    # New inputs go to the build folder; the committed corpus is only read.
    work="$BUILD_DIR/corpus/$target"
    log="$BUILD_DIR/logs/$target.log"
    mkdir -p "$work"
    corpus=("$work")
    [ -d "fuzz/corpus/$target" ] && corpus+=("$PWD/fuzz/corpus/$target")
    options=()
    [ -f "fuzz/$target.dict" ] && options+=("-dict=$PWD/fuzz/$target.dict")
    say "$target for ${PER_TARGET} s"
    if "$BUILD_DIR/fuzz/$target" -max_total_time="$PER_TARGET" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$target-" \
        "${options[@]}" "${corpus[@]}" >"$log" 2>&1; then
        say "$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2) runs, no failure"
    else
        say "$target FAILED; last lines of $log:"
        tail -n 40 "$log" >&2
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    say "failing targets: ${failed[*]}"
    exit 1
fi
