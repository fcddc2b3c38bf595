// SPDX-License-Identifier: BSD-3-Clause
// zevra-speed: a quick comparison of each family of zevra's functions with what a user would run
// instead (the contests of measure/contests.h, which the benchmarks time as well): the
// element-wise functions against plain loops, exp, log, sin and tan against glibc's scalar
// functions and the vector functions of glibc's libmvec and SLEEF, the reductions against
// OpenBLAS's dot products, the generator against std::mt19937, at every length of
// measure/arrays.h. It writes the table of docs/speed.md and the chart beside it.
//
// The timing runs in child processes of this program, one after the other, each on the whole of
// the contests: within a process every contender of a contest is timed in turn with the others,
// and the ratios are those of the medians; the report takes the median of the processes'
// ratios. A peer that is slow in one process of several (its code or its data placed badly in
// that one) then moves a ratio's spread, not the ratio. OpenBLAS picks its kernels once, when
// it is loaded, from OPENBLAS_CORETYPE: each of its core types runs in a child of its own, which
// times the reductions of the rows that meet it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "measure/arrays.h"
#include "measure/contests.h"
#include "measure/peers.h"
#include "tools/machine.h"
#include "tools/markdown.h"
#include "tools/speed_report.h"
#include "zevra.h"

namespace {
using namespace zevra;
using speed::Measured;

const char program[] = "zevra-speed";

const char usage[] =
    "Usage: zevra-speed [--processes N] [--rounds N] [--table FILE] [--chart FILE] [--document FILE]\n"
    "\n"
    "Times each family of zevra's functions against what a user would run instead and reports the\n"
    "ratios of the times: the element-wise functions against plain loops, exp/log/sin/tan against\n"
    "glibc, libmvec and SLEEF, the reductions against OpenBLAS (a process per OpenBLAS core type),\n"
    "the generator against std::mt19937, at 10, 100, 1 K, 64 K and 4 M elements. N processes, one\n"
    "after the other, each time every contender of a contest in turn with the others, N rounds; the\n"
    "report gives the median of the processes' medians and their range. Pin it to the processors to\n"
    "time on:\n"
    "    taskset -c 2,3 zevra-speed --document docs/speed.md --chart docs/speed.png\n"
    "\n"
    "  --processes N    processes to take the median over (default 5)\n"
    "  --rounds N       rounds per process (default 9)\n"
    "  --table FILE     write the Markdown table to FILE (default: standard output, unless --document is given)\n"
    "  --chart FILE     write the chart as a PNG\n"
    "  --document FILE  replace the table in FILE, between the lines\n"
    "                   <!-- zevra-speed table --> and <!-- end of zevra-speed table -->\n"
    "  --help           this text\n";

const char tableStart[] = "<!-- zevra-speed table -->";
const char tableEnd[] = "<!-- end of zevra-speed table -->";

// The child's part of the measurements: the contests that need no OpenBLAS, or the reductions
// with OpenBLAS as the core type after the prefix (nothing: its own choice).
const char mainPart[] = "main";
const char openblasPart[] = "openblas:";
// A child's exit status when OpenBLAS is not there.
constexpr int noOpenBlas = 3;

constexpr double sampleSeconds = 0.002;
constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();

// ---- Timing, in a child

double secondsOf(const measure::Call& call, long repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < repeats; ++i)
        call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median time of one call of each, from `rounds` samples of each; a round takes one sample of
// every call, starting one call later than the round before, so that a slow stretch of the machine
// spreads over all of them. A sample repeats its call for about sampleSeconds.
std::vector<double> timeInTurn(const std::vector<measure::Call>& calls, int rounds)
{
    std::vector<long> repeats;
    for (const measure::Call& call : calls) {
        call(); // the first touch of the pages, and of lazily bound functions
        long n = 1;
        double seconds = secondsOf(call, n);
        while (seconds < sampleSeconds / 4 && n < (1L << 26)) {
            n *= 2;
            seconds = secondsOf(call, n);
        }
        repeats.push_back(std::max(1L, long(std::lround(double(n) * sampleSeconds / std::max(seconds, 1e-9)))));
    }
    std::vector<std::vector<double>> samples(calls.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const std::size_t i = (k + std::size_t(round)) % calls.size();
            samples[i].push_back(secondsOf(calls[i], repeats[i]) / double(repeats[i]));
        }
    std::vector<double> medians;
    for (std::vector<double>& of : samples) {
        std::nth_element(of.begin(), of.begin() + std::ptrdiff_t(of.size() / 2), of.end());
        medians.push_back(of[of.size() / 2]);
    }
    return medians;
}

// A contest's matches at every length it is timed at; only the contenders of a match are timed.
std::vector<Measured> run(const measure::Contest& contest, int rounds)
{
    std::vector<std::size_t> timed; // contenders
    const auto position = [&](std::size_t contender) {
        const auto found = std::find(timed.begin(), timed.end(), contender);
        if (found != timed.end())
            return std::size_t(found - timed.begin());
        timed.push_back(contender);
        return timed.size() - 1;
    };
    std::vector<Measured> results;
    std::vector<measure::Match> at; // positions in timed
    for (const measure::Match& match : contest.matches) {
        at.push_back({position(match.ours), position(match.peer)});
        const measure::Contender& ours = contest.contenders[match.ours];
        results.push_back({contest.family, contest.group, contest.subject, ours.name, contest.contenders[match.peer].name,
                           measure::servesCurrentProcessors(ours.generation),
                           std::vector<double>(std::size(measure::lengths), notMeasured)});
    }
    for (std::size_t s = 0; s < std::size(measure::lengths) && !timed.empty(); ++s) {
        if (!contest.timedAt(measure::lengths[s]))
            continue;
        std::vector<measure::Call> calls;
        for (const std::size_t contender : timed)
            calls.push_back(contest.contenders[contender].prepare(measure::lengths[s]));
        const std::vector<double> medians = timeInTurn(calls, rounds);
        for (std::size_t m = 0; m < at.size(); ++m)
            results[m].ratio[s] = medians[at[m].peer] / medians[at[m].ours];
    }
    return results;
}

// In the child: a line per measurement on standard output, then the notes of the peers left out.
int child(const std::string& part, int rounds)
{
    zevLibrary_Init();
    std::vector<measure::Contest> contests;
    if (part == mainPart) {
        for (auto* family : {measure::mathContests, measure::elementwiseContests, measure::generatorContests})
            for (measure::Contest& contest : family())
                contests.push_back(std::move(contest));
    } else if (part.rfind(openblasPart, 0) == 0) {
        const std::string coreName = part.substr(std::strlen(openblasPart));
        const measure::OpenBlasCore* core = nullptr;
        for (const measure::OpenBlasCore& known : measure::openblasCores)
            if (coreName == known.name)
                core = &known;
        if (!core && !coreName.empty())
            return 2;
        if (measure::openblasCoreName().empty())
            return noOpenBlas;
        contests = measure::reductionContests(core);
    } else {
        return 2;
    }
    for (const measure::Contest& contest : contests)
        for (const Measured& measured : run(contest, rounds))
            std::printf("%s\n", speed::line(measured).c_str());
    for (const std::string& note : measure::peerNotes())
        std::printf("note\t%s\n", note.c_str());
    return 0;
}

// ---- The children, from the parent

struct ChildRun {
    int status;
    std::vector<Measured> measured;
    std::vector<std::string> notes;
};

ChildRun runChild(const std::string& self, const std::string& part, int rounds)
{
    // exec: the child's own status, a signal included, reaches pclose.
    const std::string command = "exec '" + self + "' --child '" + part + "' --rounds " + std::to_string(rounds);
    FILE* pipe = popen(command.c_str(), "r");
    ChildRun result{-1, {}, {}};
    if (!pipe)
        return result;
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    result.status = pclose(pipe);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("note\t", 0) == 0)
            result.notes.push_back(line.substr(5));
        else if (const std::optional<Measured> measured = speed::parseLine(line))
            result.measured.push_back(*measured);
    return result;
}

