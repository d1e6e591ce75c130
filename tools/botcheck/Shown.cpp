/*
 * Copies bytes one at a time into printable text and stops soon after the limit is passed.
 */
#include "tools/botcheck/Shown.h"

namespace Botcheck {

std::string Shown(std::string_view bytes) {
    constexpr size_t Longest = 120;
    std::string out;
    for (const char c : bytes) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (static_cast<unsigned char>(c) < 32) {
            // Thanks to the cast, bytes from 128 up are not negative here and pass unchanged.
            out += '?';
        } else {
            out += c;
        }
        if (out.size() > Longest) break;
    }
    return out.size() > Longest ? out.substr(0, Longest) + "..." : out;
}

} // namespace Botcheck
