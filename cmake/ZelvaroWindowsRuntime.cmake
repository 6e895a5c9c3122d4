# What a Windows program built against Qt needs beside it: the Qt DLLs, the
# platform and style plugins in their folders, and the MinGW runtime DLLs.
# They are copied next to the executables at build time, so the programs and
# tests run from the build tree as they do from an installed folder.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

# The compiler's runtime DLLs carry their symbols; a stripped copy ships.
function(_zelvaro_mingw_dll name out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "MinGW runtime ${name} not found")
  endif()
  set(stripped ${PROJECT_BINARY_DIR}/mingw-runtime/${name})
  if(NOT EXISTS ${stripped} OR ${path} IS_NEWER_THAN ${stripped})
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/mingw-runtime)
    execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stripped} ${path} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(${out} ${stripped} PARENT_SCOPE)
  # Where it came from, for the licence notices.
  set_property(GLOBAL APPEND PROPERTY ZELVARO_MINGW_RUNTIME_SOURCES ${path})
endfunction()

set(ZELVARO_WINDOWS_RUNTIME_DLLS $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  _zelvaro_mingw_dll(${dll} path)
  list(APPEND ZELVARO_WINDOWS_RUNTIME_DLLS ${path})
endforeach()
set(ZELVARO_WINDOWS_PLATFORM_PLUGINS $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(ZELVARO_WINDOWS_STYLE_PLUGINS $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)

set(_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(_copy ${CMAKE_COMMAND} -E copy_if_different)
set(_extra)
if(ZELVARO_TESTS)
  # The tests run headless and use QTest.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set(_extra COMMAND ${_copy} $<TARGET_FILE:Qt6::Test> ${_bin}
             COMMAND ${_copy} $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> ${_bin}/platforms)
endif()
add_custom_target(zelvaro_windows_runtime
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/platforms ${_bin}/styles
  COMMAND ${_copy} ${ZELVARO_WINDOWS_RUNTIME_DLLS} ${_bin}
  COMMAND ${_copy} ${ZELVARO_WINDOWS_PLATFORM_PLUGINS} ${_bin}/platforms
  COMMAND ${_copy} ${ZELVARO_WINDOWS_STYLE_PLUGINS} ${_bin}/styles
  ${_extra}
  COMMENT "Copying the Qt and MinGW runtime beside the Windows programs"
  VERBATIM)
