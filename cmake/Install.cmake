# The program and its data files share one folder (<prefix>/lib/vellumix), so the program always finds
# its user script, about text and meta tag catalogue beside itself; <prefix>/bin holds a link to it.
include(GNUInstallDirs)
set(VELLUMIX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/vellumix)
install(TARGETS vellumix RUNTIME DESTINATION ${VELLUMIX_INSTALL_DIR})
if(TARGET vellumix-script)
  install(TARGETS vellumix-script RUNTIME DESTINATION ${VELLUMIX_INSTALL_DIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${VELLUMIX_INSTALL_DIR})
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  foreach(prog vellumix vellumix-script)
    if(EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELLUMIX_INSTALL_DIR}/\${prog}\")
      file(CREATE_LINK \"../${VELLUMIX_INSTALL_DIR}/\${prog}\"
           \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${prog}\" SYMBOLIC)
    endif()
  endforeach()
")
set(VELLUMIX_INSTALLED_RESOURCES
    ${CMAKE_SOURCE_DIR}/resources/vellumix.desktop ${CMAKE_SOURCE_DIR}/resources/icons/vellumix.svg
    ${CMAKE_SOURCE_DIR}/resources/vellumix-mime.xml ${CMAKE_SOURCE_DIR}/resources/copyright)
install(FILES ${CMAKE_SOURCE_DIR}/resources/vellumix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/vellumix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# File types the desktop's MIME database does not know by their endings (Delphi forms, INI, ...).
install(FILES ${CMAKE_SOURCE_DIR}/resources/vellumix-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME vellumix.xml)
install(FILES ${CMAKE_SOURCE_DIR}/resources/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumix)
