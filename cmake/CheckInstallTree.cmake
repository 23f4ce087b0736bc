# Installs the build into a scratch prefix and checks that every file lands
# in its standard place and that the installed desktop integration is valid.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DINSTALLED_FILES=... -DAPP_ID=...
#         -DVERSION=... -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=...
#         -P CheckInstallTree.cmake
# INSTALLED_FILES is data/installed-files, the list the package test checks too.

function(fail what)
  message(FATAL_ERROR "install tree: ${what}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("`${ARGN}` failed (${rc}):\n${out}${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(root "${WORK_DIR}/root")
set(prefix "${root}/usr")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

set(share "${prefix}/share")
file(STRINGS "${INSTALLED_FILES}" installed REGEX "^[^#]")
if(NOT installed)
  fail("no paths in ${INSTALLED_FILES}")
endif()
foreach(f IN LISTS installed)
  string(REGEX REPLACE "\\.gz$" "" uncompressed "${f}")
  if(NOT EXISTS "${prefix}/${f}" AND NOT EXISTS "${prefix}/${uncompressed}")
    fail("missing ${prefix}/${f}")
  endif()
endforeach()
run(test -x "${prefix}/bin/pindoble")

# The menu entry starts the installed program, its "Show or hide" action the
# same program with --toggle, and it names the installed icon.
file(STRINGS "${share}/applications/pindoble.desktop" exec_lines REGEX "^Exec=")
file(STRINGS "${share}/applications/pindoble.desktop" icon_line REGEX "^Icon=")
if(NOT exec_lines STREQUAL "Exec=pindoble;Exec=pindoble --toggle" OR NOT icon_line STREQUAL "Icon=pindoble")
  fail("desktop entry has '${exec_lines}' and '${icon_line}'")
endif()
run(${DESKTOP_FILE_VALIDATE} "${share}/applications/pindoble.desktop")

# The metainfo names the project's version as its release.
file(READ "${share}/metainfo/${APP_ID}.metainfo.xml" metainfo)
string(FIND "${metainfo}" "<release version=\"${VERSION}\"" at)
if(at EQUAL -1)
  fail("metainfo has no release ${VERSION}")
endif()
# validate-tree checks the metainfo together with the desktop file and icons
# it points to, as a software centre would find them.
run(${APPSTREAMCLI} validate-tree --no-net "${root}")

# The icon is 32 x 32 with a palette of at most 16 colours.
file(READ "${share}/icons/hicolor/32x32/apps/pindoble.png" ihdr HEX LIMIT 26)
string(SUBSTRING "${ihdr}" 32 16 size)     # width and height, 4 bytes each
string(SUBSTRING "${ihdr}" 48 4 depth_type)
if(NOT size STREQUAL "0000002000000020")
  fail("icon is not 32 x 32 (IHDR size ${size})")
endif()
if(NOT depth_type MATCHES "^0[124]03$")
  fail("icon is not a palette image of at most 16 colours (bit depth, colour type ${depth_type})")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
