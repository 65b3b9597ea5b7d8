# What `cmake --install` puts in place, and the Debian package of it:
# `cpack -G DEB` in the build folder.
#
# The programs built at the top of the build folder are linked statically
# for their start-up time. The installed ones are linked against the C
# library dynamically, as a distribution wants (security updates of the C
# library reach them), and against the C++ runtime statically, so that they
# depend on libc6 alone.

# Directories made by the installation, and by cpack around it, are made
# with these permissions, so a umask of 002 still gives 755. A stricter
# umask still takes bits away (mkdir applies it), and cpack writes it into
# the modes of the members of the .deb archive too: package with umask 022,
# as Debian's own package builds do, for the same bytes on every machine.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(shisoku_programs shisoku shisoku-utf8)
if(NOT WIN32 AND NOT SHISOKU_SANITIZE)
  # A second link of each program, from the same sources and libraries, in
  # build/package/. The libraries are those of the static programs, compiled
  # with the flags of the default build, without _FORTIFY_SOURCE: lintian's
  # information tag hardening-no-fortify-functions (memcpy, memset and read
  # in their unchecked forms) comes from that.
  set(shisoku_installed_targets)
  foreach(program IN LISTS shisoku_programs)
    get_target_property(sources ${program} SOURCES)
    get_target_property(libraries ${program} LINK_LIBRARIES)
    add_executable(${program}-package ${sources})
    target_link_libraries(${program}-package PRIVATE ${libraries})
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
      get_target_property(value ${program} ${property})
      if(value)
        set_property(TARGET ${program}-package PROPERTY ${property} ${value})
      endif()
    endforeach()
    # Bound at start-up (lintian's hardening-no-bindnow), and without the
    # compilers' version strings (binary-has-unneeded-section).
    target_link_options(${program}-package PRIVATE
                        -static-libstdc++ -static-libgcc -Wl,-z,relro,-z,now)
    add_custom_command(TARGET ${program}-package POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
              $<TARGET_FILE:${program}-package>
      VERBATIM)
    set_target_properties(${program}-package PROPERTIES
      OUTPUT_NAME ${program}
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/package)
    shisoku_link_map(${program}-package)
    list(APPEND shisoku_installed_targets ${program}-package)
  endforeach()
else()
  # The sanitized programs (no package test there), or the Windows ones.
  set(shisoku_installed_targets ${shisoku_programs})
endif()
install(TARGETS ${shisoku_installed_targets}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  return()
endif()

# The manual pages, English and Japanese, compressed as Debian wants them
# (gzip -9n: no name or time stamp inside, so the bytes depend on the page
# alone). shisoku-utf8.1.gz is a link to shisoku.1.gz in each language.
set(shisoku_pages)
foreach(language IN ITEMS en ja)
  set(source ${shisoku_manual_${language}})  # cmake/manual_pages.cmake
  if(language STREQUAL "en")
    set(folder ${PROJECT_BINARY_DIR}/man/man1)
    set(destination ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    set(folder ${PROJECT_BINARY_DIR}/man/${language}/man1)
    set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man1)
  endif()
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${folder}/shisoku.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/shisoku.1
    COMMAND gzip -9nf ${folder}/shisoku.1
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${language}/shisoku.1"
    VERBATIM)
  file(CREATE_LINK shisoku.1.gz ${folder}/shisoku-utf8.1.gz SYMBOLIC)
  install(FILES ${folder}/shisoku.1.gz ${folder}/shisoku-utf8.1.gz
          DESTINATION ${destination})
  list(APPEND shisoku_pages ${folder}/shisoku.1.gz)
endforeach()
add_custom_target(shisoku_manual_pages ALL DEPENDS ${shisoku_pages})

# The licence, in Debian's machine-readable copyright format:
# debian/copyright, whose licence paragraph is LICENSE's text below its
# copyright line (tests/package/test_package.sh checks that).
set(shisoku_doc ${PROJECT_BINARY_DIR}/doc)

# The package's version is the changelog's: the upstream version and a
# Debian revision (1.1.0-1), so its changelog is changelog.Debian.gz.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog shisoku_changelog_top
     LIMIT_COUNT 1)
string(REGEX REPLACE "^shisoku \\(([^)]*)\\).*" "\\1" shisoku_debian_version
       "${shisoku_changelog_top}")
if(NOT shisoku_debian_version MATCHES "^${PROJECT_VERSION}-([0-9][a-z0-9.+~]*)$")
  message(FATAL_ERROR "debian/changelog's version ${shisoku_debian_version} "
          "is not ${PROJECT_VERSION} and a Debian revision")
endif()
set(shisoku_debian_revision ${CMAKE_MATCH_1})
add_custom_command(OUTPUT ${shisoku_doc}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/debian/changelog
          ${shisoku_doc}/changelog.Debian
  COMMAND gzip -9nf ${shisoku_doc}/changelog.Debian
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(shisoku_changelog ALL
                  DEPENDS ${shisoku_doc}/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright
              ${shisoku_doc}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/shisoku)

# The package.
# The Maintainer: unless configured, the author of the newest changelog
# entry, so that the package and its changelog name the same person.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog shisoku_changelog_author
     REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- ([^>]*>).*" "\\1" shisoku_changelog_author
       "${shisoku_changelog_author}")
set(SHISOKU_MAINTAINER "" CACHE STRING
    "Maintainer field of the Debian package: Name <address>; empty: the newest debian/changelog entry's author")
