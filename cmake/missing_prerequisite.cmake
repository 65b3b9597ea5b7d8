# A test that stands for tests that could not be registered: it fails with
# MESSAGE, which names what to install, so that ctest can never pass
# without them.
function(shisoku_missing_prerequisite name message)
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} "-DMESSAGE=${message}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/fail_with_message.cmake)
endfunction()
