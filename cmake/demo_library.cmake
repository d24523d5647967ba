# The project's libraries, each built twice from the same sources:
#   NAME          with the build type's flags as they are (RelWithDebInfo and Release define
#                 NDEBUG), for the demo, the capture tool and the benchmarks;
#   NAME_checked  the same with NDEBUG undefined, so that every assert() in the library runs,
#                 for the test programs. Made only when the tests are built (DEMO_TESTS).
# A sanitized build (DEMO_SANITIZE) makes NAME alone, with NDEBUG undefined, for the programs
# and the tests alike: it is built to check the code, and one set is built in half the time.

# Undefines NDEBUG for the targets that link it. Compile options come after
# CMAKE_<LANG>_FLAGS_<CONFIG> on the compiler's command line, and the last -D or -U of a
# name is the one that holds.
add_library(demo_asserts INTERFACE)
if(MSVC)
  target_compile_options(demo_asserts INTERFACE /UNDEBUG)
else()
  target_compile_options(demo_asserts INTERFACE -UNDEBUG)
endif()

# demo_library(NAME SOURCES files... [INCLUDE args...] [OPTIONS args...] [LINK args...])
# Makes the static library NAME and, with the tests, its twin NAME_checked. INCLUDE, OPTIONS
# and LINK are the arguments of target_include_directories, target_compile_options and
# target_link_libraries after the target's name, scope keywords included. In the twin's LINK
# every library made here is replaced by its own twin; as a library may link one defined
# later, that is done by demo_link_checked_libraries once all are defined.
function(demo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDE;OPTIONS;LINK" ${ARGN})
  set(targets ${name})
  set(twin OFF)
  if(DEMO_TESTS AND NOT DEMO_SANITIZE)
    set(twin ON)
    list(APPEND targets ${name}_checked)
  endif()
  foreach(target IN LISTS targets)
    add_library(${target} STATIC ${ARG_SOURCES})
    if(ARG_INCLUDE)
      target_include_directories(${target} ${ARG_INCLUDE})
    endif()
    if(ARG_OPTIONS)
      target_compile_options(${target} ${ARG_OPTIONS})
    endif()
  endforeach()
  if(ARG_LINK)
    target_link_libraries(${name} ${ARG_LINK})
  endif()
  if(DEMO_SANITIZE)
    target_link_libraries(${name} PRIVATE demo_asserts)
  endif()
  if(twin)
    target_link_libraries(${name}_checked PRIVATE demo_asserts)
    set_property(TARGET ${name}_checked PROPERTY DEMO_LINK ${ARG_LINK})
    set_property(GLOBAL APPEND PROPERTY DEMO_LIBRARIES ${name})
  endif()
endfunction()

# The twin of each library made by demo_library among ARGN, the other items as they are,
# into the variable `out`: what a test program links.
function(demo_checked_items out)
  get_property(libraries GLOBAL PROPERTY DEMO_LIBRARIES)
  set(result)
  foreach(item IN LISTS ARGN)
    if(item IN_LIST libraries)
      list(APPEND result ${item}_checked)
    else()
      list(APPEND result ${item})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links every twin as its library is linked, with the libraries made by demo_library replaced
# by their twins. Called once, from the top directory, after every library is defined (the
# other items of LINK are looked up there: our own targets, or packages found at the top).
function(demo_link_checked_libraries)
  get_property(libraries GLOBAL PROPERTY DEMO_LIBRARIES)
  foreach(name IN LISTS libraries)
    get_property(link TARGET ${name}_checked PROPERTY DEMO_LINK)
    demo_checked_items(checked_link ${link})
    if(checked_link)
      target_link_libraries(${name}_checked ${checked_link})
    endif()
  endforeach()
endfunction()
