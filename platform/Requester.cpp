#include "platform/Requester.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <strings.h>

namespace platform {

namespace {

// The next label of VANTOR_ANSWERS, or nothing when the variable is unset.
std::optional<std::string> NextScriptedAnswer() {
    static const char* cursor = std::getenv("VANTOR_ANSWERS");
    if (cursor == nullptr) return std::nullopt;
    std::string label;
    while (*cursor != '\0' && *cursor != ',') label += *cursor++;
    if (*cursor == ',') ++cursor;
    return label;
}

std::string JoinButtons(std::span<const std::string> buttons) {
    std::string joined;
    for (const std::string& b : buttons) joined += (joined.empty() ? "" : "|") + b;
    return joined;
}

} // namespace

size_t ShowRequester(std::string_view title, std::string_view text,
                     std::span<const std::string> buttons) {
    const size_t rightmost = buttons.empty() ? 0 : buttons.size() - 1;
    size_t chosen = rightmost;
    if (std::optional<std::string> answer = NextScriptedAnswer()) {
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (strcasecmp(buttons[i].c_str(), answer->c_str()) == 0) chosen = i;
        }
    }
    const std::string label = buttons.empty() ? "" : buttons[chosen];
    std::fprintf(stderr, "[%.*s] %.*s [%s] -> %s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data(), JoinButtons(buttons).c_str(),
                 label.c_str());
    return chosen;
}

} // namespace platform
