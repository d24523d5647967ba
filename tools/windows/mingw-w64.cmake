# CMake toolchain for a Windows build with MinGW-w64 on Linux: the posix thread-model
# compilers (the default ones have no std::thread, std::mutex or std::future), everything
# linked statically so that the programs need only the DLLs Windows ships, and Wine to run
# them for ctest.
#
# DEMO_MINGW_ROOT names the directory that holds the Windows builds of the libraries
# (include/, lib/, lib/cmake/, share/cmake/); nothing is taken from the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile projects read this file again: hand them the root too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEMO_MINGW_ROOT)
if(NOT DEMO_MINGW_ROOT AND DEFINED ENV{DEMO_MINGW_ROOT})
  set(DEMO_MINGW_ROOT "$ENV{DEMO_MINGW_ROOT}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${DEMO_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
