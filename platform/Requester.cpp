#include "platform/Requester.h"

#include "platform/Display.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <strings.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex requesterLock;

struct Script {
    bool read = false;
    bool set = false;
    std::string labels; // The variable's value.
    size_t cursor = 0;
};
Script script;

void ReadScript() {
    const char* value = std::getenv("VANTOR_ANSWERS");
    script.read = true;
    script.set = value != nullptr;
    script.labels = value != nullptr ? value : "";
    script.cursor = 0;
}

// The next label of VANTOR_ANSWERS ("" once the list is used up), or nothing when the
// variable is unset.
std::optional<std::string> NextScriptedAnswer() {
    if (!script.read) ReadScript();
    if (!script.set) return std::nullopt;
    if (script.cursor > script.labels.size()) return std::string();
    const size_t comma = script.labels.find(',', script.cursor);
    const size_t end = comma == std::string::npos ? script.labels.size() : comma;
    std::string label = script.labels.substr(script.cursor, end - script.cursor);
    // An empty variable holds no labels at all; after the last label the list is used up.
    script.cursor =
        comma == std::string::npos || script.labels.empty() ? script.labels.size() + 1 : comma + 1;
    return label;
}

std::string JoinButtons(std::span<const std::string> buttons) {
    std::string joined;
    for (const std::string& b : buttons) joined += (joined.empty() ? "" : "|") + b;
    return joined;
}

// The text on one line: line breaks and other control characters become blanks.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    return line;
}

void WriteLine(std::string_view title, std::string_view text, std::span<const std::string> buttons,
               size_t chosen) {
    std::fprintf(stderr, "[%s] %s [%s] -> %s\n", OneLine(title).c_str(), OneLine(text).c_str(),
                 JoinButtons(buttons).c_str(), buttons[chosen].c_str());
    std::fflush(stderr);
}

size_t MatchLabel(std::span<const std::string> buttons, std::string_view label) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].size() == label.size() &&
            strncasecmp(buttons[i].c_str(), label.data(), label.size()) == 0)
            return i;
    }
    return buttons.size();
}

// Reads one typed line, however many reads of the terminal it takes, into `answer`. False
// at the end of input before any character.
bool ReadTypedLine(std::string& answer) {
    char piece[256];
    while (std::fgets(piece, sizeof piece, stdin) != nullptr) {
        answer += piece;
        if (answer.back() == '\n') return true;
    }
    return !answer.empty();
}

// Asks on the terminal until a button is named by number or label; the end of input
// chooses the rightmost.
size_t AskTerminal(std::string_view title, std::string_view text,
                   std::span<const std::string> buttons) {
    std::fprintf(stderr, "\n== %s ==\n%s\n", std::string(title).c_str(), std::string(text).c_str());
    for (;;) {
        for (size_t i = 0; i < buttons.size(); ++i)
            std::fprintf(stderr, "  %zu) %s", i + 1, buttons[i].c_str());
        std::fprintf(stderr, "\nChoose 1-%zu: ", buttons.size());
        std::fflush(stderr);
        std::string answer;
        if (!ReadTypedLine(answer)) {
            std::fprintf(stderr, "\n");
            return buttons.size() - 1;
        }
        while (!answer.empty() &&
               (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' '))
            answer.pop_back();
        while (!answer.empty() && answer.front() == ' ') answer.erase(0, 1);
        char* end = nullptr;
        const long number = std::strtol(answer.c_str(), &end, 10);
        if (!answer.empty() && *end == '\0' && number >= 1 &&
            static_cast<size_t>(number) <= buttons.size())
            return static_cast<size_t>(number - 1);
        const size_t byLabel = MatchLabel(buttons, answer);
        if (byLabel < buttons.size()) return byLabel;
    }
}

} // namespace

size_t ShowRequester(std::string_view title, std::string_view text,
                     std::span<const std::string> buttons) {
    if (buttons.empty()) return 0;
    std::lock_guard guard(requesterLock);
    const size_t rightmost = buttons.size() - 1;

    if (std::optional<std::string> answer = NextScriptedAnswer()) {
        size_t chosen = MatchLabel(buttons, *answer);
        if (chosen > rightmost) chosen = rightmost;
        WriteLine(title, text, buttons, chosen);
        return chosen;
    }
    // Windows show their latest drawing while the box waits for the user.
    RefreshWindows();
    if (std::optional<size_t> chosen = ShowDisplayMessageBox(title, text, buttons)) return *chosen;
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) return AskTerminal(title, text, buttons);
    WriteLine(title, text, buttons, rightmost);
    return rightmost;
}

void ResetScriptedAnswers() {
    std::lock_guard guard(requesterLock);
    ReadScript();
}

} // namespace platform
