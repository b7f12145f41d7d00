# SPDX-License-Identifier: Apache-2.0
# Shared by the packaging tests: failure bookkeeping and the checks of what
# must be in an installed tree, whether cmake --install or dpkg-deb put it there.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
    echo "all checks passed"
}

APP_ID=org.example.Keymint
ICON_SIZES=(16 32 48 64 128 256)

# Width and height of a PNG, from its IHDR chunk (bytes 16 to 23, big-endian).
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

# check_tree ROOT VERSION: ROOT is the installed /usr, VERSION what
# --version says.
check_tree() {
    local root=$1 version=$2

    for program in keymint keymint-cli; do
        [ -x "$root/bin/$program" ] || fail "bin/$program is missing or not executable"
    done
    local line
    line=$("$root/bin/keymint-cli" --version 2>&1) || fail "installed keymint-cli --version failed: $line"
    [ "$line" = "keymint-cli $version" ] || fail "installed keymint-cli --version printed '$line'"

    local desktop=$root/share/applications/$APP_ID.desktop
    if [ -f "$desktop" ]; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
        grep -qx "Exec=keymint" "$desktop" || fail "the desktop entry does not start keymint"
        grep -qx "Icon=$APP_ID" "$desktop" || fail "the desktop entry names another icon"
    else
        fail "desktop entry $desktop is missing"
    fi

    local metainfo=$root/share/metainfo/$APP_ID.metainfo.xml
    if [ -f "$metainfo" ]; then
        appstreamcli validate --no-net "$metainfo" >/dev/null ||
            fail "appstreamcli validate --no-net rejects $metainfo: $(appstreamcli validate --no-net "$metainfo" 2>&1)"
        # The release a development version ("1.4.0+dev") follows.
        grep -q "<release version=\"${version%+dev}\" date=\"[0-9-]*\"" "$metainfo" ||
            fail "the metainfo has no release ${version%+dev}"
    else
        fail "metainfo $metainfo is missing"
    fi

    local size icon
    for size in "${ICON_SIZES[@]}"; do
        icon=$root/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png
        if [ -f "$icon" ]; then
            [ "$(png_size "$icon")" = "${size}x${size}" ] ||
                fail "$icon is $(png_size "$icon") pixels"
        else
            fail "icon $icon is missing"
        fi
    done

    local page warnings
    for page in keymint keymint-cli; do
        page=$root/share/man/man1/$page.1.gz
        if [ -f "$page" ]; then
            warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
            [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
        else
            fail "man page $page is missing (help2man and scdoc installed?)"
        fi
    done
    check_cli_man_page "$root/share/man/man1/keymint-cli.1.gz"

    for doc in copyright changelog.Debian.gz changelog.gz; do
        [ -f "$root/share/doc/keymint/$doc" ] || fail "share/doc/keymint/$doc is missing"
    done
}

# Every command of today's keymint-cli has its own part of the page, and the
# exit statuses are there.
check_cli_man_page() {
    [ -f "$1" ] || return 0
    local text command
    text=$(zcat "$1" | groff -man -Tutf8 -P-cbou 2>/dev/null)
    for command in variants kcv encrypt decrypt hex-to-base64 base64-to-hex ascii-to-hex \
        hex-to-ascii des-file; do
        grep -qx "   $command" <<<"$text" || fail "keymint-cli(1) has no part for $command"
    done
    grep -qi "exit status" <<<"$text" || fail "keymint-cli(1) does not give the exit statuses"
}
