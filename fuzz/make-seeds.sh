#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Writes the starting corpus of the command-line, file-source, key and text
# targets into fuzz/corpus/<target>/ from cases of the test suite. Run it
# again after a change of a target's input layout; the files are committed.
set -euo pipefail
cd "$(dirname "$0")/corpus"

# corpus_file TARGET NAME FORMAT [ARGS...]: one file, written with printf.
corpus_file() {
    local target=$1 name=$2
    shift 2
    mkdir -p "$target"
    # shellcheck disable=SC2059
    printf "$@" >"$target/$name"
}

KEY16=0123456789ABCDEFFEDCBA9876543210
KEY8=0123456789ABCDEF
IV=1122334455667788

# fuzz_cli: a byte with the argument count, the arguments each ended by NUL,
# then standard input (also the file "in").
corpus_file fuzz_cli kcv '\002kcv\000%s\000' "$KEY8"
corpus_file fuzz_cli variants '\002variants\000%s\000' "$KEY16"
corpus_file fuzz_cli encrypt-hex '\003encrypt\000--hex\000%s\00041 42 43' "$KEY16"
corpus_file fuzz_cli decrypt-text '\003decrypt\000--text\000%s\00088 0F 0D 04 F0 2E C4 D8' "$KEY16"
corpus_file fuzz_cli encrypt-use '\004encrypt\000--use\000pin\000%s\000abc' "$KEY16"
corpus_file fuzz_cli base64-fault '\001base64-to-hex\000YWI=YWJj'
corpus_file fuzz_cli hex-to-ascii '\002hex-to-ascii\00041 00 1A FF 0D 0A\000'
corpus_file fuzz_cli ascii-to-hex '\002ascii-to-hex\000-\000A\000\032\377\r\n'
corpus_file fuzz_cli des-file-cbc '\012des-file\000encrypt\000--mode\000cbc\000--key\000%s\000--iv\000%s\000in\000out\000ten bytes!' "$KEY8" "$IV"
corpus_file fuzz_cli des-file-cfb-dangling '\007des-file\000decrypt\000--mode=cfb\000--key=%s\000--iv=%s\000in\000dangling\000thirteen byte' "$KEY8" "$IV"
corpus_file fuzz_cli des-file-ecb-same '\010des-file\000encrypt\000--mode\000ecb\000--key\000%s\000link\000in\000' "$KEY8"
corpus_file fuzz_cli des-file-ecb-dir '\012des-file\000encrypt\000--mode\000ecb\000--key\000%s\000--max-bytes\00016\000in\000dir\000sixteen bytes in' "$KEY8"
corpus_file fuzz_cli emv-tlv-explain '\004emv\000tlv\000--explain\0009F02060000000010009505008000048000\000'
corpus_file fuzz_cli emv-tlv-json '\004emv\000tlv\000--json\000-\000700E9F02060000000010009A03191105'
corpus_file fuzz_cli emv-explain '\004emv\000explain\00095\0008000048000\000'
corpus_file fuzz_cli emv-dol-data '\005emv\000dol\0009F02069F3704\000--data\00000000000100052BF4585\000'
corpus_file fuzz_cli emv-dol-tlv '\005emv\000dol\0009F02069F3704\000--tlv\0009F0206000000001000\000'
corpus_file fuzz_cli emv-udk '\006emv\000udk\000--imk\000%s\000--pan\0001234567890123456\000' "$KEY16"
corpus_file fuzz_cli emv-session-key '\006emv\000session-key\000--mk\000%s\000--atc\000001C\000' "$KEY16"
corpus_file fuzz_cli emv-arqc '\012emv\000arqc\000--imk\000%s\000--pan\0001234567890123456\000--cvn\000visa-18\000--tlv\0009F02060000000040009F0306000000000000\000' "$KEY16"
corpus_file fuzz_cli emv-arpc '\014emv\000arpc\000--mk\000%s\000--cvn\000visa-18\000--atc\000001C\000--arqc\0007A788EA6B8A3E733\000--csu\00000000000\000' "$KEY16"
corpus_file fuzz_cli emv-diagnose '\012emv\000diagnose\000--mk\000%s\000--arqc\0007A788EA6B8A3E733\000--data\00000000000400000\000--atc\000001C\000' "$KEY16"
corpus_file fuzz_cli emv-pin-change-current '\012emv\000pin-change\000--imk=%s\000--imk-smi=%s\000--imk-smc=%s\000--cvn=visa-18\000--pan=1234567890123456\000--atc=001C\000--arqc=7A788EA6B8A3E733\000--current-pin\0009999\n1234\n' "$KEY16" "$KEY16" "$KEY16"
corpus_file fuzz_cli emv-pin-change-mc '\017emv\000pin-change\000--imk-smi\000%s\000--imk-smc\000%s\000--cvn\000mc-20\000--pan\0005413330089600010\000--atc\000001C\000--arqc\0007A788EA6B8A3E733\000-\0001234\n' "$KEY16" "$KEY16"