std::string why(int status)
{
    if (status == -1)
        return "it could not be started";
    if (WIFSIGNALED(status))
        return strsignal(WTERMSIG(status));
    return "status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}

void addNote(std::vector<std::string>& notes, const std::string& note)
{
    if (std::find(notes.begin(), notes.end(), note) == notes.end())
        notes.push_back(note);
}

bool positive(const std::string& value, int& number)
{
    char* end = nullptr;
    const long parsed = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != 0 || parsed < 1 || parsed > 1000)
        return false;
    number = int(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string tablePath, chartPath, documentPath, part;
    int processes = 5, rounds = 9;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        const bool known = option == "--table" || option == "--chart" || option == "--document" || option == "--rounds" ||
                           option == "--processes" || option == "--child";
        if (!known || i + 1 == argc) {
            std::fprintf(stderr, "%s: %s %s (see --help)\n", program, known ? "no value after" : "unknown option", option.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        bool valid = true;
        if (option == "--table")
            tablePath = value;
        else if (option == "--chart")
            chartPath = value;
        else if (option == "--document")
            documentPath = value;
        else if (option == "--rounds")
            valid = positive(value, rounds);
        else if (option == "--processes")
            valid = positive(value, processes);
        else
            part = value;
        if (!valid) {
            std::fprintf(stderr, "%s: %s takes a whole number from 1 to 1000, not %s (see --help)\n", program, option.c_str(), value.c_str());
            return 2;
        }
    }
    if (!part.empty())
        return child(part, rounds);

    zevLibrary_Init();
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "%s: cannot find this program to start its processes\n", program);
        return 1;
    }
    self[length] = 0;

    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    speed::Report report{machine::line(), std::vector<long>(std::begin(measure::lengths), std::end(measure::lengths)), processes, rounds, {}, {}};
    // The OpenBLAS core types, with its own choice last, that meet a row here and have not failed.
    std::vector<std::string> cores;
    for (const measure::OpenBlasCore& core : measure::openblasCores)
        if (measure::meetsRowHere(core))
            cores.push_back(core.name);
    cores.push_back("");
    std::vector<std::vector<Measured>> measured;
    for (int p = 0; p < processes; ++p) {
        ChildRun main = runChild(self, mainPart, rounds);
        if (main.status != 0) {
            std::fprintf(stderr, "%s: a process of the measurements did not finish (%s)\n", program, why(main.status).c_str());
            return 1;
        }
        for (const std::string& note : main.notes)
            addNote(report.notes, note);
        setenv("OPENBLAS_NUM_THREADS", "1", 1);
        for (auto core = cores.begin(); core != cores.end();) {
            if (core->empty())
                unsetenv("OPENBLAS_CORETYPE");
            else
                setenv("OPENBLAS_CORETYPE", core->c_str(), 1);
            const ChildRun reductions = runChild(self, openblasPart + *core, rounds);
            const std::string which = core->empty() ? "with its own choice" : "as " + *core;
            if (WIFEXITED(reductions.status) && WEXITSTATUS(reductions.status) == noOpenBlas) {
                addNote(report.notes, "OpenBLAS (Debian's libopenblas-dev) was not found: the reductions are left out.");
                cores.clear();
                break;
            }
            if (reductions.status != 0) {
                addNote(report.notes, "OpenBLAS run " + which + " did not finish here (" + why(reductions.status) + "): its rows are left out.");
                core = cores.erase(core);
                continue;
            }
            main.measured.insert(main.measured.end(), reductions.measured.begin(), reductions.measured.end());
            for (const std::string& note : reductions.notes)
                addNote(report.notes, note);
            ++core;
        }
        unsetenv("OPENBLAS_CORETYPE");
        measured.push_back(std::move(main.measured));
        std::fprintf(stderr, "%s: process %d of %d done, %.0f s\n", program, p + 1, processes, seconds());
    }
    report.comparisons = speed::combine(measured);

    const std::string text = speed::table(report);
    bool written = true;
    if (!tablePath.empty())
        written &= markdown::writeFile(program, tablePath, text);
    else if (documentPath.empty())
        std::fputs(text.c_str(), stdout);
    if (!documentPath.empty())
        written &= markdown::updateSection(program, documentPath, tableStart, tableEnd, text);
    if (!chartPath.empty()) {
        const std::vector<uint8_t> png = speed::chart(report);
        written &= markdown::writeFile(program, chartPath, std::string(png.begin(), png.end()));
    }
    return written ? 0 : 1;
}
