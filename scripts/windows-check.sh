#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# keymint-cli.exe under Wine against the Linux keymint-cli:
#   1. every "$ " example of the README, and a few more commands (the
#      self-test, conversions, des-file through files and standard streams,
#      CR LF input, errors), run by both: standard output, standard error
#      and the exit status must be the same bytes. Examples whose output is
#      random (key generate, key-block wrap) are compared by exit status and
#      line count.
#   2. what Windows adds (drive letters, UNC paths, device names, long
#      paths, names outside the console's code page), each with the result
#      it must give;
#   3. README-windows.txt beside the .exe, as the zip holds it: CR LF line
#      ends, and every example run through cmd under Wine giving the output
#      shown; the zip holds that, the .exe and LICENSE, nothing else.
# One line per difference or failure; exit status 1 if there was any.
#
#   scripts/windows-check.sh LINUX_KEYMINT_CLI WINDOWS_KEYMINT_CLI_EXE
# (WINEPREFIX, WINEDEBUG as ./keymint.sh windows sets them.)
set -uo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 2 ] || { echo "usage: $0 LINUX_KEYMINT_CLI WINDOWS_KEYMINT_CLI_EXE" >&2; exit 2; }
linux=$(realpath "$1")
exe=$(realpath "$2")
sources=$PWD
# Arguments reach Wine as UTF-8 only in a UTF-8 locale.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { printf 'windows-check: %s\n' "$*" >&2; failures=$((failures + 1)); }