# cli_seed NAME ARG...: a fuzz_cli input of those arguments (at most 15) and
# no standard input; one for every command and subcommand.
cli_seed() {
    local name=$1
    shift
    mkdir -p fuzz_cli
    {
        # shellcheck disable=SC2059
        printf "\\$(printf %03o $#)"
        printf '%s\0' "$@"
    } >"fuzz_cli/$name"
}
AESKEY=2B7E151628AED2A6ABF7158809CF4F3C
AESBDK=FEDCBA9876543210F1F1F1F1F1F1F1F1
KBPK=DD7515F2BFC17F85CE48F3CA25CB21F6
KSN=FFFF9876543210E00001
AESKSN=123456789012345600000001
cli_seed mac mac --length 4 "$KEY16" "Now is the time for all "
cli_seed mac-cmac-aes mac --algorithm cmac --key-type aes --hex $AESKEY 6BC1BEE22E409F96E93D7E117393172A
cli_seed pin-block-build pin-block build --pin-format 0 --pan 4321987654321098 "$KEY16" 1234
cli_seed pin-block-open pin-block open --pin-format 0 --pan 4321987654321098 "$KEY16" A1CED0BFE25FDA02
cli_seed pin-block-open-4 pin-block open --pin-format 4 --pan 4111111111111111 AF8CB133A78F8DC2D1359F18527593FB A912150391AB65A67E52883D81CE2D15
cli_seed cipher-encrypt cipher encrypt --key-type aes --mode cbc --padding pkcs7 --text $AESKEY 'test data'
cli_seed cipher-decrypt cipher decrypt --key-type aes --mode cbc --padding pkcs7 --format raw $AESKEY 0AC2F56E9F964E4996865552FD6EF5D3
cli_seed key-parts-combine key-parts combine --expect-kcv 125E25 "$KEY16" 13131313131313131313131313131313 F1E0D3C2B5A49786F1E0D3C2B5A49786
cli_seed key-parts-parity key-parts parity "$KEY16"
cli_seed key-parts-adjust key-parts adjust --key-type tdes 0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF
cli_seed key-generate key generate --key-type tdes --length 24 --components 3 --show-key
cli_seed key-block-inspect key-block inspect C0096B0TX12S0100KS1800604B120F9292800000BFB9B689CB567E66FC3FEE5AD5F52161FC6545B9D60989015D02155C
cli_seed key-block-unwrap key-block unwrap --json --kbpk $KBPK B0080P0TE00E000094B420079CC80BA3461F86FE26EFC4A3B8E4FA4C5F5341176EED7B727B8A248E
cli_seed key-block-wrap key-block wrap --version B --usage P0 --algorithm T --mode E --kc --kbpk $KBPK 3F419E1CB7079442AA37474C2EFBF8B8
cli_seed key-block-wrap-opt key-block wrap --version D --usage B0 --algorithm A --mode X --opt KS=$AESKSN --kbpk $AESKEY $AESKEY
cli_seed diagnose-mac diagnose "$KEY16" --message "Amount: 0012.50!" --mac A0522838
cli_seed diagnose-cipher diagnose "$KEY16" --cipher "9007E98CA863FC11BBD2E57E62AC70415B8402516F149E0A"
cli_seed self-test self-test
cli_seed dukpt-ik dukpt ik --bdk "$KEY16" --ksn $KSN
cli_seed dukpt-keys dukpt keys --bdk "$KEY16" --ksn $KSN --json
cli_seed dukpt-keys-aes dukpt keys --bdk $AESBDK --ksn $AESKSN --working-key tdes2 --format hex
cli_seed dukpt-pin-encrypt dukpt pin encrypt --bdk "$KEY16" --ksn $KSN --pan 4012345678909 1234
cli_seed dukpt-pin-decrypt dukpt pin decrypt --ik 6AC292FAA1315B4D858AB3A3D7D5933A --ksn $KSN --pan 4012345678909 1B9C1845EB993A7A
cli_seed dukpt-mac dukpt mac --bdk $AESBDK --ksn $AESKSN --response message
cli_seed dukpt-data-encrypt dukpt data encrypt --bdk $AESBDK --ksn $AESKSN 00112233445566778899AABBCCDDEEFF
cli_seed dukpt-data-decrypt dukpt data decrypt --bdk-env KEYMINT_FUZZ_KEY --ksn $KSN --scheme tdes 0011223344556677
cli_seed dukpt-next-ksn dukpt next-ksn FFFF9876543210E003FF
cli_seed emv-script-mac emv script-mac --imk-smi "$KEY16" --cvn visa-18 --pan 1234567890123456 --atc 001C --arqc 7A788EA6B8A3E733 --command 8424000008
cli_seed emv-script-mac-verify emv script-mac --imk-smi="$KEY16" --cvn=mc-21 --pan=5413330089600010 --atc=001C --arqc=7A788EA6B8A3E733 --command=841E000004 --command-number=2 --mac-length=4 --verify=11223344 --explain
cli_seed emv-script-encrypt emv script-encrypt --imk-smc "$KEY16" --cvn mc-20 --pan 5413330089600010 --atc 001C --arqc 7A788EA6B8A3E733 --data 0102030405
cli_seed hex-to-base64 hex-to-base64 "00 FF 1A 41"

