# What the Linux packages carry beside the programs and their data, made at build time in
# release/ of the build folder (included by cmake/packaging.cmake, which sets the package's
# revision):
#   - share/doc/room-demo/changelog.Debian.gz: packaging/changelog, its newest entry given the
#     package's full version and the release's name;
#   - share/doc/room-demo/copyright: Debian's machine-readable form of LICENSE and of the
#     licences of the code compiled into the programs from Debian's packages, their texts
#     taken from those packages' own copyright files (packaging/debian-copyright.awk);
#   - share/man/man6/room_demo.6.gz, from the programs' --help (packaging/manual-page.sh),
#     and room-demo-capture.6.gz, a link to it: the one page covers both.
# Everything compressed is compressed with gzip -9n, and dated from the changelog's newest
# entry: the same sources make the same files.
set(release_dir ${CMAKE_BINARY_DIR}/release)
file(MAKE_DIRECTORY ${release_dir})
set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)
find_program(GZIP_PROGRAM gzip REQUIRED)

# ---- The changelog ----
file(READ ${packaging_dir}/changelog changelog)
if(NOT changelog MATCHES "^room-demo \\(([^)]+)\\) ([a-z-]+);")
  message(FATAL_ERROR "packaging/changelog: its first line is not 'room-demo (VERSION) DISTRIBUTION; ...'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its newest entry is for ${CMAKE_MATCH_1}, but the project's version is ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
set(distribution ${CMAKE_MATCH_2})
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
  string(REGEX REPLACE "^VERSION_CODENAME=\"?([^\"]*)\"?$" "\\1" codename "${codename}")
  if(codename)
    set(distribution ${codename})
  endif()
endif()
string(REGEX REPLACE "^room-demo \\([^)]+\\) [a-z-]+;"
       "room-demo (${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) ${distribution};"
       changelog "${changelog}")
string(REPLACE "@DEMO_MAINTAINER@" "${DEMO_MAINTAINER}" changelog "${changelog}")
# Written only when it changes, so that a new configure does not remake what depends on it.
set(written "")
if(EXISTS ${release_dir}/changelog.Debian)
  file(READ ${release_dir}/changelog.Debian written)
endif()
if(NOT written STREQUAL changelog)
  file(WRITE ${release_dir}/changelog.Debian "${changelog}")
endif()
# The newest entry's date, for the manual page's.
string(REGEX MATCH "\n -- [^\n]*>  ([^\n]+)" trailer "${changelog}")
execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE date_failed)
if(date_failed OR NOT release_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "packaging/changelog: the date of its newest entry ('${CMAKE_MATCH_1}') is not a date")
endif()

add_custom_command(OUTPUT ${release_dir}/changelog.Debian.gz
  COMMAND ${GZIP_PROGRAM} -9nfk ${release_dir}/changelog.Debian
  DEPENDS ${release_dir}/changelog.Debian
  COMMENT "Compressing the package's changelog")
set(release_files ${release_dir}/changelog.Debian.gz)
install(FILES ${release_dir}/changelog.Debian.gz DESTINATION ${DEMO_INSTALL_DOCDIR})

# ---- The copyright file ----
# The code of other projects compiled into the programs, as the Debian packages the build
# takes it from name it: Dear ImGui's library and back-ends, stb's image reader and writer,
# glm's headers.
set(third_party
  "imgui|libimgui-dev|Dear ImGui, from Debian's libimgui-dev: the overlay's library and its GLFW and OpenGL 3 back-ends, compiled into room_demo"
  "stb|libstb-dev|stb, from Debian's libstb-dev: stb_image.h and stb_image_write.h, compiled into both programs"
  "glm|libglm-dev|glm, from Debian's libglm-dev: its headers, compiled into both programs")
set(copyright_arguments)
set(copyright_inputs)
foreach(entry IN LISTS third_party)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 package)
  list(GET entry 2 label)
  set(file /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${file})
    message(STATUS "No ${file}: the packages get no copyright file (Debian's ${package} gives it)")
    set(copyright_inputs)
    break()
  endif()
  list(APPEND copyright_arguments "name=${name}" "label=${label}" ${file})
  list(APPEND copyright_inputs ${file})
endforeach()
if(copyright_inputs)
  find_program(AWK_PROGRAM awk REQUIRED)
  add_custom_command(OUTPUT ${release_dir}/copyright
    COMMAND ${AWK_PROGRAM} -v "contact=${DEMO_MAINTAINER}" -v output=${release_dir}/copyright
            -f ${packaging_dir}/debian-copyright.awk ${CMAKE_SOURCE_DIR}/LICENSE
            ${copyright_arguments}
    DEPENDS ${packaging_dir}/debian-copyright.awk ${CMAKE_SOURCE_DIR}/LICENSE ${copyright_inputs}
    COMMENT "Writing the package's copyright file"
    VERBATIM)
  list(APPEND release_files ${release_dir}/copyright)
  install(FILES ${release_dir}/copyright DESTINATION ${DEMO_INSTALL_DOCDIR})
endif()

# ---- The manual page ----
# help2man runs the built programs: a build for another system has no page.
find_program(HELP2MAN_PROGRAM help2man)
if(HELP2MAN_PROGRAM AND TARGET capture AND NOT CMAKE_CROSSCOMPILING)
  set(page ${release_dir}/room_demo.6)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_epoch}
            sh ${packaging_dir}/manual-page.sh $<TARGET_FILE:room_demo> $<TARGET_FILE:capture>
            ${packaging_dir}/room_demo.h2m ${PROJECT_VERSION} ${page}
    COMMAND ${GZIP_PROGRAM} -9nf ${page}
    DEPENDS room_demo capture ${packaging_dir}/manual-page.sh ${packaging_dir}/room_demo.h2m
    COMMENT "Making the manual page room_demo(6) with help2man"
    VERBATIM)
  list(APPEND release_files ${page}.gz)
  file(CREATE_LINK room_demo.6.gz ${release_dir}/room-demo-capture.6.gz SYMBOLIC)
  install(FILES ${page}.gz ${release_dir}/room-demo-capture.6.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "No manual page: it needs help2man (Debian's help2man) and a native build")
endif()

add_custom_target(release_documents ALL DEPENDS ${release_files})
