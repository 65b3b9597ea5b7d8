// The one 128-bit unsigned integer, for the exact products and quotients of
// the arithmetic, the decimal conversion and the rendering. Both compilers
// provide it on every host we build for.
#pragma once

namespace shisoku {

__extension__ typedef unsigned __int128 Uint128;

}  // namespace shisoku
