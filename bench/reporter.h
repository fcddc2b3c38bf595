// SPDX-License-Identifier: BSD-3-Clause
// A console reporter that, after the usual table, compares the variants of each benchmark.
//
// Benchmarks are named "<subject>/<variant>/<size>", for example "elementwise:zevCore_Add_V32fV32f_V32f/
// portable AVX2/65536". For every subject and size, each variant's throughput is reported as a
// ratio to the subject's anchor, and then each match of the subject: zevra's variant against its
// peer, the peer's time over zevra's, as zevra-speed reports it; all measured in this run. With
// --benchmark_repetitions the medians are compared; --benchmark_enable_random_interleaving
// spreads the repetitions of the variants over the run, so that a slow stretch of the machine
// does not land on one of them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zevra::bench {

// What the reporter compares a subject's variants with: its anchor, the baseline, and the pairs of
// variants whose ratios it gives besides (zevra's, then the peer it meets).
struct Subject {
    std::string anchor;
    std::vector<std::pair<std::string, std::string>> matches;
};

// Every subject, as the files that register benchmarks describe it.
inline std::map<std::string, Subject>& subjects()
{
    static std::map<std::string, Subject> all;
    return all;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const std::string name = run.run_name.str();
            const std::size_t first = name.find('/'), second = name.find('/', first + 1);
            if (first == std::string::npos || second == std::string::npos)
                continue;
            const std::string subject = name.substr(0, first) + name.substr(second);
            const std::string variant = name.substr(first + 1, second - first - 1);
            Row& row = rows_[subject];
            if (row.order.empty())
                order_.push_back(subject);
            if (!row.seconds.count(variant))
                row.order.push_back(variant);
            if (median || !row.fromMedian.count(variant))
                row.seconds[variant] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (median)
                row.fromMedian.insert(variant);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nThroughput relative to the anchor, the first variant of each row (higher is faster), then each of\n"
                    "zevra's variants against its peer (the peer's time over zevra's):\n");
        // Interleaved repetitions arrive in a random order: the rows go by subject, then size, and
        // the variants by name after the anchor.
        std::vector<std::string> subjects = order_;
        std::stable_sort(subjects.begin(), subjects.end(), [](const std::string& a, const std::string& b) {
            const std::size_t i = a.rfind('/'), j = b.rfind('/');
            if (a.compare(0, i, b, 0, j) != 0)
                return a.compare(0, i, b, 0, j) < 0;
            return std::atoll(a.c_str() + i + 1) < std::atoll(b.c_str() + j + 1);
        });
        for (const std::string& name : subjects) {
            const Row& row = rows_[name];
            const auto known = bench::subjects().find(name.substr(0, name.rfind('/')));
            const Subject subject = known != bench::subjects().end() ? known->second : Subject{};
            std::vector<std::string> variants = row.order;
            std::sort(variants.begin(), variants.end());
            std::stable_partition(variants.begin(), variants.end(), [&](const std::string& v) { return v == subject.anchor; });
            const double anchor = row.seconds.at(variants.front());
            std::printf("  %-58s", name.c_str());
            for (const std::string& variant : variants) {
                const double seconds = row.seconds.at(variant);
                std::printf("  %s %.3f", variant.c_str(), anchor / seconds);
                if (seconds < 1e-6) // calls this short are about latency: show the time too
                    std::printf(" (%.2f ns)", seconds * 1e9);
            }
            std::printf("\n");
            std::string against;
            for (const auto& [ours, peer] : subject.matches)
                if (row.seconds.count(ours) && row.seconds.count(peer)) {
                    char ratio[32];
                    std::snprintf(ratio, sizeof ratio, " %.3f", row.seconds.at(peer) / row.seconds.at(ours));
                    if (!against.empty())
                        against += ",";
                    against += "  " + ours + " / " + peer + ratio;
                }
            if (!against.empty())
                std::printf("    against the peers:%s\n", against.c_str());
        }
    }

private:
    struct Row {
        std::vector<std::string> order;
        std::map<std::string, double> seconds;
        std::set<std::string> fromMedian;
    };
    std::vector<std::string> order_;
    std::map<std::string, Row> rows_;
};

} // namespace zevra::bench
