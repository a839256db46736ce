# Third-party libraries, all from Debian packages (scripts/install-deps).
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)

find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 ${Qt6_DIR}/../../../include/qt6
  PATH_SUFFIXES qt6)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6)
if(NOT QSCINTILLA_INCLUDE_DIR OR NOT QSCINTILLA_LIBRARY)
  message(FATAL_ERROR "QScintilla für Qt 6 fehlt (Paket libqscintilla2-qt6-dev)")
endif()
add_library(Vellumix::QScintilla INTERFACE IMPORTED)
target_include_directories(Vellumix::QScintilla INTERFACE ${QSCINTILLA_INCLUDE_DIR})
target_link_libraries(Vellumix::QScintilla INTERFACE ${QSCINTILLA_LIBRARY} Qt6::Widgets Qt6::PrintSupport)

find_package(ICU REQUIRED COMPONENTS uc i18n)
add_library(Vellumix::ICU INTERFACE IMPORTED)
target_link_libraries(Vellumix::ICU INTERFACE ICU::uc ICU::i18n)

find_package(X11 REQUIRED)
find_library(XDO_LIBRARY NAMES xdo)
add_library(Vellumix::X11 INTERFACE IMPORTED)
target_include_directories(Vellumix::X11 INTERFACE ${X11_INCLUDE_DIR})
target_link_libraries(Vellumix::X11 INTERFACE ${X11_LIBRARIES} ${X11_XTest_LIB})
if(XDO_LIBRARY)
  target_link_libraries(Vellumix::X11 INTERFACE ${XDO_LIBRARY})
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
add_library(Vellumix::PCRE2 INTERFACE IMPORTED)
target_link_libraries(Vellumix::PCRE2 INTERFACE PkgConfig::PCRE2)
target_compile_definitions(Vellumix::PCRE2 INTERFACE PCRE2_CODE_UNIT_WIDTH=8)
# Spelling (Hunspell) and page checks (libtidy), both through pkg-config.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
add_library(Vellumix::Hunspell INTERFACE IMPORTED)
target_link_libraries(Vellumix::Hunspell INTERFACE PkgConfig::HUNSPELL)
pkg_check_modules(TIDY REQUIRED IMPORTED_TARGET tidy)
add_library(Vellumix::Tidy INTERFACE IMPORTED)
target_link_libraries(Vellumix::Tidy INTERFACE PkgConfig::TIDY)