# cli_seed_input NAME FILE ARG...: the same, with FILE's bytes as standard
# input.
cli_seed_input() {
    local name=$1 input=$2
    shift 2
    cli_seed "$name" "$@"
    cat "$input" >>"fuzz_cli/$name"
}
# Offline data authentication: the README's DDA card and its CA key, whose
# key file comes on standard input.
ODA=../../tests/cli/oda
cli_seed_input emv-ca-keys $ODA/ca-keys.txt emv ca-keys --ca-keys - --json
cli_seed_input emv-oda $ODA/ca-keys.txt emv oda --ca-keys - --tlv "$(cat $ODA/dda-card.hex)" \
    --record 1:1:70145A0847617390010100105F24033012319F4A0182 --record 11:1:70055F28020756
cli_seed card-cvv card cvv --cvk "$KEY16" --pan 1234567890123456 --expiry 9912 --service-code 220
cli_seed card-cvv2-explain card cvv --cvk "$KEY16" --pan 1234567890123456 --expiry 9912 --kind cvv2 --explain
cli_seed card-pvv card pvv --pvk "$KEY16" --pan 1122334455667788 --pvki 3 --verify 4021 4524
cli_seed card-ibm3624-offset card ibm3624 offset --pvk "$KEY16" --pan 1122334455667788 --decimalisation 1234567890123456 --json 4524
cli_seed card-ibm3624-pin card ibm3624 pin --pvk "$KEY16" --pan 1122334455667788 --offset 0000 --pan-offset 2 --pan-length 12 --pad A
cli_seed card-cvc3 card cvc3 --key "$KEY16" --track 5413330089600010D25122010000000000000F --atc 0001 --un 00000899 --explain
corpus_file fuzz_cli card-pvv-stdin '\010card\000pvv\000--pvk\000%s\000--pan\0001122334455667788\000--pvki\0003\0004524\n' "$KEY16"

# fuzz_crypto_sources: flags (bits 0-1 mode, bit 2 stretch, bit 3 empty
# IVector), stretch length, 8 key bytes, 8 IVector bytes, data.
corpus_file fuzz_crypto_sources ecb-10 '\000\000\001\043\105\147\211\253\315\357\021\042\063\104\125\146\167\210ten bytes!'
corpus_file fuzz_crypto_sources cbc-13 '\001\000\001\043\105\147\211\253\315\357\021\042\063\104\125\146\167\210thirteen byte'
corpus_file fuzz_crypto_sources cfb-13 '\002\000\001\043\105\147\211\253\315\357\021\042\063\104\125\146\167\210thirteen byte'
corpus_file fuzz_crypto_sources cbc-4096 '\005\040\001\043\105\147\211\253\315\357\021\042\063\104\125\146\167\210\000\377'
corpus_file fuzz_crypto_sources cfb-4097 '\006\041\001\043\105\147\211\253\315\357\021\042\063\104\125\146\167\210abc'
corpus_file fuzz_crypto_sources cbc-generated-iv '\011\000\001\043\105\147\211\253\315\357\000\000\000\000\000\000\000\000eight by'
corpus_file fuzz_crypto_sources empty '\002\000\001\043\105\147\211\253\315\357\021\042\063\104\125\146\167\210'

