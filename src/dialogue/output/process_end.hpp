// The two ways the process ends.
#pragma once

#include <string_view>

namespace shisoku {

// Writes out everything still held for standard output, then ends with
// `status`. When any write to standard output failed, it ends with status 1
// instead, after one line on standard error that names `program` and the
// reason; a reader that has gone (the end of `| head`) gets no line.
[[noreturn]] void EndNormally(int status, std::string_view program);

// Ends at once with `status`; whatever is still held is lost.
[[noreturn]] void EndAbruptly(int status);

}  // namespace shisoku
