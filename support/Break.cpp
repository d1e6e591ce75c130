/*
 * Forwards break handling to the platform's signal calls, passing BreakSignal as the only mask.
 */
#include "support/Break.h"

#include "platform/TaskSignals.h"

namespace Break {

void Init() {
    platform::InstallBreakHandler();
}

void Term() {}

void ClrBreak() {
    platform::ClearSignals(platform::BreakSignal);
}

void SetBreak() {
    platform::SetSignals(platform::BreakSignal);
}

} // namespace Break
