# Third-party pieces for a cross build to Windows. Debian's CLI11 and
# nlohmann-json are header-only, but their CMake configs add -isystem
# /usr/include, which would put the host's C library headers in a Windows
# compile: offer their headers alone instead. GoogleTest is built from
# Debian's source, for the target (it names its own GTest:: targets).
set(_zelvaro_cross_include ${PROJECT_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${_zelvaro_cross_include})
foreach(dir CLI nlohmann)
  if(NOT EXISTS ${_zelvaro_cross_include}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${_zelvaro_cross_include}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_zelvaro_cross_include})
endforeach()

if(ZELVARO_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# ctest and test discovery run the .exe files under wine.
set(ZELVARO_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix in which the Windows programs run")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)

# The programs that need no Qt carry their C and C++ runtime inside, so a lone
# zelvaro-cli.exe runs wherever it is copied.
function(zelvaro_static_runtime target)
  target_link_options(${target} PRIVATE -static)
endfunction()
