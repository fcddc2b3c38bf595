// A console reporter that, after the usual table, compares the variants of each benchmark.
//
// Benchmarks are named "<subject>/<variant>/<size>", for example "zevCore_Add_V32fV32f_V32f/
// portable/65536". For every subject and size, each variant's throughput is reported as a ratio
// to the subject's anchor: the variant whose name comes first in the reporter's list of anchors
// (the baselines, such as "plain"), all measured in this run. With --benchmark_repetitions the
// medians are compared; --benchmark_enable_random_interleaving spreads the repetitions of the
// variants over the run, so that a slow stretch of the machine does not land on one of them.
// A row that has a variant named among the second anchors gets a second line of ratios, to it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zevra::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::string> anchors, std::vector<std::string> secondAnchors = {})
        : anchors_(std::move(anchors)), secondAnchors_(std::move(secondAnchors))
    {
    }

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
        std::printf("\nThroughput relative to the anchor, the first variant of each row (higher is faster):\n");
        // Interleaved repetitions arrive in a random order: the rows go by subject, then size, and
        // the variants by name after the anchors and the second anchors.
        std::vector<std::string> subjects = order_;
        std::stable_sort(subjects.begin(), subjects.end(), [](const std::string& a, const std::string& b) {
            const std::size_t i = a.rfind('/'), j = b.rfind('/');
            if (a.compare(0, i, b, 0, j) != 0)
                return a.compare(0, i, b, 0, j) < 0;
            return std::atoll(a.c_str() + i + 1) < std::atoll(b.c_str() + j + 1);
        });
        const auto rank = [&](const std::string& variant) {
            std::size_t position = 0;
            for (const auto* names : {&anchors_, &secondAnchors_})
                for (const std::string& name : *names) {
                    if (name == variant)
                        return position;
                    ++position;
                }
            return position;
        };
        for (const std::string& subject : subjects) {
            const Row& row = rows_[subject];
            std::vector<std::string> variants = row.order;
            std::sort(variants.begin(), variants.end());
            std::stable_sort(variants.begin(), variants.end(),
                             [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
            const auto ratios = [&](const std::string& label, const std::string& against, bool times) {
                const double anchor = row.seconds.at(against);
                std::printf("  %-58s", label.c_str());
                for (const std::string& variant : variants) {
                    const double seconds = row.seconds.at(variant);
                    std::printf("  %s %.3f", variant.c_str(), anchor / seconds);
                    if (times && seconds < 1e-6) // calls this short are about latency: show the time too
                        std::printf(" (%.2f ns)", seconds * 1e9);
                }
                std::printf("\n");
            };
            ratios(subject, variants.front(), true);
            for (const std::string& second : secondAnchors_)
                if (second != variants.front() && row.seconds.count(second))
                    ratios("    against " + second, second, false);
        }
    }

private:
    struct Row {
        std::vector<std::string> order;
        std::map<std::string, double> seconds;
        std::set<std::string> fromMedian;
    };
    std::vector<std::string> anchors_;
    std::vector<std::string> secondAnchors_;
    std::vector<std::string> order_;
    std::map<std::string, Row> rows_;
};

} // namespace zevra::bench
