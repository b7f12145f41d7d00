#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Whole-process benchmarks of keymint-cli next to the tools a user would
# otherwise run, with the peak memory of each process:
#   des-file CBC encrypt and decrypt of a 64 MiB file against
#     openssl enc -des-cbc (legacy provider, no padding: same bytes out);
#   the four conversions on 16 MiB of input, their memory next to xxd and
#     base64 doing the nearest work;
#   emv tlv, as text and as --json, on 10 MB of tiny objects (9C 01 00),
#     its peak memory against the decoded bytes (the README holds it below
#     40 times them).
# Each command runs three times; the figures are the median of CPU time
# (user + system) and the largest resident set seen (/usr/bin/time %M).
#
#   scripts/bench-processes.sh [BUILD_DIR]     (default build-bench)
#   KEYMINT_BENCH_FILE_MIB=64 KEYMINT_BENCH_TEXT_MIB=16 KEYMINT_BENCH_EMV_MB=10
#   to change the sizes
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build-bench}
CLI=$PWD/$BUILD_DIR/cli/keymint-cli
FILE_MIB=${KEYMINT_BENCH_FILE_MIB:-64}
TEXT_MIB=${KEYMINT_BENCH_TEXT_MIB:-16}
EMV_MB=${KEYMINT_BENCH_EMV_MB:-10}
RUNS=3
KEY=133457799BBCDFF1
IV=1234567890ABCDEF

say() { printf 'bench-processes: %s\n' "$*" >&2; }

