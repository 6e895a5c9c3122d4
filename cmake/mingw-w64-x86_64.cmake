# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, so
# std::thread works).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_zelvaro_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_zelvaro_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zelvaro_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_zelvaro_triplet}-windres)
set(CMAKE_STRIP ${_zelvaro_triplet}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${_zelvaro_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
