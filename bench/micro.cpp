// Microbenchmarks: rendering a result number and converting a typed field,
// each beside the C library doing the nearest equivalent job on the same
// values. Ends with a table of ratios (ours / theirs; below 1 is faster).
#include <benchmark/benchmark.h>

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/fault_check.hpp"
#include "console/input_stream.hpp"
#include "console/number_input.hpp"
#include "console/number_syntax.hpp"
#include "console/working_precision/decimal_to_extended.hpp"
#include "console/working_precision/working_precision.hpp"
#include "dialogue/calculation.hpp"
#include "dialogue/output/render_number.hpp"
#include "median_reporter.hpp"
#include "support/memory_host.hpp"

namespace {

// Operands of the kinds the session generator writes (small integers,
// decimals of up to 15 digits, exponents, minus signs); not the same
// numbers, the same mix.
class OperandSource {
 public:
  // Picks one of three shapes by a single draw: below 0.35 a whole number, below 0.8 (so 45% of
  // the time) a decimal, else a number with an exponent. With `nonzero` set, a text that converts
  // to 0 is thrown away and the draw starts over.
  std::string Next(bool nonzero) {
    while (true) {
      std::string text;
      const double kind = Uniform();
      if (kind < 0.35) {
        text = std::to_string(Int(0, 999));
      } else if (kind < 0.8) {
        text = Decimal();
      } else {
        text = WithExponent();
      }
      // Tested on the unsigned text. Only the whole-number branch can give "0"; the other two
      // start from a nonzero digit. Without `nonzero`, a "0" may still get the sign and come out
      // as "-0".
      if (nonzero && std::strtod(text.c_str(), nullptr) == 0) continue;
      // Appended rather than inserted: GCC 12 warns falsely (-Wrestrict)
      // about inserting at the front of a string.
      std::string signed_text = Uniform() < 0.25 ? "-" : "";
      signed_text += text;
      return signed_text;
    }
  }

 private:
  double Uniform() { return std::uniform_real_distribution<>(0, 1)(rng_); }
  int Int(int low, int high) {
    return std::uniform_int_distribution<>(low, high)(rng_);
  }
  // The first digit is 1 to 9, so the value is never zero. Digits "42" with two padding zeros give
  // "0.0042".
  std::string Decimal() {
    const int count = Int(2, 15);
    std::string digits(1, static_cast<char>('0' + Int(1, 9)));
    for (int i = 1; i < count; ++i)
      digits += static_cast<char>('0' + Int(0, 9));
    std::string text;
    if (Uniform() < 0.2) {  // a leading "0." as in 0.0042
      text = "0.";
      text.append(static_cast<std::size_t>(Int(0, 3)), '0');
      text += digits;
      return text;
    }
    // Needs `count` of at least 2, which the draw above ensures; at least one digit then stands on
    // each side of the point. "4217" with point 2 gives "42.17".
    const auto point = static_cast<std::size_t>(Int(1, count - 1));
    text.assign(digits, 0, point);
    text += '.';
    text.append(digits, point);
    return text;
  }
  // In the pointed form 42 becomes "4.2" and a single digit such as 7 becomes "7.5". A positive
  // exponent is written without a plus sign.
  std::string WithExponent() {
    const std::string whole = std::to_string(Int(1, 99));
    std::string text;
    if (Uniform() < 0.6) {
      text += whole[0];
      text += '.';
      text += whole.size() > 1 ? whole[1] : '5';
    } else {
      text = whole;
    }
    text += Uniform() < 0.5 ? 'e' : 'E';
    text += std::to_string(Int(-12, 12));
    return text;
  }

