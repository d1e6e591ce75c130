/*
 * Turns the text of the viewer's arguments into floats, or into a one-line problem text. Both
 * parsers go through one strict number reader and then apply their own range, and they write their
 * result only on success. The check against the end of the match is separate because it needs the
 * number and time of the last snapshot.
 */
#include "viewer/ReplayOptions.h"

#include "viewer/TransportClock.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace ReplayOptions {

namespace {

// A whole token of decimal digits with an optional sign, point and exponent; no words
// ("inf", "nan"), no hexadecimal, nothing after the number.
bool ToNumber(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes no leading plus, so it is skipped here; a second sign is refused, or
    // "+-5" would read as -5.
    if (*first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    // from_chars would accept "inf" and "nan"; asking for a digit or a point after the sign keeps
    // them out.
    const char* body = first != last && *first == '-' ? first + 1 : first;
    if (body == last || !((*body >= '0' && *body <= '9') || *body == '.')) return false;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Comparing end with last refuses trailing text such as "5s".
    return error == std::errc() && end == last && std::isfinite(value);
}

std::string Quoted(std::string_view name, std::string_view text) {
    return std::string(name) + " \"" + std::string(text) + "\": ";
}

} // namespace

bool ParseStart(std::string_view text, float& startMs, std::string& problem) {
    double seconds = 0.0;
    if (!ToNumber(text, seconds)) {
        problem = Quoted("-Start", text) + "not a number of seconds";
        return false;
    }
    if (seconds < 0.0) {
        problem = Quoted("-Start", text) + "a start before the match (0 or more seconds)";
        return false;
    }
    // Beyond what a float holds the start is past every snapshot anyway.
    const double ms = seconds * 1000.0;
    // Converting a double outside float's range is undefined, so 1e40 seconds becomes 3.0e38 ms
    // instead.
    startMs = ms < 3.0e38 ? static_cast<float>(ms) : 3.0e38f;
    return true;
}

bool PastTheEnd(std::string_view text, float startMs, std::size_t lastNumber, float lastMs,
                std::string& problem) {
    if (!(startMs > lastMs)) return false;
    char length[80];
    std::snprintf(length, sizeof length, "(last snapshot %zu at %.2f s)", lastNumber,
                  static_cast<double>(lastMs) / 1000.0);
    problem = "-Start " + std::string(text) + ": past the end of the match " + length;
    return true;
}

bool ParseSpeed(std::string_view text, float& speed, std::string& problem) {
    double value = 0.0;
    if (!ToNumber(text, value)) {
        problem = Quoted("-Speed", text) + "not a number";
        return false;
    }
    if (value < TransportClock::MinSpeed || value > TransportClock::MaxSpeed) {
        problem = Quoted("-Speed", text) + "not a speed from 0.125 to 16";
        return false;
    }
    speed = static_cast<float>(value);
    return true;
}

} // namespace ReplayOptions
