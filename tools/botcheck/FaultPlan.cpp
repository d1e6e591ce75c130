/*
 * Copies the fault settings out of the options and answers from them, for one message number or
 * for the whole plan. Fault texts come from the functions that also build the expectations, so
 * both use the same words.
 */
#include "tools/botcheck/FaultPlan.h"

#include "tools/botcheck/Engine.h"

namespace Botcheck {

FaultPlan::FaultPlan(const Options& options)
    : turnLines_(options.turnLines), colorTokens_(options.colorTokens),
      silentAfter_(options.silentAfter), dieAt_(options.dieAt), reader_(options.reader) {}

Planned FaultPlan::PlannedAt(int message) const {
    Planned planned;
    // With silentAfter_ at 3, message 4 is the first held back; 0 silences message 1 already.
    planned.silence = silentAfter_ >= 0 && message > silentAfter_;
    planned.die = message == dieAt_;
    if (const auto it = turnLines_.find(message); it != turnLines_.end())
        planned.tweaks.turnLine = it->second;
    if (const auto it = colorTokens_.find(message); it != colorTokens_.end())
        planned.tweaks.colorToken = it->second;
    return planned;
}

void FaultPlan::ForEach(int silenceAt,
                        const std::function<void(int, const std::string&)>& fault) const {
    // Only the fault text is used, so the message number can stand in for the turn.
    for (const auto& [message, line] : turnLines_)
        fault(message, MessageFault(message, message, &line, nullptr, reader_).fault);
    for (const auto& [message, token] : colorTokens_)
        fault(message, MessageFault(message, message, nullptr, &token, reader_).fault);
    if (dieAt_ > 0) fault(dieAt_, DeathFault(dieAt_, reader_).fault);
    if (silentAfter_ >= 0) fault(silenceAt, SilenceFault(0, reader_).fault);
}

} // namespace Botcheck
