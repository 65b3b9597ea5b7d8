// The two ways the process ends.
#pragma once

namespace shisoku {

// Writes out everything still held for standard output, then ends with
// `status`.
[[noreturn]] void EndNormally(int status);

// Ends at once with `status`; whatever is still held is lost.
[[noreturn]] void EndAbruptly(int status);

}  // namespace shisoku
