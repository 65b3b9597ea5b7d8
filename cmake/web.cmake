# The static web site (build-web/web/): the UTF-8 program as WebAssembly,
# with binaryen's asyncify on its read of standard input, the page, its
# service worker, and the terminal widget and its fit add-on from the npm
# registry at the versions package-lock.json pins. Beside it, the same page
# as one self-contained file (build-web/shisoku.html) for opening from disk.
# Included for the wasm32-wasi toolchain (cmake/wasm32-wasi.cmake).

find_program(SHISOKU_WASM_OPT NAMES wasm-opt REQUIRED)
find_program(SHISOKU_NPM NAMES npm REQUIRED)
find_program(SHISOKU_NODE NAMES node nodejs REQUIRED)
# The site's compressed copies, for servers that send them as they are.
find_program(SHISOKU_GZIP NAMES gzip REQUIRED)
find_program(SHISOKU_BROTLI NAMES brotli REQUIRED)

# Only the UTF-8 program goes on the page.
set_target_properties(shisoku PROPERTIES EXCLUDE_FROM_ALL ON)
target_link_options(shisoku-utf8 PRIVATE -Wl,--strip-all)

set(shisoku_site ${PROJECT_BINARY_DIR}/web)
set(shisoku_npm ${PROJECT_BINARY_DIR}/npm)
set(shisoku_page_sources page.css page.js clipboard.js keys.js layout.js typed_line.js
    line_discipline.js offline.js run.js status.js terminal.js texts.js wasi.js
    xterm_widths.js)

# Asyncify instruments only what can reach fd_read, so that a read can
# suspend the program while the page waits for a line; -Oz afterwards.
add_custom_command(
  OUTPUT ${shisoku_site}/shisoku.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${shisoku_site}
  COMMAND ${SHISOKU_WASM_OPT} $<TARGET_FILE:shisoku-utf8>
          --asyncify
          --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read
          -Oz --strip-debug --strip-producers
          -o ${shisoku_site}/shisoku.wasm
  DEPENDS shisoku-utf8
  COMMENT "asyncify and optimise the WebAssembly program"
  VERBATIM)

# npm ci in a copy of web/ in the build folder: the source tree gets no
# node_modules, and only the pinned versions are installed: the terminal
# widget for the page and, to build it, esbuild, whose binary comes in its
# package for this platform (an optional dependency), so no install script
# runs.
file(MAKE_DIRECTORY ${shisoku_npm})
set(shisoku_esbuild ${shisoku_npm}/node_modules/esbuild/lib/main.js)
add_custom_command(
  OUTPUT ${shisoku_npm}/node_modules/@xterm/xterm/lib/xterm.mjs ${shisoku_esbuild}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          ${PROJECT_SOURCE_DIR}/web/package.json
          ${PROJECT_SOURCE_DIR}/web/package-lock.json ${shisoku_npm}
  COMMAND ${SHISOKU_NPM} ci --ignore-scripts --no-audit --no-fund
          --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch_nocreate
          ${shisoku_npm}/node_modules/@xterm/xterm/lib/xterm.mjs ${shisoku_esbuild}
  WORKING_DIRECTORY ${shisoku_npm}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json
          ${PROJECT_SOURCE_DIR}/web/package-lock.json
  COMMENT "npm ci: the terminal widget and the bundler"
  VERBATIM)

set(shisoku_xterm ${shisoku_npm}/node_modules/@xterm/xterm)
set(shisoku_site_files ${shisoku_site}/shisoku.wasm)
foreach(file ${shisoku_page_sources})
  list(APPEND shisoku_site_files ${shisoku_site}/${file})
  add_custom_command(
    OUTPUT ${shisoku_site}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file}
            ${shisoku_site}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file}
    VERBATIM)
endforeach()
# From the widget, its ES module, its style sheet and its licence; from the
# fit add-on (the same xterm.js release), its ES module and its licence.
# Our own licence goes with them.
add_custom_command(
  OUTPUT ${shisoku_site}/xterm.mjs ${shisoku_site}/xterm.css
         ${shisoku_site}/xterm-LICENSE.txt ${shisoku_site}/addon-fit.mjs
         ${shisoku_site}/addon-fit-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${shisoku_xterm}/lib/xterm.mjs
          ${shisoku_site}/xterm.mjs
  COMMAND ${CMAKE_COMMAND} -E copy ${shisoku_xterm}/css/xterm.css
          ${shisoku_site}/xterm.css
  COMMAND ${CMAKE_COMMAND} -E copy ${shisoku_xterm}/LICENSE
          ${shisoku_site}/xterm-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy
          ${shisoku_npm}/node_modules/@xterm/addon-fit/lib/addon-fit.mjs
          ${shisoku_site}/addon-fit.mjs
  COMMAND ${CMAKE_COMMAND} -E copy
          ${shisoku_npm}/node_modules/@xterm/addon-fit/LICENSE
          ${shisoku_site}/addon-fit-LICENSE.txt
  DEPENDS ${shisoku_xterm}/lib/xterm.mjs
  VERBATIM)
add_custom_command(
  OUTPUT ${shisoku_site}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE
          ${shisoku_site}/LICENSE.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
  VERBATIM)
list(APPEND shisoku_site_files ${shisoku_site}/xterm.mjs
     ${shisoku_site}/xterm.css ${shisoku_site}/xterm-LICENSE.txt
     ${shisoku_site}/addon-fit.mjs ${shisoku_site}/addon-fit-LICENSE.txt
     ${shisoku_site}/LICENSE.txt)

