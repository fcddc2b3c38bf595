// SPDX-License-Identifier: BSD-3-Clause
#include "library/slots.h"

#include "base/shared_fields.h"

#include "library/dispatch_tables.h"
#include "library/implementations.h"

namespace zevra {

#define ZEVRA_PORTABLE(name, ...) portable::name,
constinit Slots slots{ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_PORTABLE)};
#undef ZEVRA_PORTABLE

void selectImplementations(const ProcessorInfo& processor, Slots& target)
{
    // Relaxed atomic stores: the entry points may be jumping through these slots meanwhile.
#define ZEVRA_SELECT(name, ...) relaxedStore(target.name, selectImplementation(tables::name, processor).implementation);
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_SELECT)
#undef ZEVRA_SELECT
}

} // namespace zevra