[ -x "$CLI" ] || { say "no $CLI; build it first (./keymint.sh bench builds it)"; exit 1; }
for tool in /usr/bin/time openssl xxd base64; do
    command -v "$tool" >/dev/null || { say "$tool is missing"; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Fixed pseudo-random bytes: AES-CTR over zeros, the same on every run.
sample() {
    head -c "$(($1 * 1024 * 1024))" /dev/zero |
        openssl enc -aes-128-ctr -K 000102030405060708090A0B0C0D0E0F -iv 0 2>/dev/null
}

# measure NAME STDIN STDOUT COMMAND...: prints "NAME cpu_seconds peak_kib".
measure() {
    local name=$1 in=$2 out=$3
    shift 3
    local cpu=() peak=0 i
    for ((i = 0; i < RUNS; i++)); do
        /usr/bin/time -f '%U %S %M' -o "$WORK/time" "$@" <"$in" >"$out" 2>"$WORK/stderr" ||
            { say "$name failed: $(tail -n 3 "$WORK/stderr")"; exit 1; }
        read -r user system kib < <(tail -n 1 "$WORK/time")
        cpu+=("$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')")
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    local median
    median=$(printf '%s\n' "${cpu[@]}" | sort -g | sed -n "$(((RUNS + 1) / 2))p")
    printf '%s %s %s\n' "$name" "$median" "$peak"
}

say "making a ${FILE_MIB} MiB file and ${TEXT_MIB} MiB texts in $WORK"
sample "$FILE_MIB" >"$WORK/file.bin"
sample "$TEXT_MIB" >"$WORK/text.bin"
"$CLI" ascii-to-hex <"$WORK/text.bin" >"$WORK/text.hex"
base64 -w0 <"$WORK/text.bin" >"$WORK/text.b64"

DES=("$CLI" des-file)
DES_OPTIONS=(--mode cbc --key "$KEY" --iv "$IV")
OSSL=(openssl enc -des-cbc -provider legacy -provider default -nopad -K "$KEY" -iv "$IV")

RESULTS=$WORK/results
{
    measure keymint/des-file_cbc_encrypt /dev/null /dev/null "${DES[@]}" encrypt "${DES_OPTIONS[@]}" "$WORK/file.bin" "$WORK/file.k"
    measure openssl/des-file_cbc_encrypt /dev/null /dev/null "${OSSL[@]}" -e -in "$WORK/file.bin" -out "$WORK/file.o"
    cmp -s "$WORK/file.k" "$WORK/file.o" || { say "des-file and openssl enc give different cipher text"; exit 1; }
    measure keymint/des-file_cbc_decrypt /dev/null /dev/null "${DES[@]}" decrypt "${DES_OPTIONS[@]}" "$WORK/file.k" "$WORK/back.k"
    measure openssl/des-file_cbc_decrypt /dev/null /dev/null "${OSSL[@]}" -d -in "$WORK/file.o" -out "$WORK/back.o"
    cmp -s "$WORK/back.k" "$WORK/file.bin" || { say "des-file does not decrypt to the file"; exit 1; }

    measure keymint/ascii-to-hex "$WORK/text.bin" /dev/null "$CLI" ascii-to-hex
    measure xxd/ascii-to-hex "$WORK/text.bin" /dev/null xxd -p
    measure keymint/hex-to-ascii "$WORK/text.hex" /dev/null "$CLI" hex-to-ascii
    measure xxd/hex-to-ascii "$WORK/text.hex" /dev/null xxd -r -p
    measure keymint/hex-to-base64 "$WORK/text.hex" /dev/null "$CLI" hex-to-base64
    measure base64/hex-to-base64 "$WORK/text.bin" /dev/null base64 -w0
    measure keymint/base64-to-hex "$WORK/text.b64" /dev/null "$CLI" base64-to-hex
    measure base64/base64-to-hex "$WORK/text.b64" /dev/null base64 -d
} >"$RESULTS"

# One line per work: both sides' CPU time and peak memory, and the CPU ratio
# where both sides do the same work (openssl enc); xxd and base64 are only a
# yardstick for memory.
printf '\n%-28s %10s %9s   %-8s %10s %9s %7s\n' work "keymint s" "peak MiB" other "other s" "peak MiB" ratio
awk '
    { split($1, side, "/"); work = side[2]; cpu[side[1], work] = $2; mib[side[1], work] = $3 / 1024
      if (side[1] != "keymint") other[work] = side[1]; if (!(work in seen)) { seen[work] = 1; order[++n] = work } }
    END { for (i = 1; i <= n; i++) { w = order[i]; o = other[w]; r = o == "openssl" ? sprintf("%.2f", cpu["keymint", w] / cpu[o, w]) : "-"
          printf "%-28s %10.2f %9.1f   %-8s %10.2f %9.1f %7s\n", w, cpu["keymint", w], mib["keymint", w], o, cpu[o, w], mib[o, w], r } }
' "$RESULTS"
echo "(CPU seconds: median of $RUNS runs; peak MiB: largest resident set; des-file on ${FILE_MIB} MiB, conversions on ${TEXT_MIB} MiB of input)"

# emv tlv holds the objects read as a tree; its text and JSON are written
# one object at a time. Peak memory over the decoded bytes.
EMV_OBJECTS=$((EMV_MB * 1000000 / 3))
awk -v n="$EMV_OBJECTS" 'BEGIN { for (i = 0; i < n; i++) printf "9C0100" }' >"$WORK/emv.hex"
EMV_RESULTS=$WORK/emv-results
{
    measure keymint/emv_tlv "$WORK/emv.hex" /dev/null "$CLI" emv tlv
    measure keymint/emv_tlv_json "$WORK/emv.hex" /dev/null "$CLI" emv tlv --json
} >"$EMV_RESULTS"
printf '\n%-28s %10s %9s %16s\n' work "keymint s" "peak MiB" "peak / decoded"
awk -v bytes=$((EMV_OBJECTS * 3)) '
    { split($1, side, "/"); printf "%-28s %10.2f %9.1f %16.1f\n", side[2], $2, $3 / 1024, $3 * 1024 / bytes }
' "$EMV_RESULTS"
echo "(emv tlv on $EMV_OBJECTS objects of 3 bytes, $((EMV_OBJECTS * 3)) bytes decoded, from hex on standard input)"
