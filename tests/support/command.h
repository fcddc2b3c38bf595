// SPDX-License-Identifier: BSD-3-Clause
// Running a command from a test: what it printed and how it exited.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace zevra::test {

struct CommandRun {
    std::string output; // standard output (and whatever the command line redirects there)
    int status;         // the exit status; -1 if it could not run or did not exit
};

inline CommandRun runCommand(const std::string& command)
{
    CommandRun run{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Only the output, for commands whose output says it all (nm, objdump, readelf).
inline std::string commandOutput(const std::string& command)
{
    return runCommand(command).output;
}

} // namespace zevra::test
