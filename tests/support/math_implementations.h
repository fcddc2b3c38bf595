// Every implementation of a Math export that this machine runs, found in its dispatch table: the
// rows whose kernels run here, named by their row kind, and in place of each Bulldozer row, which
// needs FMA4, its FMA3 twin (tests/support/fma3_twins.h), which gives the same bits. The accuracy
// test, zevra-accuracy and the benchmarks all take their implementations from here, so a kernel
// appears in each of them once its row is in the table.
//
// A program that wants the twins links the objects of zevra_fma3_twins() (the tests' own, or
// zevra_kernel_twins of the top-level CMakeLists.txt); without them every twin is null and the
// Bulldozer rows are listed as not run.
#pragma once

#include <string>
#include <vector>

#include "library/dispatch_tables.h"
#include "tests/support/fma3_twins.h"
#include "tests/support/this_machine.h"
#include "zevra.h"

namespace zevra::test {

using MathFunction = zevStatus(const zev64f*, zev64f*, zevSize);

struct MathExport {
    const char* name;      // the export, zevMath_Exp_V64f_V64f
    const char* function;  // what it computes, exp
    const DispatchEntry<MathFunction>* table;
    MathFunction* twin;    // its Bulldozer kernel built with FMA3; null if it has none (or unlinked)
};

inline const MathExport mathExports[] = {
    {"zevMath_Exp_V64f_V64f", "exp", tables::zevMath_Exp_V64f_V64f, &bulldozer_fma3::zevMath_Exp_V64f_V64f},
    {"zevMath_Log_V64f_V64f", "log", tables::zevMath_Log_V64f_V64f, &bulldozer_fma3::zevMath_Log_V64f_V64f},
    {"zevMath_Sin_V64f_V64f", "sin", tables::zevMath_Sin_V64f_V64f, &bulldozer_fma3::zevMath_Sin_V64f_V64f},
    {"zevMath_Tan_V64f_V64f", "tan", tables::zevMath_Tan_V64f_V64f, &bulldozer_fma3::zevMath_Tan_V64f_V64f},
};

template <class Function>
struct Implementation {
    std::string name;   // the row kind, "Nehalem SSE4.1"; "Bulldozer FMA4 (FMA3 twin)" for a twin
    Function* function; // null where it does not run here
    std::string whyNot; // where it does not run here: why
};
using MathImplementation = Implementation<MathFunction>;

template <class Function>
std::string rowName(const DispatchEntry<Function>& row)
{
    const RowKind* kind = rowKindOf(row);
    return kind ? kind->name : "row of no known kind";
}

// The generic row first (the reference the others are compared with), then the tuned rows in
// table order, each with its function or with the reason it does not run here. twin is the FMA3
// twin of the table's Bulldozer row, or null.
template <class Function>
std::vector<Implementation<Function>> implementationsOf(const DispatchEntry<Function>* table, Function* twin)
{
    const DispatchEntry<Function>* generic = table;
    while (!isGenericRow(*generic))
        ++generic;
    std::vector<Implementation<Function>> found{{rowName(*generic), generic->implementation, ""}};
    for (const DispatchEntry<Function>* row = table; row != generic; ++row) {
        if (row->microarchitecture == zevCpuMicroarchitectureBulldozer && !runsOnThisMachine(*row)) {
            const std::string name = rowName(*row) + " (FMA3 twin)";
            if (!twin)
                found.push_back({name, nullptr, "no FMA3 twin linked"});
            else if (!thisMachineRuns("fma"))
                found.push_back({name, nullptr, "this machine lacks FMA3"});
            else
                found.push_back({name, twin, ""});
        } else if (runsOnThisMachine(*row)) {
            found.push_back({rowName(*row), row->implementation, ""});
        } else {
            found.push_back({rowName(*row), nullptr, "this machine lacks its features"});
        }
    }
    return found;
}

inline std::vector<MathImplementation> implementationsOf(const MathExport& function)
{
    return implementationsOf(function.table, function.twin);
}

// Only those that run here.
inline std::vector<MathImplementation> runnableImplementationsOf(const MathExport& function)
{
    std::vector<MathImplementation> runnable;
    for (MathImplementation& implementation : implementationsOf(function))
        if (implementation.function)
            runnable.push_back(std::move(implementation));
    return runnable;
}

} // namespace zevra::test
