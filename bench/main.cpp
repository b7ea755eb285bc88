/*
 * Collects the rows that other files add, runs two benchmarks for each and prints one line that
 * compares them. Rows arrive through AddRatio during static initialisation; main then registers
 * each row's job and baseline, and RatioTable gathers their times as the runs finish. The
 * benchmark name links the two halves: main registers under it and the table looks the times up by
 * it. The exit code reports jobs that failed with an error, not targets that were missed.
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/ratio.hpp"

namespace vexo::bench {
namespace {

// A static inside the function is constructed on first use. A namespace-scope vector might not
// exist yet when another file's initialiser calls AddRatio.
std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> ratios;
    return ratios;
}

// Derived from the title because baseline titles repeat between rows, as "bare socket" does.
// Titles themselves must differ, or the times of two rows would be pooled.
std::string BaselineName(const Ratio& ratio) {
    return ratio.title + " (baseline)";
}

// Keeps every repetition of each job. A row's ratio is that of the best repetitions of the job and of its
// baseline: whatever else the machine does can only add time. Its spread runs over the ratios of the second
// best of each, the third best and so on.
class RatioTable : public benchmark::BenchmarkReporter {
public:
    // Returning true lets the benchmarks go ahead.
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run adds no time, so a job with no successful repetition loses its row in
            // Finalize.
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed_ = true;
            } else if (run.run_type == Run::RT_Iteration) {
                // The accumulated time covers all iterations: 0.5 s over 1,000 iterations gives
                // 500 us. Aggregates such as means are left out by the test above.
                const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
                // The function name alone is the key, since the full benchmark name also carries
                // suffixes such as "/real_time".
                seconds_[run.run_name.function_name].push_back(seconds);
            }
        }
    }

    void Finalize() override {
        std::printf("%-44s %10s  %-36s %10s  %-25s %-8s\n", "job", "us", "baseline", "us", "ratio (spread)",
                    "target");
        for (const Ratio& ratio : Ratios()) {
            // A command-line filter may have left out one half of a pair, and then there is
            // nothing to compare.
            if (seconds_.contains(ratio.title) && seconds_.contains(BaselineName(ratio))) PrintRow(ratio);
        }
    }

    bool Failed() const { return failed_; }

private:
    static std::vector<double> Fastest(std::vector<double> seconds) {
        std::ranges::sort(seconds);
        return seconds;
    }

    void PrintRow(const Ratio& ratio) const {
        const std::vector<double> library = Fastest(seconds_.at(ratio.title));
        const std::vector<double> baseline = Fastest(seconds_.at(BaselineName(ratio)));
        const bool rate = ratio.target.kind == Target::Kind::kRateAtLeast;
        std::vector<double> ratios;
        for (std::size_t rank = 0; rank < std::min(library.size(), baseline.size()); ++rank) {
            // A rate is the inverse of a time, so the quotient is turned round. With a baseline of
            // 300 us and a library time of 100 us, the rate ratio is 3 and the time ratio is 0.33.
            ratios.push_back(rate ? baseline[rank] / library[rank] : library[rank] / baseline[rank]);
        }
        // There is at least one ratio, because seconds_ gains a key only together with its first
        // time.
        const double measured = ratios.front();
        const auto [lowest, highest] = std::ranges::minmax(ratios);
        const bool met = rate ? measured >= ratio.target.ratio : measured <= ratio.target.ratio;
        std::printf("%-44s %10.1f  %-36s %10.1f  %s %6.2f (%.2f to %.2f) %s %-5.2f %s\n", ratio.title.c_str(),
                    library.front() * 1e6, ratio.baseline_title.c_str(), baseline.front() * 1e6,
                    rate ? "rate" : "time", measured, lowest, highest, rate ? ">=" : "<=", ratio.target.ratio,
                    met ? "met" : "MISSED");
    }

    std::map<std::string, std::vector<double>> seconds_;
    bool failed_ = false;
};

}  // namespace

bool AddRatio(Ratio ratio) {
    Ratios().push_back(std::move(ratio));
    return true;
}

}  // namespace vexo::bench

int main(int argc, char** argv) {
    using namespace vexo::bench;
    benchmark::Initialize(&argc, argv);
    for (const Ratio& ratio : Ratios()) {
        // Wall-clock time is what counts: waiting on a socket, or work done by another thread,
        // would not show in this thread's CPU time.
        benchmark::RegisterBenchmark(ratio.title.c_str(), ratio.library)->UseRealTime();
        benchmark::RegisterBenchmark(BaselineName(ratio).c_str(), ratio.baseline)->UseRealTime();
    }
    RatioTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    return table.Failed() ? 1 : 0;
}
