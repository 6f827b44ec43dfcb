// The console reporter of every benchmark program: it prints the usual table
// and keeps, for each benchmark, the best time per iteration over its
// repetitions (on a shared machine the best run is the one least disturbed),
// so that the program can print our time beside the peer's at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

class TBestTimes : public benchmark::ConsoleReporter {
 public:
  enum TClock { kProcessorTime, kWallTime };
  explicit TBestTimes(TClock Clock = kProcessorTime) : clock_(Clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find("/repeats:"));
      const double t = clock_ == kWallTime ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
      auto it = best_.find(name);
      if (it == best_.end() || t < it->second) best_[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The best time of the benchmark named as in the table (less any
  // "/repeats:N"), in its unit; NaN when it did not run.
  double operator[](const std::string& Name) const {
    auto it = best_.find(Name);
    return it == best_.end() ? NAN : it->second;
  }
  double Ratio(const std::string& Ours, const std::string& Peer) const { return (*this)[Ours] / (*this)[Peer]; }

 private:
  TClock clock_;
  std::map<std::string, double> best_;
};
