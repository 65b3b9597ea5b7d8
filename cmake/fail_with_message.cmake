# cmake -DMESSAGE=... -P fail_with_message.cmake: prints MESSAGE, fails.
message(FATAL_ERROR "${MESSAGE}")
