// The working precision, chosen when building (SHISOKU_ARITHMETIC): the
// x87 unit on x86, and plain integer code for every other processor, both
// with the interface of interface.hpp. Everything outside this folder uses
// it through `working::` and does not know which one is behind it.
#pragma once

#if defined(SHISOKU_ARITHMETIC_X87)
#include "console/working_precision/x87.hpp"
namespace shisoku {
namespace working = x87;
}
#elif defined(SHISOKU_ARITHMETIC_SOFTWARE)
#include "console/working_precision/software.hpp"
namespace shisoku {
namespace working = software;
}
#else
#error "build with SHISOKU_ARITHMETIC_X87 or SHISOKU_ARITHMETIC_SOFTWARE"
#endif
