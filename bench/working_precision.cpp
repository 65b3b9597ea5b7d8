// Microbenchmark: one calculation step (both operands widened, the
// operation, the result narrowed, the flags gathered) in the software
// working precision beside the x87 unit, for each operation, on operands
// of the kinds people type (integers, short decimals, a quarter negative).
// x86 only.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "console/working_precision/software.hpp"
#include "console/working_precision/x87.hpp"

namespace {

struct Operands {
  double x, y;
};

// Built once and shared by both benchmarks, so they time the same 1024 pairs. A value is up to six
// digits over a power of ten: 123456 over 1e3 is 123.456. Y is never zero, which lets one table
// serve all four steps, division included.
const std::vector<Operands>& TypedOperands() {
  static const std::vector<Operands> operands = [] {
    std::mt19937_64 rng(20261220);
    const auto pick = [&rng](bool nonzero) {
      const double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
      while (true) {
        const auto digits = static_cast<double>(rng() % 1000000);
        const double value = digits / powers[rng() % 7];
        if (nonzero && value == 0) continue;
        return rng() % 4 == 0 ? -value : value;
      }
    };
    std::vector<Operands> v;
    for (int i = 0; i < 1024; ++i) v.push_back({pick(false), pick(true)});
    return v;
  }();
  return operands;
}

enum Step { kAdd, kSubtract, kMultiply, kDivide };

// Both number formats share this dispatch: the types are deduced from the operands and from the
// four functions passed in. Division leaves the switch for the final return, so every path returns
// a value.
template <typename Extended, typename Flagged>
Flagged Apply(Step step, Extended x, Extended y,
              Flagged (*add)(Extended, Extended),
              Flagged (*subtract)(Extended, Extended),
              Flagged (*multiply)(Extended, Extended),
              Flagged (*divide)(Extended, Extended)) {
  switch (step) {
    case kAdd:
      return add(x, y);
    case kSubtract:
      return subtract(x, y);
    case kMultiply:
      return multiply(x, y);
    case kDivide:
      break;
  }
  return divide(x, y);
}

// One iteration runs the step over the whole table. The bits of every result go into a wrapping
// integer sum and the flags of all four stages are gathered, so no part can be dropped as unused
// and no extra floating-point addition is timed.
void Software(benchmark::State& state) {
  using namespace shisoku::software;
  const auto step = static_cast<Step>(state.range(0));
  const auto& operands = TypedOperands();
  StartWorkingPrecision();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    unsigned flags = 0;
    for (const Operands& o : operands) {
      const auto x = Widen(o.x);
      const auto y = Widen(o.y);
      const auto r =
          Apply(step, x.value, y.value, Add, Subtract, Multiply, Divide);
      const auto stored = Narrow(r.value);
      sum += std::bit_cast<std::uint64_t>(stored.value);
      flags |= x.raised | y.raised | r.raised | stored.raised;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(flags);
  }
  // Counts single steps, whereas the reported time of an iteration covers all 1024.
  state.SetItemsProcessed(state.iterations() * operands.size());
}

// The same loop as Software but for the namespace its calls resolve to. A change to one loop
// belongs in the other too, or the two times stop being comparable.
void X87(benchmark::State& state) {
  using namespace shisoku::x87;
  const auto step = static_cast<Step>(state.range(0));
  const auto& operands = TypedOperands();
  StartWorkingPrecision();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    unsigned flags = 0;
    for (const Operands& o : operands) {
      const auto x = Widen(o.x);
      const auto y = Widen(o.y);
      const auto r =
          Apply(step, x.value, y.value, Add, Subtract, Multiply, Divide);
      const auto stored = Narrow(r.value);
      sum += std::bit_cast<std::uint64_t>(stored.value);
      flags |= x.raised | y.raised | r.raised | stored.raised;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(flags);
  }
  state.SetItemsProcessed(state.iterations() * operands.size());
}

// Registers arguments 0 to 3, which the benchmarks cast back to Step, so kAdd must stay first and
// kDivide last.
void Steps(benchmark::internal::Benchmark* b) {
  b->ArgName("step");
  for (int step = kAdd; step <= kDivide; ++step) b->Arg(step);
}

BENCHMARK(Software)->Apply(Steps);
BENCHMARK(X87)->Apply(Steps);

}  // namespace

BENCHMARK_MAIN();
