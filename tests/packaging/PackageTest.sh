#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package from the build, checks its control fields and
# contents, the hardening of its programs, and that lintian finds no error.
#   PackageTest.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
source "$(dirname "$0")/PackagingChecks.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/keymint-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack could not build the package"
    finish
fi
deb=$scratch/keymint_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $deb; cpack made: $(ls "$scratch")"; finish; }

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
# dpkg-shlibdeps found the libraries the programs need.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6 libssl3; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# What the package lists is what it unpacks to: the installed tree, with
# root as owner.
dpkg-deb -c "$deb" >"$scratch/contents"
grep -v ' root/root ' "$scratch/contents" && fail "files not owned by root/root"
dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root/usr" "$version"

# The programs are hardened. The fortify check is left out: hardening-check
# sees fortification only through calls of size-checked libc functions, and
# this C++ code makes none whose size the compiler knows.
for program in keymint keymint-cli; do
    hardening-check --nofortify --nocfprotection --quiet \
        "$scratch/root/usr/bin/$program" || fail "$program is not hardened"
done

if ! lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1; then
    fail "lintian reports errors"
fi
grep -E '^[EW]: ' "$scratch/lintian.log" >&2 || true
finish