# fuzz_key_variant_kcv: index, error base (four bytes, high first), key
# length, check value length, key.
K16='\001\043\105\147\211\253\315\357\376\334\272\230\166\124\062\020'
corpus_file fuzz_key_variant_kcv tc-kcv3 "\\000\\000\\000\\000\\000\\020\\003$K16"
corpus_file fuzz_key_variant_kcv pin-kcv8 "\\004\\000\\000\\000\\000\\020\\010$K16"
corpus_file fuzz_key_variant_kcv index5-base100 "\\005\\000\\000\\000\\144\\020\\003$K16"
corpus_file fuzz_key_variant_kcv index5-base-max "\\005\\177\\377\\377\\377\\020\\003$K16"
corpus_file fuzz_key_variant_kcv single-key '\001\000\000\000\000\010\003\001\043\105\147\211\253\315\357'
corpus_file fuzz_key_variant_kcv short-key-index-1 '\377\000\000\000\000\017\000\001\043\105\147\211\253\315\357\376\334\272\230\166\124\062'

# fuzz_ansi_text: flags (bit 0 UTF-16), then bytes.
corpus_file fuzz_ansi_text line-ends '\000AB\r\nC\rD\nE\n\r'
corpus_file fuzz_ansi_text high-bytes '\000\200\201\215\217\220\235\237\240\377'
corpus_file fuzz_ansi_text zero-inside '\000AB\000CD'
corpus_file fuzz_ansi_text utf16-pictures '\001\015\044\012\044\050\040\051\040\000\330A\000'

# fuzz_key_block: flags (bits 0-1 version for wrap, bits 2-3 KBPK length 8,
# 16, 24, 32, bit 4 wrap), 32 KBPK bytes, then the block (reading) or key
# length, mask, key and label (wrap). The blocks are the tests' known ones.
kbpk32() { printf '%-64s' "$1" | tr ' ' 0 | xxd -r -p | od -An -v -to1 | tr -d ' \n' | sed 's/\([0-7]\{3\}\)/\\\1/g'; }
key_block_seed() {
    local name=$1 flags=$2 kbpk=$3 block=$4
    corpus_file fuzz_key_block "$name" "$flags$(kbpk32 "$kbpk")$block"
}
key_block_seed version-a '\004' 89E88CF7931444F334BD7547FC3F380C A0072P0TE00E0000F5161ED902807AF26F1D62263644BD24192FDB3193C730301CEE8701
key_block_seed version-b '\004' DD7515F2BFC17F85CE48F3CA25CB21F6 B0080P0TE00E000094B420079CC80BA3461F86FE26EFC4A3B8E4FA4C5F5341176EED7B727B8A248E
key_block_seed version-c-ks '\004' B8ED59E0A279A295E9F5ED7944FD06B9 C0096B0TX12S0100KS1800604B120F9292800000BFB9B689CB567E66FC3FEE5AD5F52161FC6545B9D60989015D02155C
key_block_seed version-d '\014' 88E1AB2A2E3DD38C1FA039A536500CC8A87AB9D62DC92C01058FA79F44657DE6 D0112P0AE00E0000B82679114F470F540165EDFBF7E250FCEA43F810D215F8D207E2E417C07156A27E8E31DA05F7425509593D03A457DC34
key_block_seed version-b-3key '\010' 0123456789ABCDEFFEDCBA98765432100011223344556677 B0080K0TB00E000013AB92204BB7A3301F54438455C496CE519C833AF38855B5919B043BD4EDE39A
key_block_seed extended-length '\004' DD7515F2BFC17F85CE48F3CA25CB21F6 B0068P0TE00E0200LB00020FabcdefgPB050AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA
key_block_seed wrap-b-masked '\025' DD7515F2BFC17F85CE48F3CA25CB21F6 '\017\010ABCDEFGHIJKLMNOPterminal'
key_block_seed wrap-d-aes256 '\037' 88E1AB2A2E3DD38C1FA039A536500CC8A87AB9D62DC92C01058FA79F44657DE6 '\037\000ABCDEFGHIJKLMNOPQRSTUVWXYZ012345'