if(SHISOKU_MAINTAINER)
  set(shisoku_maintainer "${SHISOKU_MAINTAINER}")
else()
  set(shisoku_maintainer "${shisoku_changelog_author}")
endif()
set(CPACK_PACKAGE_NAME shisoku)
set(CPACK_PACKAGE_VENDOR "the shisoku developers")
set(CPACK_PACKAGE_CONTACT "${shisoku_maintainer}")
# The fields the source package's debian/control gives the binary one.
file(READ ${PROJECT_SOURCE_DIR}/debian/control shisoku_control)
foreach(field IN ITEMS Section Priority)
  string(REGEX MATCH "\n${field}: ([^\n]*)" found "${shisoku_control}")
  set(shisoku_control_${field} "${CMAKE_MATCH_1}")
endforeach()
string(REGEX MATCH "\nDescription: ([^\n]*)\n((  *[^\n]*\n)*)" found
       "${shisoku_control}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) " "\\1" shisoku_description "${CMAKE_MATCH_2}")
string(STRIP "${shisoku_description}" CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/debian/control)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${shisoku_maintainer}")
if(SHISOKU_SOURCE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SHISOKU_SOURCE_URL}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION ${shisoku_control_Section})
set(CPACK_DEBIAN_PACKAGE_PRIORITY ${shisoku_control_Priority})
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${shisoku_debian_revision})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The package's architecture, and where the C library the programs link
# lies when dpkg does not know it, for a cross build: the toolchain files'
# SHISOKU_CROSS_SHLIBS_OPTION for dpkg-shlibdeps (the sysroot's, or the
# libc6-<arch>-cross package's folder); none for the native build.
if(CMAKE_CROSSCOMPILING)
  execute_process(
    COMMAND dpkg-architecture -t${SHISOKU_CROSS_TRIPLET} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE shisoku_deb_architecture
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(shisoku_library_option "${SHISOKU_CROSS_SHLIBS_OPTION}")
else()
  execute_process(COMMAND dpkg --print-architecture
                  OUTPUT_VARIABLE shisoku_deb_architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(shisoku_library_option "")
endif()
if(NOT shisoku_deb_architecture MATCHES "^[a-z0-9]+$")
  message(STATUS "no Debian architecture for ${CMAKE_SYSTEM_PROCESSOR} "
                 "(dpkg-architecture, from dpkg-dev): cpack makes no package")
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${shisoku_deb_architecture})
# Depends come from the shlibs entries of the packages that hold the
# libraries the programs link (libc6 alone), through dpkg-shlibdeps, which
# needs dpkg-dev and file. It runs when cpack does (below), told the
# architecture and, for a cross build, the folder to look in. A cross C
# library's entries name the package with its architecture (libc6:arm64),
# which a package of that architecture leaves out.
list(TRANSFORM shisoku_installed_targets PREPEND "$<TARGET_FILE:"
     OUTPUT_VARIABLE shisoku_packaged_programs)
list(TRANSFORM shisoku_packaged_programs APPEND ">")

# Time stamps inside the package: SOURCE_DATE_EPOCH when it is set, else the
# date of the commit being packaged, else (no git, or not a clone) the date
# of the newest changelog entry. Worked out when cpack runs, so a new commit
# needs no new configuration.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog shisoku_changelog_date
     REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- [^>]*>  " "" shisoku_changelog_date
       "${shisoku_changelog_date}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
string(CONFIGURE [[
# Written by cmake/packaging.cmake; read by cpack.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    execute_process(
      COMMAND date -d "@shisoku_changelog_date@" +%s
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE failed ERROR_QUIET)
  endif()
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time stamp for the package: set SOURCE_DATE_EPOCH")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  # dpkg-shlibdeps wants a debian/control in the folder it runs in: one of
  # this package build's own, beside cpack's _CPack_Packages in the folder
  # the package goes to (cpack -B, else the build folder), so that package
  # builds running at the same time leave each other's alone.
  set(folder "${CPACK_PACKAGE_DIRECTORY}")
  if(folder STREQUAL "")
    set(folder "@PROJECT_BINARY_DIR@")
  endif()
  string(APPEND folder "/_CPack_Packages/shlibdeps")
  file(REMOVE_RECURSE "${folder}")
  file(WRITE "${folder}/debian/control" "")
  set(options -O)
  if(NOT "@shisoku_library_option@" STREQUAL "")
    list(APPEND options "@shisoku_library_option@")
  endif()
  foreach(program @shisoku_packaged_programs@)
    list(APPEND options -e "${program}")
  endforeach()
  execute_process(
    COMMAND dpkg-architecture -a@shisoku_deb_architecture@ -c
            dpkg-shlibdeps ${options}
    WORKING_DIRECTORY "${folder}"
    OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE errors RESULT_VARIABLE failed)
  if(failed OR NOT depends MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps found no Depends: ${errors}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
  # name:arch, never an epoch's colon (a version starts with a digit).
  string(REGEX REPLACE "([a-z0-9][a-z0-9+.-]+):[a-z][a-z0-9-]*" "\\1"
         depends "${depends}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
]] shisoku_cpack_project_config @ONLY)
# The programs' paths are known when the build system is generated.
file(GENERATE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
     CONTENT "${shisoku_cpack_project_config}")
include(CPack)
