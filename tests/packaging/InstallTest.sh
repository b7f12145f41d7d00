#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the build into a scratch DESTDIR with prefix /usr, as the package
# does, and checks the programs, the desktop entry, the AppStream metainfo,
# the icons, the man pages and the documents there.
#   InstallTest.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
source "$(dirname "$0")/PackagingChecks.sh"

stage=$(mktemp -d "${TMPDIR:-/tmp}/keymint-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
check_tree "$stage/usr" "$version"
finish
