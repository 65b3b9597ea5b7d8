# The version resource of each Windows program (windres, the toolchain
# file's resource compiler): product name, version, description and the
# copyright line of LICENSE.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE shisoku_copyright
     REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" shisoku_vendor
       "${shisoku_copyright}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE)
foreach(shisoku_program shisoku shisoku-utf8)
  if(shisoku_program STREQUAL "shisoku")
    set(shisoku_description
        "shisoku: four-operation calculator, Shift-JIS texts")
  else()
    set(shisoku_description
        "shisoku-utf8: four-operation calculator, Unicode texts")
  endif()
  set(resource ${PROJECT_BINARY_DIR}/version_resource/${shisoku_program}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/platform/version_resource.rc.in
                 ${resource} @ONLY)
  target_sources(${shisoku_program} PRIVATE ${resource})
endforeach()
