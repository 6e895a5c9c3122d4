# find_package for the libraries a cross build may already provide as targets.
macro(zelvaro_find_package name target)
  if(NOT TARGET ${target})
    find_package(${name} ${ARGN})
  endif()
endmacro()

if(NOT COMMAND zelvaro_static_runtime)
  function(zelvaro_static_runtime target)
  endfunction()
endif()
