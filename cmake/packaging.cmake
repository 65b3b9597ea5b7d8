# The manual page, and a Debian package of everything `cmake --install`
# puts in place: `cpack -G DEB` in the build folder.

# One page for both programs: shisoku-utf8.1 is a link to shisoku.1.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
file(CREATE_LINK shisoku.1 ${PROJECT_BINARY_DIR}/man/shisoku-utf8.1 SYMBOLIC)
install(FILES ${PROJECT_SOURCE_DIR}/man/shisoku.1
              ${PROJECT_BINARY_DIR}/man/shisoku-utf8.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME shisoku)
set(CPACK_PACKAGE_VENDOR "shisoku developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "interactive four-operation calculator for the text console")
set(CPACK_PACKAGE_DESCRIPTION
    "Choose addition, subtraction, multiplication or division from a menu,
type two numbers, and read the result with three decimals. The dialogue is
in Japanese: shisoku writes Shift-JIS, shisoku-utf8 the same texts in UTF-8
for UTF-8 terminals.")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "shisoku developers <shisoku@localhost>")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs are linked statically (SHISOKU_STATIC): they need no shared
# library, and dpkg-shlibdeps need not be installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
include(CPack)
