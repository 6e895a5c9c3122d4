# THIRD-PARTY.txt for the Windows folder: the licence of everything shipped
# beside our programs. Qt's part comes from the licence material that
# scripts/build-qt-mingw keeps from Debian's source package (QT_PREFIX/licenses):
# Qt's own LGPL 3 and the GPL 3 it builds on, and, for each part of Qt taken
# from elsewhere that our DLLs hold, its attribution and licence files. The
# MinGW runtime's terms are those of the Debian packages its DLLs come from.

# Attributions of parts that this build of Qt leaves out: other platforms
# (Android, wasm, X11, macOS, Unix, ARM), and features configured off or
# modules not shipped (OpenGL, Vulkan, D-Bus, Network, Test).
set(_zelvaro_qt_not_shipped
  src/3rdparty/android src/3rdparty/gradle src/3rdparty/wasm src/3rdparty/xcb src/plugins/platforms/cocoa
  src/3rdparty/forkfd src/3rdparty/pixman
  src/gui/opengl src/gui/vulkan src/3rdparty/VulkanMemoryAllocator
  src/dbus src/network/kernel src/3rdparty/libpsl src/testlib/3rdparty)

function(_zelvaro_append out text)
  file(APPEND ${out} "${text}")
endfunction()

function(_zelvaro_append_file out heading path)
  file(READ ${path} content)
  file(APPEND ${out} "\n---- ${heading} ----\n\n${content}\n")
endfunction()

# The Debian package that installed `file` and its copyright file.
function(_zelvaro_debian_copyright file out_package out_copyright)
  file(REAL_PATH ${file} real)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" package "${owner}")
  set(copyright /usr/share/doc/${package}/copyright)
  if(failed OR NOT EXISTS ${copyright})
    message(FATAL_ERROR "no Debian copyright file for ${file}")
  endif()
  set(${out_package} ${package} PARENT_SCOPE)
  set(${out_copyright} ${copyright} PARENT_SCOPE)
endfunction()

# Writes `out` for Qt in `qt_prefix` and the MinGW runtime DLLs `runtime_sources` (their original paths).
function(zelvaro_third_party_notices out qt_prefix runtime_sources)
  set(licenses ${qt_prefix}/licenses)
  if(NOT EXISTS ${licenses}/.complete)
    message(FATAL_ERROR "${licenses} is missing: run scripts/build-qt-mingw")
  endif()
  file(READ ${licenses}/SOURCE qt_source)
  string(STRIP "${qt_source}" qt_source)
  file(WRITE ${out} "Zelvaro ${PROJECT_VERSION} for Windows

Zelvaro itself is under the MIT licence: see LICENSE.txt. Beside its
programs this folder holds the libraries below, each under its own terms.

1. Qt ${Qt6_VERSION}: Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll,
   platforms\\qwindows.dll, styles\\qwindowsvistastyle.dll

   Licence: the GNU Lesser General Public License, version 3 (LGPL-3.0-only),
   which builds on the GNU General Public License, version 3; both texts
   follow in full. Zelvaro uses Qt as the shared libraries above, unchanged:
   you may replace them with your own build of the same Qt version.
   Source: ${qt_source}, built unchanged for MinGW-w64 by
   scripts/build-qt-mingw in Zelvaro's own source.

   Parts of Qt that come from elsewhere and that these libraries hold (zlib,
   libpng, libjpeg, FreeType, HarfBuzz, PCRE2, double-conversion and others)
   follow as their attribution files, each with its licence.

2. The MinGW-w64 runtime: libstdc++-6.dll and libgcc_s_seh-1.dll (GCC's
   runtime libraries: the GNU GPL version 3 with the GCC Runtime Library
   Exception, version 3.1) and libwinpthread-1.dll (winpthreads: MIT-style
   licence). Their terms follow as the copyright files of the Debian packages
   they were taken from.
")

  file(GLOB_RECURSE attributions RELATIVE ${licenses} ${licenses}/src/*/qt_attribution.json)
  list(SORT attributions)
  set(dirs)
  foreach(attribution IN LISTS attributions)
    get_filename_component(dir ${attribution} DIRECTORY)
    if(NOT dir IN_LIST _zelvaro_qt_not_shipped)
      list(APPEND dirs ${dir})
    endif()
  endforeach()
  _zelvaro_append(${out} "\n\n==== 1. Parts of Qt from elsewhere ====\n")
  foreach(dir IN LISTS dirs)
    _zelvaro_append_file(${out} "Qt: ${dir}/qt_attribution.json" ${licenses}/${dir}/qt_attribution.json)
    file(GLOB_RECURSE files RELATIVE ${licenses} ${licenses}/${dir}/*)
    list(SORT files)
    foreach(file IN LISTS files)
      if(NOT file MATCHES "qt_attribution\\.json$")
        _zelvaro_append_file(${out} "Qt: ${file}" ${licenses}/${file})
      endif()
    endforeach()
  endforeach()

  _zelvaro_append(${out} "\n\n==== 2. The MinGW-w64 runtime ====\n")
  set(seen)
  foreach(dll IN LISTS runtime_sources)
    _zelvaro_debian_copyright(${dll} package copyright)
    if(NOT package IN_LIST seen)
      list(APPEND seen ${package})
      _zelvaro_append_file(${out} "Debian package ${package}: ${copyright}" ${copyright})
    endif()
  endforeach()

  _zelvaro_append(${out} "\n\n==== The licence texts of Qt ====\n")
  _zelvaro_append_file(${out} "GNU Lesser General Public License, version 3" ${licenses}/LICENSES/LGPL-3.0-only.txt)
  _zelvaro_append_file(${out} "GNU General Public License, version 3" ${licenses}/LICENSES/GPL-3.0-only.txt)
endfunction()
