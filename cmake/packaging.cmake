# The packages made from the installed tree by CPack (`cpack` in the build folder, or
# tools/package.sh): on Linux a Debian package and a .tar.gz, on Windows a .zip.
set(CPACK_PACKAGE_NAME room-demo)
# Who answers for the packages: the project's own address, named here only (the package's
# Maintainer, its changelog and its copyright file take it from here).
set(DEMO_MAINTAINER "Room demo maintainers <maintainers@room-demo.invalid>")
set(CPACK_PACKAGE_VENDOR "The room-demo authors")
set(CPACK_PACKAGE_CONTACT "${DEMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Real-time OpenGL 4.5 demo: a furnished room, shadows and GPU snow")
set(CPACK_PACKAGE_DESCRIPTION
    "A furnished room lit by one directional light with a shadow map, seen through a\n\
30-second scripted camera tour and then free look, with 100,000 snow particles\n\
simulated by a compute shader inside a snow globe. Needs an OpenGL 4.5 driver.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
# The installed programs carry no debug information.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME room-demo-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  # A package is built for the Debian release it is built on, whose libraries it links: the
  # release goes into the file names and the package's revision, as 1.0.0-1+deb13.
  set(release "")
  if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_id REGEX "^ID=")
    file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
    string(REGEX REPLACE "^ID=\"?([^\"]*)\"?$" "\\1" os_id "${os_id}")
    string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" os_version "${os_version}")
    if(os_id STREQUAL "debian" AND os_version)
      set(release deb${os_version})
    endif()
  endif()
  set(system_name linux)
  if(release)
    set(system_name debian${os_version})
  endif()
  set(CPACK_PACKAGE_FILE_NAME room-demo-${PROJECT_VERSION}-${system_name}-${CMAKE_SYSTEM_PROCESSOR})

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  if(release)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1+${release})
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # Depends: what dpkg-shlibdeps finds the installed programs link, no list of our own.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # --video FILE.mp4 and FILE.webm run the ffmpeg program; the demo, its benchmark and a video
  # as PNGs do not, and ffmpeg brings a hundred libraries: suggested, not recommended.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
  # Stripped as Debian strips its own packages' programs: the compilers' .comment and .note
  # sections go too.
  if(CMAKE_STRIP)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(program room_demo room-demo-capture)
          set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DEMO_INSTALL_BINDIR}/\${program}\")
          if(EXISTS \"\${path}\")
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                    --remove-section=.note \"\${path}\")
          endif()
        endforeach()
      endif()")
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/debian_documents.cmake)
endif()

include(CPack)
