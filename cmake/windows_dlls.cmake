# Windows: the DLLs the installed programs need are installed beside them, found from the
# programs' import tables at install time (file(GET_RUNTIME_DEPENDENCIES), objdump's reading
# of them in a cross build), never from a list kept by hand. Each imported DLL is looked for
# in Windows' own system folder, whose DLLs every Windows has and no package carries, and
# then in the folders of the compiler's runtime and of the libraries; a DLL found in neither
# stops the install with one line naming it. The MinGW build links everything statically,
# so its programs import system DLLs alone and none is copied; a build against DLLs gets them.
if(NOT WIN32)
  return()
endif()

if(CMAKE_HOST_WIN32)
  set(default_system_dir "$ENV{SystemRoot}/System32")
else()
  set(default_system_dir "")
endif()
set(DEMO_WINDOWS_SYSTEM_DIR "${default_system_dir}" CACHE PATH
    "Windows' system folder, for telling system DLLs apart (a cross build: Wine's drive_c/windows/system32)")

# Where the runtime and library DLLs can be: beside the compiler's runtime libraries, and in
# the bin/ folders of the library roots the build searched.
set(dll_dirs)
if(MINGW)
  foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${path}")
      get_filename_component(dir "${path}" DIRECTORY)
      list(APPEND dll_dirs "${dir}")
    endif()
  endforeach()
endif()
foreach(root IN LISTS CMAKE_FIND_ROOT_PATH CMAKE_PREFIX_PATH)
  list(APPEND dll_dirs "${root}/bin")
endforeach()
list(REMOVE_DUPLICATES dll_dirs)

set(DEMO_INSTALLED_PROGRAMS room_demo${CMAKE_EXECUTABLE_SUFFIX})
if(TARGET capture)
  list(APPEND DEMO_INSTALLED_PROGRAMS room-demo-capture${CMAKE_EXECUTABLE_SUFFIX})
endif()
set(DEMO_DLL_DIRS ${dll_dirs})
configure_file(${CMAKE_CURRENT_LIST_DIR}/install_windows_dlls.cmake.in
               ${CMAKE_BINARY_DIR}/install_windows_dlls.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install_windows_dlls.cmake)
