// SPDX-License-Identifier: BSD-3-Clause
// Every implementation of an export that this machine runs, found in its dispatch table: the
// rows whose kernels run here, named by their row kind, and in place of each Bulldozer row, which
// needs FMA4, its FMA3 twin (measure/fma3_twins.h), which gives the same bits. The accuracy test,
// zevra-accuracy, the benchmarks and zevra-speed all take their implementations from here, so a
// kernel appears in each of them once its row is in the table.
//
// A program that wants the twins links the objects of zevra_fma3_twins(); without them every
// twin is null and the Bulldozer rows are listed as not run.
#pragma once

#include <string>
#include <vector>

#include "library/dispatch.h"
#include "measure/this_machine.h"

namespace zevra::measure {

template <class Function>
struct Implementation {
    std::string name;   // the row kind, "Nehalem SSE4.1"; "Bulldozer FMA4 (FMA3 twin)" for a twin
    Function* function; // null where it does not run here
    std::string whyNot; // where it does not run here: why
    const RowKind* kind; // its row's kind (a twin: the Bulldozer row's)
};

// Whether a row is a Bulldozer row, whose kernel the FMA3 twin stands for.
template <class Function>
bool needsTwin(const DispatchEntry<Function>& row)
{
    return row.kind->generation == &generations::bulldozer && !runsOnThisMachine(row);
}

// The generic row first (the portable implementation the others are compared with), then the
// tuned rows in table order, each with its function or with the reason it does not run here.
// twin is the FMA3 twin of the table's Bulldozer row, or null.
template <class Function>
std::vector<Implementation<Function>> implementationsOf(DispatchTable<Function> table, Function* twin)
{
    const DispatchEntry<Function>& generic = genericRow(table);
    std::vector<Implementation<Function>> found{{generic.kind->name, generic.implementation, "", generic.kind}};
    for (const DispatchEntry<Function>& row : tunedRows(table)) {
        const std::string name = row.kind->name;
        if (needsTwin(row)) {
            if (!twin)
                found.push_back({name + " (FMA3 twin)", nullptr, "no FMA3 twin linked", row.kind});
            else if (!thisMachineRuns("fma"))
                found.push_back({name + " (FMA3 twin)", nullptr, "this machine lacks FMA3", row.kind});
            else
                found.push_back({name + " (FMA3 twin)", twin, "", row.kind});
        } else if (runsOnThisMachine(row)) {
            found.push_back({name, row.implementation, "", row.kind});
        } else {
            found.push_back({name, nullptr, "this machine lacks its features", row.kind});
        }
    }
    return found;
}

// Only those that run here.
template <class Function>
std::vector<Implementation<Function>> runnableImplementationsOf(DispatchTable<Function> table, Function* twin)
{
    std::vector<Implementation<Function>> runnable;
    for (Implementation<Function>& implementation : implementationsOf(table, twin))
        if (implementation.function)
            runnable.push_back(std::move(implementation));
    return runnable;
}

} // namespace zevra::measure
