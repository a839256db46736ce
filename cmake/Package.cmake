# The Debian package (`make deb`): what Install.cmake installs, with /usr as the prefix, the
# dependencies worked out by dpkg-shlibdeps from the programs' libraries.
find_program(VELLUMIX_DPKG dpkg)
if(VELLUMIX_DPKG)
  execute_process(COMMAND ${VELLUMIX_DPKG} --print-architecture OUTPUT_VARIABLE VELLUMIX_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(VELLUMIX_DEB_ARCH unknown)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vellumix)
set(VELLUMIX_PACKAGE_MAINTAINER "Vellumix <vellumix@localhost>" CACHE STRING
    "Maintainer field of the Debian package (Name <address>)")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELLUMIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELLUMIX_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own buttons and file dialogs speak German only with Qt's translations; the desktop opens
# files and web addresses through xdg-open. Spell checking needs a dictionary of the page's language
# (German by default); without one the program still runs and says so, hence recommended, not required.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hunspell-de-de, hunspell-de-at, hunspell-de-ch, hunspell-en-us")
# The build keeps its debugging information; the package does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German-language text editor for programmers and web authors")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Vellumix edits one file per window, with syntax highlighting for HTML (with
PHP, JavaScript, CSS and VBScript), Pascal, Java, XML, shell scripts, TeX,
Ruby and more. It reads and writes code page 1252 and UTF-8 files with their
line breaks exactly as they are on disk, searches and replaces, runs console
programs in an output panel and lets a user script in Pascal add menus,
shortcuts and trigger characters. HTML helpers, a procedure list, a screen
ruler and printing with a preview complete it. Its user interface is German.

Vellumix ist ein Texteditor für Programmierer und Web-Autoren: ein Fenster je
Datei, Syntaxhervorhebung, Codepage 1252 und UTF-8 genau so, wie sie auf der
Platte stehen, Suchen und Ersetzen, Konsolenprogramme im Ausgabefeld, eigene
Skripte in Pascal, HTML-Helfer und Drucken mit Vorschau.]=])

include(CPack)

# The package is built on demand (`make deb`, and once by `make test` for the package tests), and again
# only when something it holds has changed.
set(VELLUMIX_PACKAGE_FILE
    ${CMAKE_BINARY_DIR}/${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${VELLUMIX_DEB_ARCH}.deb)
set(VELLUMIX_PACKAGE_DEPENDS vellumix vellumix_data ${VELLUMIX_DATA_FILES} ${VELLUMIX_INSTALLED_RESOURCES}
    ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/cmake_install.cmake)
if(TARGET vellumix-script)
  list(APPEND VELLUMIX_PACKAGE_DEPENDS vellumix-script)
endif()
add_custom_command(OUTPUT ${VELLUMIX_PACKAGE_FILE}
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
          -B ${CMAKE_BINARY_DIR}
  DEPENDS ${VELLUMIX_PACKAGE_DEPENDS}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Debian-Paket ${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${VELLUMIX_DEB_ARCH}.deb bauen"
  VERBATIM)
add_custom_target(vellumix_deb DEPENDS ${VELLUMIX_PACKAGE_FILE})