# --- The README's examples: "$ " lines in sh blocks, a line ending in "\"
# joined to the next.
mapfile -d '' examples < <(awk '
    /^```sh/ { inblock = 1; next }
    /^```/   { inblock = 0; next }
    inblock && /^\$ / {
        command = substr($0, 3)
        while (command ~ /\\$/ && (getline next_line) > 0)
            command = substr(command, 1, length(command) - 1) next_line
        printf "%s%c", command, 0
    }' README.md)
[ ${#examples[@]} -ge 20 ] || fail "only ${#examples[@]} examples found in README.md"

# Further commands, run in a folder with these files.
own=(
    'keymint-cli --version'
    'keymint-cli self-test'
    'keymint-cli variants --kcv "0123 4567 89AB CDEF FEDC BA98 7654 3210"'
    'printf hello | keymint-cli encrypt --use mac-send --key-file key.hex --expect-kcv 08D7B4'
    'keymint-cli decrypt --strict-padding --key-file key.hex 41D2FFBA3CDC15FE'
    'keymint-cli kcv --key-file key-crlf.hex'
    'printf "0123456789ABCDEF\r\nFEDCBA9876543210\r\n" | keymint-cli kcv -'
    'printf "48 65\r\n6C 6C 6F\r\n" | keymint-cli hex-to-ascii'
    'printf "SGVs\r\nbG8=\r\n" | keymint-cli base64-to-hex'
    'printf "a\nb\r\nc\032d" | keymint-cli ascii-to-hex'
    'keymint-cli hex-to-ascii "0A 0D 0A 1A 00 FF" | od -An -tx1'
    'keymint-cli encrypt --key-env NOSUCHVARIABLE hello'
    'keymint-cli kcv 0123456789ABCDEFFEDCBA98765432'
    'keymint-cli encrypt 0123456789ABCDEFFEDCBA9876543210 --bogus'
    'keymint-cli des-file encrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 plain.bin out.bin && od -An -tx1 out.bin'
    'keymint-cli des-file encrypt --mode ecb --key 0123456789ABCDEF plain.bin - | keymint-cli des-file decrypt --mode ecb --key 0123456789ABCDEF --quiet - - | od -An -tx1'
    'keymint-cli des-file encrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 plain.bin plain.bin'
    'keymint-cli des-file encrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 no-such-file out2.bin; ls out2.bin'
    'keymint-cli des-file encrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 plain.bin folder'
    'keymint-cli des-file encrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 --quiet plain.bin no-such-dir/deeper/out.bin'
    'keymint-cli des-file encrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 --quiet plain.bin plain.bin/out.bin'
)
random_output='key generate|key-block wrap'
# Wine's CNG (unlike Windows') has no RSA without padding, which offline
# authentication needs: where the .exe says so, an example that checks a
# chain (emv oda, emv trace) cannot be compared, and is counted apart rather
# than as a failure.
no_raw_rsa="the system's CNG has no public operation without padding"

# run SIDE COMMAND...: each command in the same shell (an export holds for
# the commands after it), keymint-cli being the side's program; one output,
# error and status file per command.
run() {
    local side=$1 i=0
    shift
    mkdir -p "$work/$side" "$work/$side-files/folder"
    (
        cd "$work/$side-files" || exit 1
        printf '0123456789ABCDEFFEDCBA9876543210\n' >key.hex
        printf '0123456789ABCDEFFEDCBA9876543210\r\n' >key-crlf.hex
        printf 'line one\nline two\r\n\032\000\377 end' >plain.bin
        # The README's offline authentication and trace examples read these.
        mkdir -p tests/cli && cp -R "$sources/tests/cli/oda" "$sources/tests/cli/trace" tests/cli/
        if [ "$side" = linux ]; then
            keymint-cli() { "$linux" "$@"; }
        else
            keymint-cli() { wine "$exe" "$@"; }
        fi
        for command in "$@"; do
            eval "$command" <"$work/empty" >"$work/$side/$i.out" 2>"$work/$side/$i.err"
            echo $? >"$work/$side/$i.status"
            i=$((i + 1))
        done
    )
}
: >"$work/empty"
cases=("${examples[@]}" "${own[@]}")
not_compared=()
run linux "${cases[@]}"
run windows "${cases[@]}"

for i in "${!cases[@]}"; do
    command=${cases[$i]}
    l=$work/linux/$i w=$work/windows/$i
    if [[ $command == *"emv oda"* || $command == *"emv trace"* ]] &&
        cat "$w.err" "$w.out" | grep -qF "$no_raw_rsa"; then
        not_compared+=("$command")
    elif ! cmp -s "$l.status" "$w.status"; then
        fail "exit status $(cat "$w.status") on Windows, $(cat "$l.status") on Linux: $command"
    elif [[ $command =~ $random_output ]]; then
        [ "$(wc -l <"$l.out")" = "$(wc -l <"$w.out")" ] ||
            fail "not as many lines as on Linux: $command"
    elif ! cmp -s "$l.out" "$w.out"; then
        fail "standard output differs: $command"
        diff <(od -c "$l.out") <(od -c "$w.out") | head -6 >&2
    elif ! cmp -s "$l.err" "$w.err"; then
        fail "standard error differs: $command"
        diff "$l.err" "$w.err" | head -6 >&2
    fi
done
compared=$((${#cases[@]} - ${#not_compared[@]}))
for command in "${not_compared[@]}"; do
    printf 'windows-check: not compared, as this CNG has no RSA without padding: %s\n' "$command" >&2
done

# CR LF input gives what LF input gives.
first_own=${#examples[@]}
kcv_lf=$(wine "$exe" kcv 0123456789ABCDEFFEDCBA9876543210 2>&1)
[ "$(cat "$work/windows/$((first_own + 5)).out")" = "$kcv_lf" ] ||
    fail "a key file with CR LF does not give the key check value of the key"

# --- What Windows adds. expect STATUS PATTERN COMMAND...: the .exe's exit
# status and a pattern its standard error must match ("" for none).
windows_dir=$work/windows-files
expect() {
    local status=$1 pattern=$2 got err
    shift 2
    err=$(cd "$windows_dir" && wine "$exe" "$@" 2>&1 >/dev/null </dev/null)
    got=$?
    if [ "$got" != "$status" ]; then
        fail "exit status $got, not $status: keymint-cli $* ($err)"
    elif [ -n "$pattern" ] && ! grep -qE "$pattern" <<<"$err"; then
        fail "no '$pattern' in the error of keymint-cli $*: $err"
    fi
}
des=(des-file encrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 --quiet)
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# A drive letter and backslashes: the file is written.
expect 0 "" "${des[@]}" plain.bin "$(wine_path "$windows_dir/drive.bin")"
cmp -s "$windows_dir/drive.bin" "$windows_dir/out.bin" || fail "a path with a drive letter was not written"
# Devices are written directly, never replaced: NUL takes anything; CON and
# COM1 too when they can be opened, else the system's reason.
for device in NUL nul.txt "folder\\NUL"; do
    expect 0 "" "${des[@]}" plain.bin "$device"
done
for device in CON COM1 LPT1; do
    err=$(cd "$windows_dir" && wine "$exe" "${des[@]}" plain.bin "$device" 2>&1 >/dev/null </dev/null)
    status=$?
    [ "$status" = 0 ] || grep -q "cannot open '$device'" <<<"$err" ||
        fail "device $device: neither written nor refused with its name: $err"
done
ls "$windows_dir" | grep -qi 'keymint-' && fail "a temporary file was left behind"
[ -e "$windows_dir/NUL" ] || [ -e "$windows_dir/nul.txt" ] && fail "a device name became a file"
# A UNC path to no server: the system's reason, one line.
expect 1 "^keymint-cli des-file: .*nosuchserver" "${des[@]}" plain.bin '\\nosuchserver\share\out.bin'
# A path longer than 260 characters.
long=$windows_dir
while [ ${#long} -lt 300 ]; do long=$long/a-folder-with-a-long-name; done
mkdir -p "$long"
expect 0 "" "${des[@]}" plain.bin "$(wine_path "$long/long.bin")"
cmp -s "$long/long.bin" "$windows_dir/out.bin" || fail "a path of ${#long} characters was not written"
expect 0 "" "${des[@]}" plain.bin "$(wine_path "$long/long.bin")"  # and replaced
# Names outside any one code page, as OUTPUT and as INPUT.
name='ключ-鍵-κλειδί-€.bin'
expect 0 "" "${des[@]}" plain.bin "$name"
cmp -s "$windows_dir/$name" "$windows_dir/out.bin" || fail "the file named $name was not written under its name"
expect 0 "" des-file decrypt --mode cbc --key 0123456789ABCDEF --iv 0011223344556677 --quiet "$name" back.bin
# (des-file fills the last block with zeros: the plain bytes come back first.)
cmp -s -n "$(wc -c <"$windows_dir/plain.bin")" "$windows_dir/back.bin" "$windows_dir/plain.bin" ||
    fail "the file named $name was not read back"
# A read-only OUTPUT is refused, as on Linux, and left as it was.
printf 'keep' >"$windows_dir/readonly.bin"
wine cmd /c attrib +r "$(wine_path "$windows_dir/readonly.bin")" >/dev/null 2>&1
expect 1 "cannot open 'readonly.bin': Permission denied" "${des[@]}" plain.bin readonly.bin
[ "$(cat "$windows_dir/readonly.bin")" = keep ] || fail "a read-only OUTPUT was changed"
# A link is written through: its target replaced, the link kept.
ln -s out-target.bin "$windows_dir/link.bin"
printf 'old' >"$windows_dir/out-target.bin"
expect 0 "" "${des[@]}" plain.bin link.bin
[ -L "$windows_dir/link.bin" ] && cmp -s "$windows_dir/out-target.bin" "$windows_dir/out.bin" ||
    fail "a link as OUTPUT was not written through to its target"

# des-file's usage tells how Windows writes OUTPUT, not how Linux does.
help=$(wine "$exe" des-file --help 2>&1)
grep -qE 'SIGKILL|0600|/tmp|symbolic link in' <<<"$help" && fail "des-file --help describes Linux"
grep -q 'Ctrl+C' <<<"$help" || fail "des-file --help does not say what Ctrl+C does to OUTPUT"

# --- README-windows.txt. An example is a paragraph of lines indented by two
# blanks that begins with a prompt: cmd's "C:\keymint> " or PowerShell's
# "PS C:\keymint> ". Each line with a prompt is a command; the other lines
# are the output, standard output and error as the console shows them ("..."
# last: the output begins with the lines above it). The cmd examples run in
# one batch, in one folder with the .exe; PowerShell, which Wine lacks, is
# held to the output of the cmd example before it.
package=$(dirname "$exe")
readme=$package/README-windows.txt
[ "$(cd "$package" && ls | sort | tr '\n' ' ')" = "LICENSE README-windows.txt keymint-cli.exe " ] ||
    fail "the zip holds $(cd "$package" && ls | tr '\n' ' '), not keymint-cli.exe, README-windows.txt and LICENSE"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "README-windows.txt has lines without CR LF"
cmd_commands=() cmd_outputs=() ps_outputs=()
kind='' commands='' output=''
end_example() {
    case $kind in
        cmd) cmd_commands+=("$commands") cmd_outputs+=("$output") ;;
        ps) ps_outputs[${#cmd_outputs[@]} - 1]=$output ;;
    esac
    kind='' commands='' output=''
}
while IFS= read -r line; do
    line=${line%$'\r'}
    if [[ $line == '  C:\keymint> '* || $line == '  PS C:\keymint> '* ]]; then
        new=cmd
        [[ $line == '  PS '* ]] && new=ps
        [ "$new" = "$kind" ] || end_example
        kind=$new
        commands+=${line#*keymint> }$'\n'
    elif [ -n "$kind" ] && [[ $line == '  '[!\ ]* ]]; then
        output+=${line#  }$'\n'
    else
        end_example
    fi
done <"$readme"
end_example
[ ${#cmd_commands[@]} -ge 11 ] || fail "README-windows.txt has ${#cmd_commands[@]} cmd examples, not help and ten"
examples_dir=$work/readme-windows
mkdir -p "$examples_dir"
cp "$exe" "$examples_dir/"
{
    printf '@echo off\r\n'
    for i in "${!cmd_commands[@]}"; do
        printf 'echo ::example %d::\r\n' "$i"
        printf '%s' "${cmd_commands[$i]}" | sed 's/$/\r/'
    done
    printf 'echo ::example end::\r\n'
} >"$examples_dir/examples.bat"
(cd "$examples_dir" && wine cmd /c examples.bat </dev/null >"$work/readme-windows.out" 2>&1)
tr -d '\r' <"$work/readme-windows.out" >"$work/readme-windows.lf"
for i in "${!cmd_commands[@]}"; do
    got=$(sed -n "/^::example $i::\$/,/^::example /p" "$work/readme-windows.lf" | sed '1d;$d')
    want=${cmd_outputs[$i]%$'\n'}
    first=${cmd_commands[$i]%%$'\n'*}
    if [[ $want == *$'\n...' || $want == '...' ]]; then
        want=${want%...}
        want=${want%$'\n'}
        [ "${got:0:${#want}}" = "$want" ] || fail "README-windows.txt: the output does not begin as shown: $first"$'\n'"$got"
    elif [ "$got" != "$want" ]; then
        fail "README-windows.txt: not the output shown: $first"$'\n'"$got"
    fi
    if [ -z "${ps_outputs[$i]+set}" ]; then
        fail "README-windows.txt: no PowerShell form after: $first"
    elif [ "${ps_outputs[$i]}" != "${cmd_outputs[$i]}" ]; then
        fail "README-windows.txt: the PowerShell form shows another output than cmd's: $first"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "windows-check: $failures failed" >&2
    exit 1
fi
echo "windows-check: ${compared} commands give the same output on Windows (Wine) as on Linux; the Windows names pass; the ${#cmd_commands[@]} examples of README-windows.txt give the output shown"
