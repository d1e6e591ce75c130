#pragma once
// A list of turns with their times that may grow with the match (the turns above the budget
// of a slow player) in a bounded amount of memory: the first entries are held, and every
// further batch goes to an anonymous temporary file that vanishes with the list. When no
// such file can be made the entries stay in memory, so that none is lost.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace Botcheck {

class TurnTimeLog {
  public:
    // Entries held before a batch goes to the file.
    static constexpr size_t Held = 256;

    TurnTimeLog() = default;
    // A copy has a file of its own.
    TurnTimeLog(const TurnTimeLog& other);
    TurnTimeLog& operator=(const TurnTimeLog& other);
    TurnTimeLog(TurnTimeLog&&) noexcept = default;
    TurnTimeLog& operator=(TurnTimeLog&&) noexcept = default;

    void Add(int turn, double ms);
    size_t size() const { return written_ + held_.size(); }
    bool empty() const { return size() == 0; }
    // Calls visit(turn, ms) for every entry, in the order they were added.
    void ForEach(const std::function<void(int turn, double ms)>& visit) const;

  private:
    struct Entry {
        int64_t turn; // as wide as the time, so that no padding goes to the file
        double ms;
    };
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // Moves the held entries to the file; FALSE when they stay held.
    bool WriteHeld();

    std::vector<Entry> held_;
    std::unique_ptr<std::FILE, CloseFile> file_;
    size_t written_ = 0;  // entries in the file
    bool noFile_ = false; // the file could not be made or written: everything stays held
};

} // namespace Botcheck
