/*
 * Builds lists that pair module names with their start and end functions; calling these functions
 * only describes the modules and starts none of them.
 */
#include "support/SupportModules.h"

#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Debugging.h"
#include "support/DynStr3Policies.h"
#include "support/ListV2Processor.h"

namespace SupportModules {

// DynStr3Policies has no end function, so null stands in its place.
Lifecycle::ModuleList Library() {
    return {
        {"Assertions", Assertions::Init, Assertions::Term},
        {"Debugging", Debugging::Init, Debugging::Term},
        {"DynStr3Policies", DynStr3Policies::Init, nullptr},
        {"ListV2Processor", ListV2Processor::Init, ListV2Processor::Term},
    };
}

Lifecycle::ModuleList Break() {
    return {{"Break", ::Break::Init, ::Break::Term}};
}

} // namespace SupportModules
