#pragma once
// Violations that come back turn after turn (the same rule broken by every move) are
// listed once: the first one's text, then the turns it came back on and how often.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Botcheck {

class RepeatedViolations {
  public:
    // Adds a violation of turn `turn` to `lines`. The first of its `key` is a line of its
    // own; a later one of the same key adds its turn to that line instead.
    void Add(std::vector<std::string>& lines, const std::string& key, int turn,
             const std::string& text);

  private:
    struct Entry {
        size_t line = 0;                        // its place in the lines
        std::string text;                       // the first one's text
        int first = 0;                          // the first one's turn
        int count = 0;                          // how many there were
        std::vector<std::pair<int, int>> turns; // the later turns, as ranges from..to
    };
    static std::string LineOf(const Entry& entry);

    std::map<std::string, Entry> entries_;
};

} // namespace Botcheck
