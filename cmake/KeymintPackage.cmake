# SPDX-License-Identifier: Apache-2.0
#
# The Debian package, built by CPack from the install rules (packaging/):
#   cmake --build BUILD --target package      (./keymint.sh package does it)
# Its dependencies are what dpkg-shlibdeps finds the two programs linked to.

set(KEYMINT_MAINTAINER "Keymint developers <keymint@example.org>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keymint)
set(CPACK_PACKAGE_VERSION ${KEYMINT_VERSION})
set(CPACK_PACKAGE_VENDOR "Keymint developers")
set(CPACK_PACKAGE_CONTACT "${KEYMINT_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL https://example.org/keymint)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keys and test messages of the ep2 card-payment standard")
set(CPACK_PACKAGE_DESCRIPTION
  "Keymint is a desktop utility for payment-terminal and acquirer engineers.
Type a 16-byte double-length key as hex, derive its five ep2 session key
variants, encrypt and decrypt test messages with two-key Triple-DES in CBC
mode with $80 padding, and convert between ASCII, hex and Base64 text,
bit for bit with every standard implementation.

The command-line companion keymint-cli runs the same commands from scripts,
prints key check values and encrypts files with single DES for legacy data.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's font is narrowed from one of these where its own is missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2 | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
