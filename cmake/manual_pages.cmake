# The manual pages as they are installed and shipped, in
# ${PROJECT_BINARY_DIR}/manual/shisoku.1 and manual/ja/shisoku.1: the pages
# of man/, followed, when SHISOKU_SOURCE_URL is set, by a section that
# gives the project's address. On Windows, beside them, each page as text
# for reading without man (manual-en.txt, manual-ja.txt: UTF-8 with a
# byte-order mark, CR LF line ends), made by the build.

set(shisoku_manual ${PROJECT_BINARY_DIR}/manual)
foreach(language IN ITEMS en ja)
  if(language STREQUAL "en")
    set(source ${PROJECT_SOURCE_DIR}/man/shisoku.1)
    set(page ${shisoku_manual}/shisoku.1)
    set(heading "REPORTING BUGS")
    set(lead "The source code, and where to report a fault:")
  else()
    set(source ${PROJECT_SOURCE_DIR}/man/${language}/shisoku.1)
    set(page ${shisoku_manual}/${language}/shisoku.1)
    set(heading "バグの報告")
    set(lead "ソースコードと不具合の報告先:")
  endif()
  file(READ ${source} shisoku_page)
  if(SHISOKU_SOURCE_URL)
    # A hyphen in troff is a typographic one: \- keeps the address as typed.
    string(REPLACE "-" "\\-" address "${SHISOKU_SOURCE_URL}")
    string(APPEND shisoku_page ".SH ${heading}\n${lead}\n.br\n\\%${address}\n")
  endif()
  # Written only when it changes, so the build redoes nothing needlessly.
  file(CONFIGURE OUTPUT ${page} CONTENT "@shisoku_page@" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  set(shisoku_manual_${language} ${page})
endforeach()

if(WIN32)
  set(shisoku_manual_texts)
  foreach(language IN ITEMS en ja)
    set(text ${shisoku_manual}/manual-${language}.txt)
    add_custom_command(OUTPUT ${text}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tools/manual_text.sh
              ${shisoku_manual_${language}} ${text}
      DEPENDS ${shisoku_manual_${language}}
              ${PROJECT_SOURCE_DIR}/tools/manual_text.sh
      COMMENT "The manual page as text (${language})"
      VERBATIM)
    list(APPEND shisoku_manual_texts ${text})
  endforeach()
  add_custom_target(shisoku_manual_text ALL DEPENDS ${shisoku_manual_texts})
endif()
