# Compile and link options shared by every target of ours, set per target
# through this interface library rather than in the global flags.
add_library(zelvaro_options INTERFACE)
if(MSVC)
  target_compile_options(zelvaro_options INTERFACE /W4 $<$<BOOL:${ZELVARO_WERROR}>:/WX>)
else()
  target_compile_options(zelvaro_options INTERFACE -Wall -Wextra -Wpedantic
                         $<$<BOOL:${ZELVARO_WERROR}>:-Werror>)
endif()
if(ZELVARO_SANITIZE)
  set(_zelvaro_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(zelvaro_options INTERFACE ${_zelvaro_san})
  target_link_options(zelvaro_options INTERFACE ${_zelvaro_san})
endif()
if(ZELVARO_TSAN)
  set(_zelvaro_tsan -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(zelvaro_options INTERFACE ${_zelvaro_tsan})
  target_link_options(zelvaro_options INTERFACE ${_zelvaro_tsan})
endif()
if(ZELVARO_FUZZ)
  # Instrument our code for libFuzzer; the fuzz targets add the fuzzer's own main.
  set(_zelvaro_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  target_compile_options(zelvaro_options INTERFACE ${_zelvaro_fuzz})
  target_link_options(zelvaro_options INTERFACE -fsanitize=address,undefined)
endif()
# The version and the contact address, in one header every target may include as "zelvaro/about.h".
configure_file(${PROJECT_SOURCE_DIR}/cmake/about.h.in ${PROJECT_BINARY_DIR}/include/zelvaro/about.h @ONLY)
target_include_directories(zelvaro_options INTERFACE ${PROJECT_BINARY_DIR}/include)

# On Windows, a program's icon and version resource (cmake/program.rc.in).
function(zelvaro_windows_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(ZELVARO_RC_NAME ${target})
  set(ZELVARO_RC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