  // A fixed seed: each new source repeats the same sequence for the same calls, so separate runs
  // time the same operands.
  std::mt19937_64 rng_{20240601};
};

// X, Y and Z of many cycles, as the result line renders them.
const std::vector<double>& RealisticMix() {
  // Built on the first call and kept: 4096 cycles of three values, 12288 in all.
  static const std::vector<double> values = [] {
    OperandSource source;
    std::mt19937_64 pick(7);
    std::vector<double> v;
    for (int cycle = 0; cycle < 4096; ++cycle) {
      // Gives 1 to 4, so the cast relies on the four operations having those values.
      const auto operation = static_cast<shisoku::Operation>(pick() % 4 + 1);
      const double x = std::strtod(source.Next(false).c_str(), nullptr);
      // A divisor must not be zero, since Calculate runs right here while the table is being
      // built.
      const double y = std::strtod(
          source.Next(operation == shisoku::Operation::Divide).c_str(),
          nullptr);
      v.insert(v.end(), {x, y, shisoku::Calculate(operation, x, y)});
    }
    return v;
  }();
  return values;
}

// ---- Rendering ---------------------------------------------------------

void RenderOurs(benchmark::State& state, std::vector<double> values) {
  // `values` must not be empty: the index is used before it is compared with the size. Wrapping by
  // compare and reset keeps a division out of the timed loop.
  std::size_t i = 0;
  for (auto _ : state) {
    auto rendered = shisoku::RenderNumber(values[i]);
    benchmark::DoNotOptimize(rendered);
    if (++i == values.size()) i = 0;
  }
}

void RenderSnprintf(benchmark::State& state, std::vector<double> values) {
  // Room for the longest case: -DBL_MAX with three decimals is a sign, 309 digits, a point and 3
  // digits, 314 characters and the terminator.
  std::array<char, 400> buffer;
  std::size_t i = 0;
  for (auto _ : state) {
    const int n =
        std::snprintf(buffer.data(), buffer.size(), "%.3f", values[i]);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
    if (++i == values.size()) i = 0;
  }
}

// Writes the same fixed form with three decimals, but with no format string to parse and no
// terminator.
void RenderToChars(benchmark::State& state, std::vector<double> values) {
  std::array<char, 400> buffer;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), values[i],
                      std::chars_format::fixed, 3);
    benchmark::DoNotOptimize(result.ptr);
    benchmark::DoNotOptimize(buffer);
    if (++i == values.size()) i = 0;
  }
}

void RegisterRendering() {
  const std::vector<std::pair<std::string, std::vector<double>>> cases = {
      {"mix", RealisticMix()},
      {"largest", {DBL_MAX, -DBL_MAX}},
      {"tiny_subnormal", {std::numeric_limits<double>::denorm_min(), -1e-320}},
      {"halfway_0.0625", {0.0625, -0.0625}},
      {"halfway_1234567890123.125", {1234567890123.125, -1234567890123.125}},
  };
  // The part after the last slash names the implementation, and PrintRatios matches it literally.
  // The values are copied into each registered benchmark, so they outlive `cases`.
  for (const auto& [name, values] : cases) {
    benchmark::RegisterBenchmark(("render/" + name + "/ours").c_str(),
                                 RenderOurs, values);
    benchmark::RegisterBenchmark(("render/" + name + "/snprintf").c_str(),
                                 RenderSnprintf, values);
    benchmark::RegisterBenchmark(("render/" + name + "/to_chars").c_str(),
                                 RenderToChars, values);
  }
}

// ---- Decimal conversion -------------------------------------------------

// The typed fields.
struct FieldSet {
  std::vector<std::string> fields;
};

FieldSet MakeFieldSet(std::vector<std::string> fields) {
  return {std::move(fields)};
}

// ReadDouble over an in-memory standard input holding the fields many times
// over; the stream starts again from the top when it runs dry.
void ConvertReadDouble(benchmark::State& state, FieldSet set) {
  // At least 256 KiB of fields, so starting over is rare: the "short" set takes 13 bytes for three
  // fields, which gives about 60,000 conversions per pass.
  std::string input;
  while (input.size() < 256 * 1024) {
    for (const auto& field : set.fields) input += field + ' ';
  }
  auto& host = shisoku::test::Host();
  host = {};
  host.input = input;
  // An optional, so that a fresh stream can replace a spent one in place, dropping whatever it had
  // buffered.
  std::optional<shisoku::InputStream> stream;
  stream.emplace();
  for (auto _ : state) {
    double value;
    // Any outcome but Stored is taken as the end of the input. The host is rewound before the new
    // stream is made, and its record of reads is cleared so it does not grow with each pass. This
    // iteration converts nothing.
    if (shisoku::ReadDouble(*stream, value) != shisoku::ReadOutcome::Stored) {
      host.input_position = 0;
      host.output_size_at_read.clear();
      stream.emplace();
      continue;
    }
    benchmark::DoNotOptimize(value);
  }
}

// DecimalToExtended alone, handed what the reader's scan of each field
// finds.
void ConvertDecimalToExtended(benchmark::State& state, FieldSet set) {
  std::vector<shisoku::NumberField> scanned;
  // By reference, because a scanned field points into the string it came from. Scanning happens
  // before the timed loop, whereas strtod and strtold scan the text within theirs.
  for (const std::string& field : set.fields) {
    scanned.push_back(shisoku::ScanNumberField(field.c_str()));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const shisoku::NumberField& field = scanned[i];
    auto value =
        shisoku::DecimalToExtended(field.significand, field.IntegerDigits(),
                                   field.FractionDigits(), field.scale);
    benchmark::DoNotOptimize(value);
    if (++i == scanned.size()) i = 0;
  }
}

