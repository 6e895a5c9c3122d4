# Installs a self-contained program folder (the executables, beside which the
# seven .sig tables go). On Linux: links to the executables on the PATH, and the
# desktop entry and icon in the standard places; the .deb puts the program
# folder at /opt/zelvaro (see scripts/package). On Windows: one folder with the
# programs, the Qt and MinGW DLLs and plugins, packed as a zip and an installer.
set(CPACK_PACKAGE_NAME zelvaro)
set(CPACK_PACKAGE_VENDOR "Zelvaro")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shows the car tuning stored in racing-game save files")
set(CPACK_PACKAGE_CONTACT "${ZELVARO_CONTACT_ADDRESS}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS zelvaro-cli RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/app/README-tables.txt DESTINATION . RENAME README-tables.txt)
  if(ZELVARO_WINDOW)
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
  set(CPACK_NSIS_INSTALLED_ICON_NAME zelvaro.exe)
  set(CPACK_NSIS_FINISH_TITLE "Put the seven tables in the program folder")
  # Said in the installer's log too, and so also by a silent install's log.
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "DetailPrint 'Put the seven tables in the program folder: $INSTDIR'")
  # CPack's uninstaller removes Software\VENDOR\KEY but leaves the vendor's key;
  # both are ours alone. The start-menu folder it needs is read before this.
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "DeleteRegKey SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}'")
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  # A 64-bit installer for a 64-bit program: it needs no 32-bit layer to run.
  set(CPACK_NSIS_EXECUTABLE ${PROJECT_SOURCE_DIR}/cmake/makensis-amd64)
  include(CPack)
  return()
endif()

set(ZELVARO_PROGRAM_DIR "lib/zelvaro" CACHE STRING "Program folder, relative to the install prefix")
set(ZELVARO_BIN_DIR "bin" CACHE STRING "Folder for links to the executables, relative to the install prefix")
set(ZELVARO_DATA_DIR "share" CACHE STRING "Folder for the desktop entry and icon, relative to the install prefix")

install(TARGETS zelvaro-cli RUNTIME DESTINATION ${ZELVARO_PROGRAM_DIR})
if(ZELVARO_WINDOW)
  install(TARGETS zelvaro RUNTIME DESTINATION ${ZELVARO_PROGRAM_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/app/zelvaro.desktop DESTINATION ${ZELVARO_DATA_DIR}/applications)
  # The ".rp3" type; Debian's shared-mime-info trigger rebuilds the database when the .deb installs it.
  install(FILES ${PROJECT_SOURCE_DIR}/app/zelvaro-mime.xml DESTINATION ${ZELVARO_DATA_DIR}/mime/packages
          RENAME zelvaro.xml)
  # app/zelvaro.png is window/zelvaro.xpm rendered as PNG.
  install(FILES ${PROJECT_SOURCE_DIR}/app/zelvaro.png DESTINATION ${ZELVARO_DATA_DIR}/icons/hicolor/32x32/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/app/README-tables.txt DESTINATION ${ZELVARO_PROGRAM_DIR})

# Relative links, so the tree can be moved; the programs find their folder through the link.
file(RELATIVE_PATH _zelvaro_link_target "/prefix/${ZELVARO_BIN_DIR}" "/prefix/${ZELVARO_PROGRAM_DIR}")
set(_zelvaro_linked zelvaro-cli)
if(ZELVARO_WINDOW)
  list(APPEND _zelvaro_linked zelvaro)
endif()
foreach(program IN LISTS _zelvaro_linked)
  install(CODE "
    set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZELVARO_BIN_DIR}\")
    file(MAKE_DIRECTORY \"\${_dir}\")
    file(REMOVE \"\${_dir}/${program}\")
    file(CREATE_LINK \"${_zelvaro_link_target}/${program}\" \"\${_dir}/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${_dir}/${program} -> ${_zelvaro_link_target}/${program}\")
  ")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info")
include(CPack)
