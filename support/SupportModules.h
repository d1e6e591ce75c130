#pragma once
// The support layer's modules with state, as the programs start them. Programs build
// their lists on these (Lifecycle::Join); tests and benchmarks start them with a
// Lifecycle::Scope.

#include "support/Lifecycle.h"

namespace SupportModules {

// Assertions, Debugging, DynStr3Policies, ListV2Processor: what every program that draws
// or plays starts before the layers above.
Lifecycle::ModuleList Library();

// Break alone: from its start Ctrl-C sets the break signal instead of ending the program.
// Programs list it first; tests and benchmarks leave it out, so that Ctrl-C still stops
// them.
Lifecycle::ModuleList Break();

} // namespace SupportModules
