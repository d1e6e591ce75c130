/*
 * Turns statuses into words, gathers answer times and decides the verdict. AddAnswer feeds the
 * statistics and the warnings; Slowest and Passed only read what has been gathered.
 */
#include "tools/botcheck/Report.h"

#include <algorithm>

namespace Botcheck {

const char* StatusWord(Status status) {
    switch (status) {
    case Status::Answered: return "answered";
    case Status::Ended: return "ended";
    case Status::TimedOut: return "timed out";
    case Status::InvalidMove: return "invalid move";
    case Status::EndedEarly: return "player ended early";
    case Status::ClosedPipes: return "closed its pipes";
    case Status::AnsweredTwice: return "answered twice";
    case Status::AnsweredLast: return "answered the -1 message";
    case Status::BadExit: return "bad exit status";
    case Status::Hung: return "hung";
    case Status::FaultInjected: return "engine fault injected";
    case Status::NotConnected: return "did not connect";
    }
    return "?";
}

void Report::AddAnswer(int turn, double ms) {
    times.Add(turn, ms);
    // Strictly above: with a limit of 200 ms and 50 percent, an answer of 100.0 ms gets no
    // warning.
    if (ms > BudgetMs()) warnings.Add(turn, ms);
}

std::vector<std::pair<int, double>> Report::Slowest(size_t count) const {
    const auto& slowest = times.Slowest();
    return {slowest.begin(),
            slowest.begin() + static_cast<std::ptrdiff_t>(std::min(count, slowest.size()))};
}

bool Report::Passed() const {
    // An injected fault excuses the exit status, which may then be anything, but not a violation.
    return violations.empty() && (faultInjected || playerExitStatus == 0);
}

} // namespace Botcheck