# fuzz_tlv: flags (bit 0 lenient, bit 1 a DOL test), then the bytes to read,
# or the DOL's length, the DOL and the objects to build its data from.
corpus_file fuzz_tlv pse-fci '\000\x6F\x1A\x84\x0E1PAY.SYS.DDF01\xA5\x08\x88\x01\x01\x5F\x2D\x02en'
corpus_file fuzz_tlv record-filler '\000\x00\x70\x08\x5F\x24\x03\x25\x12\x31\x00\x9A\x01\x25\xFF'
corpus_file fuzz_tlv three-byte-tags '\000\x9F\x81\x01\x01\xAA\xDF\x81\x01\x82\x00\x02\xBB\xCC'
corpus_file fuzz_tlv lone-length '\001\x93\x85\x01\x02\x03\x04\x05'
corpus_file fuzz_tlv tvr-cid '\000\x95\x05\x80\x00\x04\x80\x00\x9F\x27\x01\x80\x8E\x0A\x00\x00\x00\x00\x00\x00\x00\x00\x42\x03'
corpus_file fuzz_tlv cdol1 '\002\x0B\x9F\x02\x06\x9F\x1A\x02\x95\x05\x5A\x0A\x9F\x02\x04\x00\x00\x10\x00\x5A\x02\x47\x61'

# fuzz_trace: the trace's text. One small transaction (SELECT, GET
# PROCESSING OPTIONS, READ RECORD with a PAN, a name and track 2, a
# plaintext VERIFY, GENERATE AC) in every shape the reader takes, T=0's
# joining and a line cut short.
TRACE=(
    00A4040007A000000003101000 6F118407A0000000031010A5069F38039F1A029000
    80A80000048302075600 80065800080101009000
    00B2010C00 70265A0847617390010100105F200454455354570C4761739001010010D30122018C059F370495059000
    0020008008241234FFFFFFFFFF 9000
    80AE8000091122334480000000000000 77149F2701809F360200019F260801020304050607089000
)
# trace_seed NAME COMMAND-MARK ANSWER-MARK [sed script for the hex]
trace_seed() {
    local name=$1 command=$2 answer=$3 hex=${4:-} i
    mkdir -p fuzz_trace
    for ((i = 0; i < ${#TRACE[@]}; i += 2)); do
        printf '%s%s\n%s%s\n' "$command" "$(sed -e "$hex" <<<"${TRACE[i]}")" \
            "$answer" "$(sed -e "$hex" <<<"${TRACE[i + 1]}")"
    done >"fuzz_trace/$name"
}
trace_seed bare '' ''
trace_seed spaced-lower '[12:00:01] ' '[12:00:02] ' 's/\([0-9A-F]\{2\}\)/\1 /g; y/ABCDEF/abcdef/'
trace_seed arrows '>> ' '<< '
trace_seed long-arrows '--> ' '<-- '
trace_seed c-apdu 'C-APDU: ' 'R-APDU: '
trace_seed capdu 'CAPDU: ' 'RAPDU: '
trace_seed send-recv 'send: ' 'recv: '
trace_seed in-out 'In: ' 'Out: '
trace_seed req-res 'REQ ' 'RES '
trace_seed debug-log '00000012 APDU: ' '00000020 SW: ' 's/\([0-9A-F]\{2\}\)/\1 /g'
{
    printf '# a replay\nR:3B6800000073C84013009000\n'
    for ((i = 0; i < ${#TRACE[@]}; i += 2)); do
        answer=${TRACE[i + 1]}
        printf 'C:%s:%s:%s\n' "${TRACE[i]}" "${answer: -4}" "${answer:0:${#answer}-4}"
    done
} >fuzz_trace/replay
corpus_file fuzz_trace t0-joined '00B2010C00\n6126\n00C0000026\n%s\n00B2010C00\n6C26\n00B2010C26\n%s\n' "${TRACE[5]}" "${TRACE[5]}"
corpus_file fuzz_trace cut '>> 00B2010C00\n<< 70 26 5A 08 47 61 73 ...\n'
corpus_file fuzz_cli emv-trace '\002emv\000trace\000%s\n%s\n%s\n%s\n' "${TRACE[@]:0:4}"
corpus_file fuzz_cli emv-trace-redact '\004emv\000trace\000--redact\000-\000%s\n%s\n%s\n%s\n' "${TRACE[@]:4:4}"
