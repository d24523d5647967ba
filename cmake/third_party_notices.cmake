# Windows: THIRD-PARTY-NOTICES.txt beside the programs, written at install time (and so into
# the zip CPack makes). The programs link everything statically there, so they carry the code
# of GLFW, GLEW, Dear ImGui, stb and glm, and with MinGW-w64 its C runtime, winpthreads and
# GCC's libstdc++ and libgcc. For each, the notices hold its licence terms as the Debian
# package it comes from states them, in that package's copyright file, read at install time
# (never retyped), and GLEW's own LICENSE.txt besides: the MinGW cross build
# (tools/test-windows.sh) lays the libraries' files out under share/doc/PACKAGE/ of its library
# root, vcpkg under share/PORT/; the compiler's are the host's. A file that is not found stops the install with one line naming it.
if(NOT WIN32)
  return()
endif()

set(roots ${CMAKE_FIND_ROOT_PATH} ${CMAKE_PREFIX_PATH})
# notice(TITLE CANDIDATE...): a section titled TITLE, from the first CANDIDATE that exists,
# each a path below one of the library roots or, when absolute, a path of its own.
set(notices)
function(notice title)
  set(found "")
  foreach(candidate IN LISTS ARGN)
    if(IS_ABSOLUTE "${candidate}")
      set(paths "${candidate}")
    else()
      set(paths)
      foreach(root IN LISTS roots)
        list(APPEND paths "${root}/${candidate}")
      endforeach()
    endif()
    foreach(path IN LISTS paths)
      if(NOT found AND EXISTS "${path}")
        set(found "${path}")
      endif()
    endforeach()
  endforeach()
  if(NOT found)
    string(REPLACE ";" " or " found "MISSING: ${ARGN}")
  endif()
  set(notices ${notices} "${title}|${found}" PARENT_SCOPE)
endfunction()

notice("GLFW (zlib licence), from Debian's glfw3" share/doc/glfw3/copyright share/glfw3/copyright)
notice("GLEW (Modified BSD, MIT and Khronos licences), from Debian's glew"
       share/doc/glew/copyright share/glew/copyright)
# Debian's file gives GLEW's own licence; the generated code's Mesa and Khronos licences are
# in GLEW's LICENSE.txt (vcpkg's copyright file is that one).
notice("GLEW's LICENSE.txt, with the Mesa and Khronos licences of its generated code"
       share/doc/glew/LICENSE.txt share/glew/copyright)
set(imgui_copyright)
if(DEMO_IMGUI_SOURCE_DIR)
  set(imgui_copyright ${DEMO_IMGUI_SOURCE_DIR}/debian/copyright)
endif()
notice("Dear ImGui (MIT licence), from Debian's imgui" ${imgui_copyright} share/imgui/copyright)
notice("stb (MIT licence or public domain), from Debian's libstb-dev"
       share/doc/libstb-dev/copyright share/stb/copyright)
notice("glm (MIT licence), from Debian's libglm-dev" share/doc/libglm-dev/copyright share/glm/copyright)
if(MINGW)
  notice("The MinGW-w64 runtime and winpthreads, from Debian's mingw-w64"
         /usr/share/doc/mingw-w64-x86-64-dev/copyright /usr/share/doc/mingw-w64-common/copyright)
  notice("libstdc++ and libgcc (GPL-3 with the GCC Runtime Library Exception), from Debian's gcc-mingw-w64"
         /usr/share/doc/gcc-mingw-w64-base/copyright)
  notice("The GNU General Public License, version 3, which libstdc++'s terms above refer to"
         /usr/share/common-licenses/GPL-3)
endif()

set(DEMO_NOTICES "${notices}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/install_notices.cmake.in
               ${CMAKE_BINARY_DIR}/install_notices.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install_notices.cmake)
