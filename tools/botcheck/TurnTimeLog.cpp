/*
 * Collects turn times in memory and moves them to a temporary file in batches. Add starts the
 * move, and ForEach visits the file's entries before the held ones, which keeps the order of
 * adding.
 */
#include "tools/botcheck/TurnTimeLog.h"

#include <algorithm>

namespace Botcheck {

TurnTimeLog::TurnTimeLog(const TurnTimeLog& other) {
    other.ForEach([this](int turn, double ms) { Add(turn, ms); });
}

TurnTimeLog& TurnTimeLog::operator=(const TurnTimeLog& other) {
    if (this != &other) {
        // Copied first and then moved in, so a copy that throws leaves this list as it was.
        TurnTimeLog copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void TurnTimeLog::Add(int turn, double ms) {
    held_.push_back({turn, ms});
    // After one failure no further write is tried and held_ simply grows.
    if (held_.size() >= Held && !noFile_ && !WriteHeld()) noFile_ = true;
}

bool TurnTimeLog::WriteHeld() {
    if (!file_) file_.reset(std::tmpfile());
    if (!file_) return false;
    // Writes go after the last whole entry, so a write cut short is written over.
    const long end = static_cast<long>(written_ * sizeof(Entry));
    if (std::fseek(file_.get(), end, SEEK_SET) != 0 ||
        std::fwrite(held_.data(), sizeof(Entry), held_.size(), file_.get()) != held_.size() ||
        std::fflush(file_.get()) != 0)
        return false;
    // Counted and cleared only after the flush succeeded; until then the entries are still in
    // held_.
    written_ += held_.size();
    held_.clear();
    return true;
}

void TurnTimeLog::ForEach(const std::function<void(int turn, double ms)>& visit) const {
    if (written_ > 0 && std::fseek(file_.get(), 0, SEEK_SET) == 0) {
        Entry batch[Held];
        // With 600 entries in the file the reads take 256, 256 and 88.
        size_t left = written_;
        while (left > 0) {
            const size_t got = std::fread(batch, sizeof(Entry), std::min(left, Held), file_.get());
            if (got == 0) break;
            for (size_t i = 0; i < got; ++i) visit(static_cast<int>(batch[i].turn), batch[i].ms);
            left -= got;
        }
    }
    for (const Entry& e : held_) visit(static_cast<int>(e.turn), e.ms);
}

} // namespace Botcheck
