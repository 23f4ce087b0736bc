# The Debian package, built by CPack from the install rules:
#   cmake --build build && (cd build && cpack -G DEB)
# dpkg-shlibdeps works out the library dependencies from the binary.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pindoble)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pindoble developers")
set(CPACK_PACKAGE_CONTACT "Pindoble developers <pindoble@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small note pad with tabbed sheets")
set(CPACK_PACKAGE_DESCRIPTION
    "Pindoble is a small tool to make notes. Its window stays in a corner of \
the screen: one-line button bar, a switch to keep it on top of other windows, \
a switch to remove the title bar, and note sheets on tabs that can be kept \
between sessions. Text can be loaded from and saved to plain text files.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/pindoble")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window font asks fontconfig for "arial"; Liberation Sans has its metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")

include(CPack)
