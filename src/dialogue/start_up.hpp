// What runs before the first text, in this order.
#pragma once

namespace shisoku {

// 1. The keyboard interrupt is caught, first of all: until then Ctrl-C
//    would end the process by the signal instead of with status 1.
// 2. The floating-point environment: working precision, rounding to
//    nearest, no traps, all flags clear.
// 3. The buffering of standard output, decided from what it is.
void StartUp();

}  // namespace shisoku
