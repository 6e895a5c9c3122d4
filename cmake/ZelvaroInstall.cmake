# Installs the programs. On Linux: as Debian's policy lays them out (see
# below). On Windows: one folder with the programs, the Qt and MinGW DLLs and
# plugins, packed as a zip and an installer.
set(CPACK_PACKAGE_NAME zelvaro)
set(CPACK_PACKAGE_VENDOR "Zelvaro")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shows the car tuning stored in racing-game save files")
set(CPACK_PACKAGE_CONTACT "${ZELVARO_CONTACT_ADDRESS}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  include(cmake/ZelvaroThirdParty.cmake)
  # Text files as Windows' own editors expect them: CR LF.
  function(_zelvaro_crlf in out)
    file(READ ${in} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${out} "${text}")
  endfunction()
  set(_docs ${PROJECT_BINARY_DIR}/packaging)
  _zelvaro_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${_docs}/LICENSE.txt)
  _zelvaro_crlf(${PROJECT_SOURCE_DIR}/app/README-tables.txt ${_docs}/README-tables.txt)
  install(TARGETS zelvaro-cli RUNTIME DESTINATION .)
  install(FILES ${_docs}/README-tables.txt ${_docs}/LICENSE.txt DESTINATION .)
  set(CPACK_RESOURCE_FILE_LICENSE ${_docs}/LICENSE.txt)
  if(ZELVARO_WINDOW)
    get_filename_component(_qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
    get_property(_runtime GLOBAL PROPERTY ZELVARO_MINGW_RUNTIME_SOURCES)
    zelvaro_third_party_notices(${_docs}/THIRD-PARTY.in ${_qt_prefix} "${_runtime}")
    _zelvaro_crlf(${_docs}/THIRD-PARTY.in ${_docs}/THIRD-PARTY.txt)
    install(FILES ${_docs}/THIRD-PARTY.txt DESTINATION .)
    install(TARGETS zelvaro RUNTIME DESTINATION .)
    install(FILES ${ZELVARO_WINDOWS_RUNTIME_DLLS} DESTINATION .)
    install(FILES ${ZELVARO_WINDOWS_PLATFORM_PLUGINS} DESTINATION platforms)
    install(FILES ${ZELVARO_WINDOWS_STYLE_PLUGINS} DESTINATION styles)
  endif()

  set(CPACK_GENERATOR "ZIP;NSIS")
  set(CPACK_PACKAGE_FILE_NAME "zelvaro-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zelvaro")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Zelvaro")
  set(CPACK_PACKAGE_EXECUTABLES "zelvaro;Zelvaro")
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_NSIS_PACKAGE_NAME "Zelvaro ${PROJECT_VERSION}")
  set(CPACK_NSIS_DISPLAY_NAME "Zelvaro")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/zelvaro.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/app/zelvaro.ico)
  # Zelvaro's own pictures in place of NSIS's (scripts/make-icon).
  set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP ${PROJECT_SOURCE_DIR}/app/installer-side.bmp)
  set(CPACK_NSIS_MUI_UNWELCOMEFINISHPAGE_BITMAP ${PROJECT_SOURCE_DIR}/app/installer-side.bmp)
  set(CPACK_NSIS_MUI_HEADERIMAGE ${PROJECT_SOURCE_DIR}/app/installer-header.bmp)
  set(CPACK_NSIS_INSTALLED_ICON_NAME zelvaro.exe)
  set(CPACK_NSIS_FINISH_TITLE "Put the seven tables in your table folder")
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN zelvaro.exe)
  # The Start-menu folder and the default install folder, without the version.
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zelvaro")
  # CPack escapes quotes and backslashes in these commands, so what they do
  # lives in files of their own. The start-menu folder the uninstaller needs
  # is read before these run.
  set(CPACK_NSIS_DEFINES "!include '${PROJECT_SOURCE_DIR}/cmake/nsis/pages.nsh'")
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!include '${PROJECT_SOURCE_DIR}/cmake/nsis/install.nsh'")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!include '${PROJECT_SOURCE_DIR}/cmake/nsis/uninstall.nsh'")
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  # A 64-bit installer for a 64-bit program: it needs no 32-bit layer to run.
  set(CPACK_NSIS_EXECUTABLE ${PROJECT_SOURCE_DIR}/cmake/makensis-amd64)
  include(CPack)
  return()
