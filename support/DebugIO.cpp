/*
 * Prepares the text and button labels for the platform's requester and renumbers its answer.
 */
#include "support/DebugIO.h"

#include "platform/Requester.h"

#include <string>
#include <vector>

namespace DebugIO {

namespace {
constexpr size_t MaxText = 132;
} // namespace

int32_t DebugIOMsg(std::string_view title, std::string_view text, std::string_view buttons) {
    std::string shown(text.substr(0, MaxText));
    for (char& c : shown) {
        if (c == '%') c = '#';
    }
    std::vector<std::string> labels;
    size_t start = 0;
    for (;;) {
        const size_t bar = buttons.find('|', start);
        // For the last label bar is npos, and the huge count makes substr take the rest.
        labels.emplace_back(buttons.substr(start, bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    const size_t chosen = platform::ShowRequester(title, shown, labels);
    // For "Cont|Halt|Off" the indexes 0, 1, 2 become 1, 2, 0.
    return chosen + 1 >= labels.size() ? 0 : static_cast<int32_t>(chosen + 1);
}

} // namespace DebugIO
