#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/ratio.hpp"

namespace vexo::bench {
namespace {

std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> ratios;
    return ratios;
}

std::string BaselineName(const Ratio& ratio) {
    return ratio.title + " (baseline)";
}

// Keeps the best repetition of each job: whatever else the machine does can only add time.
class RatioTable : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed_ = true;
            } else if (run.run_type == Run::RT_Iteration) {
                const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
                double& best = seconds_.try_emplace(run.run_name.function_name, seconds).first->second;
                best = std::min(best, seconds);
            }
        }
    }

    void Finalize() override {
        std::printf("%-44s %10s  %-36s %10s  %-11s %-8s\n", "job", "us", "baseline", "us", "ratio", "target");
        for (const Ratio& ratio : Ratios()) {
            if (seconds_.contains(ratio.title) && seconds_.contains(BaselineName(ratio))) PrintRow(ratio);
        }
    }

    bool Failed() const { return failed_; }

private:
    void PrintRow(const Ratio& ratio) const {
        const double library = seconds_.at(ratio.title);
        const double baseline = seconds_.at(BaselineName(ratio));
        const bool rate = ratio.target.kind == Target::Kind::kRateAtLeast;
        const double measured = rate ? baseline / library : library / baseline;
        const bool met = rate ? measured >= ratio.target.ratio : measured <= ratio.target.ratio;
        std::printf("%-44s %10.1f  %-36s %10.1f  %s %6.2f %s %-5.2f %s\n", ratio.title.c_str(), library * 1e6,
                    ratio.baseline_title.c_str(), baseline * 1e6, rate ? "rate" : "time", measured,
                    rate ? ">=" : "<=", ratio.target.ratio, met ? "met" : "MISSED");
    }

    std::map<std::string, double> seconds_;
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
        benchmark::RegisterBenchmark(ratio.title.c_str(), ratio.library)->UseRealTime();
        benchmark::RegisterBenchmark(BaselineName(ratio).c_str(), ratio.baseline)->UseRealTime();
    }
    RatioTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    return table.Failed() ? 1 : 0;
}
