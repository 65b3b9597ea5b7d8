// The IEEE exception flags that one arithmetic step raised, as a value.
#pragma once

namespace shisoku {

// A set of FloatFlag bits. The bits sit where the x87 status word keeps
// them, so the hardware implementation hands its status word over without
// translating it; the software one simply uses the same numbers.
using FloatFlags = unsigned;

inline constexpr FloatFlags kFlagInvalid = 0x01;
inline constexpr FloatFlags kFlagZeroDivide = 0x04;
inline constexpr FloatFlags kFlagOverflow = 0x08;
inline constexpr FloatFlags kFlagUnderflow = 0x10;
inline constexpr FloatFlags kFlagInexact = 0x20;

inline constexpr FloatFlags kAllFlags = kFlagInvalid | kFlagZeroDivide |
                                        kFlagOverflow | kFlagUnderflow |
                                        kFlagInexact;

// The conditions that end the program; underflow and inexact never do.
inline constexpr FloatFlags kReportedFlags =
    kFlagInvalid | kFlagZeroDivide | kFlagOverflow;

// The result of a step together with the flags it raised.
template <typename T>
struct Flagged {
  T value;
  FloatFlags raised;
};

}  // namespace shisoku
