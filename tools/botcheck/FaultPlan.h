#pragma once
// The faults the options plan for a match, and the one question every place that injects,
// prefetches around or reports a fault asks: what is planned for message n.

#include "tools/botcheck/Faults.h"
#include "tools/botcheck/Messages.h"

#include <functional>
#include <map>
#include <string>

namespace Botcheck {

struct Options;

// What the plan holds for one message.
struct Planned {
    bool silence = false; // the engine sends nothing from this message on
    bool die = false;     // the engine dies (closes its pipes) in the middle of it
    MessageTweaks tweaks; // its changed first line or colour token of puck 0

    // TRUE when the message goes out as the match makes it.
    bool Plain() const { return !silence && !die && !tweaks.turnLine && !tweaks.colorToken; }
};

class FaultPlan {
  public:
    explicit FaultPlan(const Options& options);

    // What is planned for message `message` (from 1). The silence falls after the
    // `--silent-after` count of answered turns, one answer a message.
    Planned PlannedAt(int message) const;
    // TRUE when the engine breaks the contract itself (silence or death), so that the
    // player's exit status is not judged.
    bool EngineBreaks() const { return silentAfter_ >= 0 || dieAt_ >= 0; }
    // The player's reader the faults are judged against.
    Reader reader() const { return reader_; }
    // Calls `fault` with the message and the text of every planned fault; `silenceAt` is
    // the message the silence falls on, as far as the match came.
    void ForEach(int silenceAt, const std::function<void(int, const std::string&)>& fault) const;

  private:
    std::map<int, std::string> turnLines_;
    std::map<int, std::string> colorTokens_;
    int silentAfter_ = -1;
    int dieAt_ = -1;
    Reader reader_ = Reader::Either;
};

} // namespace Botcheck