void ConvertStrtod(benchmark::State& state, FieldSet set) {
  std::size_t i = 0;
  for (auto _ : state) {
    double value = std::strtod(set.fields[i].c_str(), nullptr);
    benchmark::DoNotOptimize(value);
    if (++i == set.fields.size()) i = 0;
  }
}

// The narrowing to double is timed too, so that this ends in the same type as ReadDouble.
void ConvertStrtold(benchmark::State& state, FieldSet set) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto value =
        static_cast<double>(std::strtold(set.fields[i].c_str(), nullptr));
    benchmark::DoNotOptimize(value);
    if (++i == set.fields.size()) i = 0;
  }
}

// `point` must be below 255. The point replaces a digit, so the field stays at 255 characters with
// 254 digits, none of them zero.
std::string LongField(std::mt19937_64& rng, std::size_t point) {
  std::string field;
  while (field.size() < 255) field += static_cast<char>('1' + rng() % 9);
  field[point] = '.';
  return field;
}

void RegisterConversion() {
  std::mt19937_64 rng(3);
  OperandSource source;
  std::vector<std::string> typed;
  for (int k = 0; k < 1024; ++k) typed.push_back(source.Next(false));
  // The braced list is evaluated left to right, so the two LongField calls draw from `rng` in a
  // fixed order. The last long field is also 255 characters: 2 + 250 + 3.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"short", {"3", "1.25", "-42.5"}},
      {"typed_mix", typed},
      {"19_digits",
       {"1234567890123456789", "-0.1234567890123456789",
        "98765432.10987654321"}},
      {"255_chars",
       {LongField(rng, 1), LongField(rng, 120),
        "0." + std::string(250, '0') + "125"}},
  };
  for (const auto& [name, fields] : cases) {
    const FieldSet set = MakeFieldSet(fields);
    benchmark::RegisterBenchmark(("convert/" + name + "/ReadDouble").c_str(),
                                 ConvertReadDouble, set);
    benchmark::RegisterBenchmark(
        ("convert/" + name + "/DecimalToExtended").c_str(),
        ConvertDecimalToExtended, set);
    benchmark::RegisterBenchmark(("convert/" + name + "/strtod").c_str(),
                                 ConvertStrtod, set);
    benchmark::RegisterBenchmark(("convert/" + name + "/strtold").c_str(),
                                 ConvertStrtold, set);
  }
}

// What one guarded step costs by itself: taking a double into the working
// precision and storing it back, each followed by its check.
void GuardedStep(benchmark::State& state) {
  double value = 1.25;
  for (auto _ : state) {
    // Makes the compiler treat `value` as unknown; otherwise it could work out the step for the
    // constant 1.25 ahead of time. 1.25 is exact in both formats, so each step hands the same
    // value to the next.
    benchmark::DoNotOptimize(value);
    const auto wide = shisoku::Checked(shisoku::working::Widen(value));
    value = shisoku::Checked(shisoku::working::Narrow(wide));
  }
}

// ---- Ratios -------------------------------------------------------------

// The ratio of each of our benchmarks to its references.
void PrintRatios(const std::map<std::string, double>& times) {
  std::printf("\n%-34s %-26s %8s\n", "case", "ours / reference", "ratio");
  for (const auto& [name, time] : times) {
    // "convert/short/ReadDouble" splits into the group "convert/short" and the implementation
    // "ReadDouble".
    const auto slash = name.rfind('/');
    const std::string group = name.substr(0, slash);
    const std::string impl = name.substr(slash + 1);
    // References and "fenv/guarded_step" are passed over here; a new implementation of ours needs
    // its name added to get a row.
    if (impl != "ours" && impl != "ReadDouble" && impl != "DecimalToExtended")
      continue;
    for (const char* reference :
         {"snprintf", "to_chars", "strtod", "strtold"}) {
      // Absent when the reference belongs to the other kind of benchmark, or when a filter left it
      // out or it failed. 50 ns against 100 ns prints as 0.50x.
      const auto other = times.find(group + "/" + reference);
      if (other == times.end()) continue;
      std::printf("%-34s %-26s %7.2fx\n", group.c_str(),
                  (impl + " / " + reference).c_str(), time / other->second);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the registrations, because RegisterRendering already calculates results through
  // RealisticMix.
  shisoku::working::StartWorkingPrecision();
  RegisterRendering();
  RegisterConversion();
  benchmark::RegisterBenchmark("fenv/guarded_step", GuardedStep);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  shisoku::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The times exist only after the run, which fills them in through the reporter.
  PrintRatios(reporter.times());
  benchmark::Shutdown();
  return 0;
}
