// The console report of Google Benchmark, keeping each benchmark's time for
// a ratio table printed after it: the median when repetitions were asked
// for, else the single run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace shisoku::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the report is mostly read from a file.
  MedianReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool single =
          run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median =
          run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (single || median)
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
  }

  // Benchmark name to time.
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

}  // namespace shisoku::bench
