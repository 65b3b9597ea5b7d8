// The software working precision against the x87 unit on operand bits from
// the fuzz input; aborts at the first difference in a result's bits or in
// any of the five flags.
//
// Input (missing bytes count as zero): bytes 0-9 = x, bytes 10-19 = y, each
// an extended value with the significand in its first 8 bytes and the sign
// and exponent in the last 2, little-endian. Every bit pattern is taken,
// NaNs and the encodings the x87 rejects included. Checked: the four
// operations on (x, y) and (y, x), Narrow of x, y and of every result,
// Widen of x's significand bits as a double, and the four operations on
// the significand bits of x and y as doubles, widened, taken and narrowed
// as the calculation takes them.
#include <bit>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "console/working_precision/software.hpp"
#include "console/working_precision/x87.hpp"
#include "fuzz_check.hpp"

namespace shisoku {
namespace {

std::uint64_t LittleEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

ExtendedBits ReadExtended(const std::uint8_t* bytes) {
  return {static_cast<std::uint16_t>(LittleEndian(bytes + 8, 2)),
          LittleEndian(bytes, 8)};
}

void Print(const char* step, ExtendedBits x, ExtendedBits y) {
  std::fprintf(stderr, "%s %04x:%016" PRIx64 " %04x:%016" PRIx64 "\n", step,
               x.sign_exponent, x.significand, y.sign_exponent, y.significand);
}

void CheckNarrow(ExtendedBits x) {
  x87::ClearFlags();
  const Flagged<double> hardware = x87::Narrow(x87::FromBits(x));
  const Flagged<double> ours = software::Narrow(software::FromBits(x));
  const auto hardware_bits = std::bit_cast<std::uint64_t>(hardware.value);
  const auto our_bits = std::bit_cast<std::uint64_t>(ours.value);
  if (hardware_bits == our_bits && hardware.raised == ours.raised) return;
  Print("Narrow", x, x);
  std::fprintf(
      stderr, "x87 %016" PRIx64 " flags %02x, ours %016" PRIx64 " flags %02x\n",
      hardware_bits, hardware.raised, our_bits, ours.raised);
  FUZZ_CHECK(hardware_bits == our_bits && hardware.raised == ours.raised);
}

void CheckWiden(double x) {
  x87::ClearFlags();
  const auto hardware = x87::Widen(x);
  const auto ours = software::Widen(x);
  FUZZ_CHECK(x87::ToBits(hardware.value) == software::ToBits(ours.value));
  FUZZ_CHECK(hardware.raised == ours.raised);
}

template <typename HardwareStep, typename SoftwareStep>
void CheckStep(const char* name, HardwareStep hardware_step,
               SoftwareStep software_step, ExtendedBits x, ExtendedBits y) {
  x87::ClearFlags();
  const auto hardware = hardware_step(x87::FromBits(x), x87::FromBits(y));
  const auto ours = software_step(software::FromBits(x), software::FromBits(y));
  const ExtendedBits hardware_bits = x87::ToBits(hardware.value);
  const ExtendedBits our_bits = software::ToBits(ours.value);
  if (!(hardware_bits == our_bits) || hardware.raised != ours.raised) {
    Print(name, x, y);
    std::fprintf(stderr,
                 "x87 %04x:%016" PRIx64 " flags %02x, ours %04x:%016" PRIx64
                 " flags %02x\n",
                 hardware_bits.sign_exponent, hardware_bits.significand,
                 hardware.raised, our_bits.sign_exponent, our_bits.significand,
                 ours.raised);
  }
  FUZZ_CHECK(hardware_bits == our_bits);
  FUZZ_CHECK(hardware.raised == ours.raised);
  CheckNarrow(hardware_bits);
}

void CheckSteps(ExtendedBits x, ExtendedBits y) {
  CheckStep("Add", x87::Add, software::Add, x, y);
  CheckStep("Subtract", x87::Subtract, software::Subtract, x, y);
  CheckStep("Multiply", x87::Multiply, software::Multiply, x, y);
  CheckStep("Divide", x87::Divide, software::Divide, x, y);
}

void CheckDoubles(double x, double y) {
  using Calculation = double (*)(double, double);
  struct Pair {
    const char* name;
    Calculation hardware, ours;
  };
  constexpr Pair kCalculations[] = {
      {"AddDoubles", x87::AddDoubles, software::AddDoubles},
      {"SubtractDoubles", x87::SubtractDoubles, software::SubtractDoubles},
      {"MultiplyDoubles", x87::MultiplyDoubles, software::MultiplyDoubles},
      {"DivideDoubles", x87::DivideDoubles, software::DivideDoubles}};
  for (const Pair& c : kCalculations) {
    const auto hardware = std::bit_cast<std::uint64_t>(c.hardware(x, y));
    const auto ours = std::bit_cast<std::uint64_t>(c.ours(x, y));
    if (hardware != ours) {
      std::fprintf(stderr,
                   "%s %016" PRIx64 " %016" PRIx64 ": x87 %016" PRIx64
                   ", ours %016" PRIx64 "\n",
                   c.name, std::bit_cast<std::uint64_t>(x),
                   std::bit_cast<std::uint64_t>(y), hardware, ours);
    }
    FUZZ_CHECK(hardware == ours);
  }
}

}  // namespace
}  // namespace shisoku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace shisoku;
  std::uint8_t bytes[20] = {};
  for (std::size_t i = 0; i < size && i < sizeof bytes; ++i) bytes[i] = data[i];
  const ExtendedBits x = ReadExtended(bytes);
  const ExtendedBits y = ReadExtended(bytes + 10);
  x87::StartWorkingPrecision();
  CheckSteps(x, y);
  CheckSteps(y, x);
  CheckNarrow(x);
  CheckNarrow(y);
  CheckWiden(std::bit_cast<double>(x.significand));
  CheckDoubles(std::bit_cast<double>(x.significand),
               std::bit_cast<double>(y.significand));
  CheckDoubles(std::bit_cast<double>(y.significand),
               std::bit_cast<double>(x.significand));
  return 0;
}