# Last, from all the others: the menu's width (menu_columns.js, from the
# program's own menu), index.html (with the source link and the help's
# paragraphs from doc/web.md), the service worker (its cache named from the
# files' contents), the single file (its modules bundled by esbuild) and
# the compressed copies. It prints the sizes.
set(shisoku_single_file ${PROJECT_BINARY_DIR}/shisoku.html)
add_custom_command(
  OUTPUT ${shisoku_site}/menu_columns.js ${shisoku_site}/index.html
         ${shisoku_site}/sw.js ${shisoku_single_file}
  COMMAND ${SHISOKU_NODE} ${PROJECT_SOURCE_DIR}/web/make_site.mjs
          --from ${PROJECT_SOURCE_DIR}/web --doc ${PROJECT_SOURCE_DIR}/doc/web.md
          --site ${shisoku_site} --npm ${shisoku_npm}
          --single ${shisoku_single_file} --version ${PROJECT_VERSION}
          --source-url=${SHISOKU_SOURCE_URL}
          --gzip ${SHISOKU_GZIP} --brotli ${SHISOKU_BROTLI}
  DEPENDS ${shisoku_site_files} ${PROJECT_SOURCE_DIR}/web/index.html
          ${PROJECT_SOURCE_DIR}/web/sw.js ${PROJECT_SOURCE_DIR}/web/make_site.mjs
          ${PROJECT_SOURCE_DIR}/doc/web.md ${shisoku_esbuild}
  COMMENT "the page, its service worker and the single file"
  VERBATIM)

add_custom_target(shisoku_web ALL DEPENDS ${shisoku_site_files}
  ${shisoku_site}/menu_columns.js ${shisoku_site}/index.html ${shisoku_site}/sw.js ${shisoku_single_file})

# The site's tests (tests/web): the WASI runner and the build's last step
# in node, and the page in Chromium, Firefox and WebKit compared with the native
# program on a pseudo-terminal, which a native build provides. What they need missing fails them, with
# the Debian package to install.
set(SHISOKU_NATIVE_PROGRAM ${PROJECT_SOURCE_DIR}/build/shisoku-utf8 CACHE FILEPATH
    "The native shisoku-utf8 the web tests compare the page with")
find_package(Python3 COMPONENTS Interpreter)
enable_testing()
include(${PROJECT_SOURCE_DIR}/cmake/missing_prerequisite.cmake)
if(NOT Python3_Interpreter_FOUND)
  shisoku_missing_prerequisite(web_browser
    "python3 not found: the page's tests need Debian's python3 with python3-selenium, python3-pexpect, python3-pyte, chromium, chromium-driver, firefox-esr, webkit2gtk-driver and xvfb")
endif()
add_test(NAME web_runner
  COMMAND ${SHISOKU_NODE} --test ${PROJECT_SOURCE_DIR}/tests/web/wasi_test.mjs)
set_tests_properties(web_runner PROPERTIES ENVIRONMENT
  "SHISOKU_SITE=${shisoku_site};SHISOKU_PROGRAM=${SHISOKU_NATIVE_PROGRAM}")
add_test(NAME web_line
  COMMAND ${SHISOKU_NODE} --test ${PROJECT_SOURCE_DIR}/tests/web/line_discipline_test.mjs)
add_test(NAME web_xterm
  COMMAND ${SHISOKU_NODE} --test ${PROJECT_SOURCE_DIR}/tests/web/xterm_widths_test.mjs)
set_tests_properties(web_xterm PROPERTIES ENVIRONMENT "SHISOKU_SITE=${shisoku_site}")
add_test(NAME web_site
  COMMAND ${SHISOKU_NODE} --test ${PROJECT_SOURCE_DIR}/tests/web/make_site_test.mjs)
set_tests_properties(web_site PROPERTIES ENVIRONMENT "SHISOKU_SITE=${shisoku_site}")
if(Python3_Interpreter_FOUND)
  # Each browser test in each engine, as a case of its own: web_browser_firefox
  # and so on (tests/web/browser_fixtures.py hides the engine). Firefox is
  # driven by puppeteer-core, web/package.json's devDependency.
  foreach(engine chromium firefox webkit)
    # The sessions compared with the native program (tests/web/test_web.py),
    # the page at every screen size and font setting (test_layout.py), and
    # the ways text arrives (test_input.py).
    foreach(suite browser:test_web layout:test_layout input:test_input)
      string(REPLACE ":" ";" suite ${suite})
      list(GET suite 0 name)
      list(GET suite 1 script)
      add_test(NAME web_${name}_${engine}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/web/${script}.py
                --engine ${engine} --node-modules ${shisoku_npm}/node_modules
                --site ${shisoku_site} --single ${shisoku_single_file}
                --program ${SHISOKU_NATIVE_PROGRAM}
                --screenshots ${PROJECT_BINARY_DIR}/screenshots)
      # Debian's selenium, pexpect and pyte serve any Python 3.
      set_tests_properties(web_${name}_${engine} PROPERTIES TIMEOUT 300
        ENVIRONMENT "SHISOKU_NODE=${SHISOKU_NODE}"
        ENVIRONMENT_MODIFICATION
          "PYTHONPATH=path_list_append:/usr/lib/python3/dist-packages")
    endforeach()
  endforeach()
endif()
