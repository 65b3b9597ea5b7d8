// DecimalToExtended beside glibc's strtold, which does the same rounding
// to 64 bits on x86, over classes of typed fields. Ours is handed what the
// input reader's scan of a field finds (it scans whichever conversion
// follows); strtold gets the field's text.
// Ends with a table of ratios (ours / strtold; below 1 is faster).
#include "console/working_precision/decimal_to_extended.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/number_syntax.hpp"
#include "median_reporter.hpp"

namespace {

struct FieldSet {
  std::vector<std::string> fields;
  std::vector<shisoku::NumberField> scanned;  // in `fields`
};

FieldSet MakeFieldSet(std::vector<std::string> fields) {
  FieldSet set;
  set.fields = std::move(fields);
  for (const std::string& field : set.fields) {
    set.scanned.push_back(shisoku::ScanNumberField(field.c_str()));
  }
  return set;
}

void Ours(benchmark::State& state, const FieldSet& set) {
  std::size_t i = 0;
  for (auto _ : state) {
    const shisoku::NumberField& field = set.scanned[i];
    auto result =
        shisoku::DecimalToExtended(field.significand, field.IntegerDigits(),
                                   field.FractionDigits(), field.scale);
    benchmark::DoNotOptimize(result);
    if (++i == set.scanned.size()) i = 0;
  }
}

void Strtold(benchmark::State& state, const FieldSet& set) {
  std::size_t i = 0;
  for (auto _ : state) {
    long double value = std::strtold(set.fields[i].c_str(), nullptr);
    benchmark::DoNotOptimize(value);
    if (++i == set.fields.size()) i = 0;
  }
}

std::string RandomDigits(std::mt19937_64& rng, std::size_t count) {
  std::string digits(1, static_cast<char>('1' + rng() % 9));
  while (digits.size() < count) digits += static_cast<char>('0' + rng() % 10);
  return digits;
}

// `count` random digits with a point after the first `point` of them.
std::string WithPoint(std::string digits, std::size_t point) {
  digits.insert(point, 1, '.');
  return digits;
}

std::vector<std::string> Fields(std::mt19937_64& rng, std::size_t low,
                                std::size_t high, int exponent_span) {
  std::vector<std::string> fields;
  for (int k = 0; k < 64; ++k) {
    const std::size_t count = low + rng() % (high - low + 1);
    std::string field = WithPoint(RandomDigits(rng, count), 1 + rng() % 3);
    if (exponent_span > 0) {
      field += 'e';
      field += std::to_string(static_cast<int>(rng() % (2 * exponent_span)) -
                              exponent_span);
    }
    fields.push_back(field);
  }
  return fields;
}

// 1 + 2^-64, a 64-bit tie, in full.
const std::string kTie =
    "1.0000000000000000000542101086242752217003726400434970855712890625";

// 64-bit ties and turning points cut to a few hundred digits, so the
// exact comparison decides them: at the ends of the range, where it
// works with powers of five of thousands of bits, and at an ordinary
// magnitude.
const std::vector<std::string> kHardHalfways = {
    // (1 - 2^-65) x 2^-16382, where tininess turns, to 255 digits
    "3.36210314311209350617154782902469073753486919650598574469885095"
    "9416403615797704454867383414149221279442262888953177793097158927"
    "7880475898631983195543750809249173886895952533610817989285392926"
    "4034835255510471898849106161540756888746313659410227113166459876"
    "e-4932",
    // (2^64 - 1/2) x 2^16320, where overflow begins, to 40 digits
    "1.189731495357231765053511589829488667966e4932",
    // (2^64 + 3/2) x 2^-99, a tie at 2^-36, to 255 digits
    "2.91038304567337036156478327156630354162351856958483586890196193"
    "0532706901431083679199218750000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000"
    "e-11",
};

std::vector<std::pair<std::string, std::vector<std::string>>> Cases() {
  std::mt19937_64 rng(20261220);
  const std::string pad(255 - kTie.size(), '0');
  return {
      {"short", {"3", "2.5", "0.1", "42", "-0.75", "1e10"}},
      {"19_digits",
       {"1234567890123456789", "0.1234567890123456789", "98765432.10987654321",
        "9999999999999999999"}},
      {"19_digits_wide_exponent", Fields(rng, 19, 19, 300)},
      {"20_to_40_digits", Fields(rng, 20, 40, 0)},
      {"20_to_40_digits_wide_exponent", Fields(rng, 20, 40, 300)},
      {"255_digits", Fields(rng, 254, 254, 0)},
      {"halfway_20_digits", {"18446744073709551617", "18446744073709551619"}},
      {"halfway_65_digits", {kTie}},
      {"halfway_255_digits_above", {kTie + pad.substr(1) + "1"}},
      {"halfway_extreme_exponents", kHardHalfways},
      {"extreme_exponents",
       {"1e4932", "1.18973149535723176502e4932", "1e-4940",
        "3.6451995318824746025e-4951", "1e5000", "1e-5000"}},
      {"40_digits_any_exponent", Fields(rng, 40, 40, 4900)},
  };
}

// The ratio of each of our benchmarks to its references.
void PrintRatios(const std::map<std::string, double>& times) {
  std::printf("\n%-34s %9s %9s %8s\n", "case (ns per field)", "ours", "strtold",
              "ratio");
  for (const auto& [name, strtold] : times) {
    const auto slash = name.rfind('/');
    if (name.substr(slash + 1) != "strtold") continue;
    const std::string group = name.substr(0, slash);
    const double ours = times.at(group + "/ours");
    std::printf("%-34s %9.1f %9.1f %7.2fx\n",
                group.substr(group.find('/') + 1).c_str(), ours, strtold,
                ours / strtold);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<FieldSet> sets;
  const auto cases = Cases();
  sets.reserve(cases.size());
  for (const auto& [name, fields] : cases) {
    const FieldSet& set = sets.emplace_back(MakeFieldSet(fields));
    const std::string prefix = "decimal/" + name;
    benchmark::RegisterBenchmark((prefix + "/ours").c_str(), Ours, set);
    benchmark::RegisterBenchmark((prefix + "/strtold").c_str(), Strtold, set);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  shisoku::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter.times());
  benchmark::Shutdown();
  return 0;
}
