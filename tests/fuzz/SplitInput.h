#pragma once
// Fuzz input taken as an argument vector: the items are the runs between NUL bytes.

#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

inline std::vector<std::string> SplitAtNul(std::string_view data) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t end = data.find('\0', start);
        items.emplace_back(data.substr(start, end - start));
        if (end == std::string_view::npos) return items;
        start = end + 1;
    }
}

} // namespace fuzzing