endif()

# Linux: the programs in bin, the system's tables folder share/zelvaro (the
# package ships none: a player adds them to their own folder), the desktop
# entry, icon, type, manual pages and the package's documents under share.
set(ZELVARO_BIN_DIR "bin" CACHE STRING "Folder for the programs, relative to the install prefix")
set(ZELVARO_DATA_DIR "share" CACHE STRING "Folder for data and documents, relative to the install prefix")

install(TARGETS zelvaro-cli RUNTIME DESTINATION ${ZELVARO_BIN_DIR})
if(ZELVARO_WINDOW)
  install(TARGETS zelvaro RUNTIME DESTINATION ${ZELVARO_BIN_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/app/zelvaro.desktop DESTINATION ${ZELVARO_DATA_DIR}/applications)
  # The ".rp3" type; Debian's shared-mime-info trigger rebuilds the database when the .deb installs it.
  install(FILES ${PROJECT_SOURCE_DIR}/app/zelvaro-mime.xml DESTINATION ${ZELVARO_DATA_DIR}/mime/packages
          RENAME zelvaro.xml)
  # The icon at each size of the hicolor theme and as SVG, all from window/common/zelvaro.xpm (scripts/make-icon).
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/app/icons/zelvaro-${size}.png
            DESTINATION ${ZELVARO_DATA_DIR}/icons/hicolor/${size}x${size}/apps RENAME zelvaro.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/app/icons/zelvaro.svg DESTINATION ${ZELVARO_DATA_DIR}/icons/hicolor/scalable/apps)
  # What software centres show (appstreamcli validate: scripts/check-package).
  configure_file(${PROJECT_SOURCE_DIR}/app/zelvaro.metainfo.xml.in
                 ${CMAKE_CURRENT_BINARY_DIR}/packaging/org.example.zelvaro.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/org.example.zelvaro.metainfo.xml
          DESTINATION ${ZELVARO_DATA_DIR}/metainfo)
endif()

# Manual pages and the changelog compressed as Debian wants them: gzip -9, no name or time stamp.
set(_zelvaro_gzipped)
foreach(source IN ITEMS zelvaro-cli.1 zelvaro.1 changelog)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/packaging/${source}.gz)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${source} > ${_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source} VERBATIM)
  list(APPEND _zelvaro_gzipped ${_out})
endforeach()
add_custom_target(zelvaro_packaging_docs ALL DEPENDS ${_zelvaro_gzipped})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/zelvaro-cli.1.gz DESTINATION ${ZELVARO_DATA_DIR}/man/man1)
if(ZELVARO_WINDOW)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/zelvaro.1.gz DESTINATION ${ZELVARO_DATA_DIR}/man/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
              ${PROJECT_SOURCE_DIR}/app/README-tables.txt
        DESTINATION ${ZELVARO_DATA_DIR}/doc/zelvaro)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zelvaro authors <${ZELVARO_CONTACT_ADDRESS}>")
# One line each, as Debian's description wants them (CPack indents them).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A racing game saves the tuning of a car in its .rp3 save files as seven"
  "four-byte codes. Zelvaro reads those codes, finds each in its signature"
  "table and shows the seven settings (engine, brakes, steering, gears,"
  "suspension, aerodynamics and tires) on sliders from -100 to +100, so that"
  "a player can see, or copy, how a car in a save was set up."
  "."
  "The tables are looked for in the player's own table folder, beside the"
  "program and in /usr/share/zelvaro; tables dropped on the window are copied"
  "into the player's folder. On Linux the window also offers the C: drives of"
  "wine and Proton prefixes, where the game's saves lie."
  "."
  "zelvaro-cli decodes files and whole folders as text, JSON or CSV for"
  "scripts and spreadsheets, says where each table was found, and builds and"
  "dumps signature tables from sample save files.")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info")
include(CPack)
