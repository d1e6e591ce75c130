// Linked into every test program: the desktop services are installed before main, as every
// program that shows windows, message boxes or outline text installs them first thing, so
// tests see the platform those programs see.
#include "platform/Desktop.h"

namespace {

[[maybe_unused]] const bool installed = (platform::UseDesktop(), true);

} // namespace
