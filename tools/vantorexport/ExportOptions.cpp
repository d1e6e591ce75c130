#include "tools/vantorexport/ExportOptions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace ExportOptions {

namespace {

// "COLSxROWS" (or with "X"): two whole numbers and nothing else.
bool ReadGrid(std::string_view text, int& columns, int& rows) {
    const char* const end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, columns);
    if (first.ec != std::errc{} || first.ptr == end || (*first.ptr != 'x' && *first.ptr != 'X'))
        return false;
    const auto second = std::from_chars(first.ptr + 1, end, rows);
    return second.ec == std::errc{} && second.ptr == end;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool ReadReal(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value);
}

bool ReadWhole(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The position and length of the %d or %0Nd in `out`, or npos; `error` for anything else.
size_t FindField(const std::string& out, size_t& length, std::string& error) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '%') continue;
        size_t j = i + 1;
        if (j < out.size() && out[j] == '0') {
            ++j;
            if (j < out.size() && out[j] >= '1' && out[j] <= '9')
                ++j;
            else
                j = std::string::npos;
        }
        if (j == std::string::npos || j >= out.size() || out[j] != 'd') {
            error = "the output name may hold only %d or %0Nd (N from 1 to 9): " + out;
            return std::string::npos;
        }
        if (found != std::string::npos) {
            error = "the output name holds more than one number field: " + out;
            return std::string::npos;
        }
        found = i;
        length = j - i + 1;
        i = j;
    }
    return found;
}

} // namespace

std::string Usage() {
    return "Usage: vantorexport TRACE OUT [-At SECS | -Frame N] [-From SECS] [-To SECS]\n"
           "                    [-Event K [-Around SECS]] [-Scale F] [-Speed X] [-Fps N]\n"
           "                    [-Sheet COLSxROWS] [-Overlay]\n"
           "Draws a recorded match as the viewer's \"Game\" window shows it, without a display.\n"
           "The kind of output follows OUT's extension:\n"
           "  .png         one frame: the snapshot at -At SECS (the last one at or before that\n"
           "               match time) or -Frame N (counted from 0); the last one by default.\n"
           "               With %d or %05d in OUT: one file per snapshot of -From..-To,\n"
           "               numbered by snapshot. With -Sheet COLSxROWS: a contact sheet of\n"
           "               evenly spaced snapshots of -From..-To, each captioned with its time.\n"
           "  .gif         an animated, looping GIF of -From..-To; each frame stays for its\n"
           "               recorded time divided by -Speed X (default 1).\n"
           "  .mp4 .webm   a video at -Fps N frames a second (default 30) sampling the match at\n"
           "               -Speed X; needs the ffmpeg program (Debian package ffmpeg).\n"
           "-Event K picks the K-th event of the match (from 1, in the order of tracechart\n"
           "-Events): a .png shows its snapshot; other outputs need -Around SECS and cover\n"
           "SECS of match time before and after it.\n"
           "-Scale F (0.25 to 4, default 1) scales every picture: nearest pixel from 1 up, the\n"
           "mean of the covered pixels below 1. -Overlay draws the viewer's status box (time,\n"
           "snapshot, speed, pucks per side, events) and timeline with a tick per event over\n"
           "every frame, of every kind, as the window draws them.\n"
           "The output appears only when it is complete; Ctrl-C stops and leaves nothing half\n"
           "written (exit status 130).\n"
           "Exit status: 0 done, 1 a bad trace or a failed write, 2 a bad command line or no "
           "ffmpeg.\n";
}

bool HasNumberField(const std::string& out, std::string& error) {
    size_t length = 0;
    error.clear();
    return FindField(out, length, error) != std::string::npos;
}

std::string NumberedName(const std::string& out, long number) {
    size_t length = 0;
    std::string error;
    const size_t at = FindField(out, length, error);
    if (at == std::string::npos) return out;
    const int width = length == 4 ? out[at + 2] - '0' : 0;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*ld", width, number);
    return out.substr(0, at) + digits + out.substr(at + length);
}

bool Parse(std::span<char* const> args, Options& options, std::string& error) {
    options = Options{};
    std::string sheet;
    bool fpsGiven = false, speedGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string word = args[i];
        auto value = [&](std::string& text) {
            if (i + 1 >= args.size()) {
                error = word + " needs a value";
                return false;
            }
            text = args[++i];
            return true;
        };
        std::string text;
        double real = 0;
        long whole = 0;
        if (SameWord(word, "-At") || SameWord(word, "-From") || SameWord(word, "-To")) {
            if (!value(text)) return false;
            if (!ReadReal(text, real) || real < 0) {
                error = word + " wants seconds of match time (0 or more), not \"" + text + "\"";
                return false;
            }
            (SameWord(word, "-At")     ? options.at
             : SameWord(word, "-From") ? options.from
                                       : options.to) = real;
        } else if (SameWord(word, "-Event")) {
            if (!value(text)) return false;
            if (!ReadWhole(text, whole) || whole < 1) {
                error = "-Event wants an event number (1 or more), not \"" + text + "\"";
                return false;
            }
            options.event = whole;
        } else if (SameWord(word, "-Around")) {
            if (!value(text)) return false;
            if (!ReadReal(text, real) || real < 0) {
                error = "-Around wants seconds of match time (0 or more), not \"" + text + "\"";
                return false;
            }
            options.around = real;
        } else if (SameWord(word, "-Frame")) {
            if (!value(text)) return false;
            if (!ReadWhole(text, whole) || whole < 0) {
                error = "-Frame wants a snapshot number (0 or more), not \"" + text + "\"";
                return false;
            }
            options.frame = whole;
        } else if (SameWord(word, "-Scale")) {
            if (!value(text)) return false;
            if (!ReadReal(text, real) || real < MinScale || real > MaxScale) {
                error = "-Scale wants a factor from 0.25 to 4, not \"" + text + "\"";
                return false;
            }
            options.scale = real;
        } else if (SameWord(word, "-Speed")) {
            if (!value(text)) return false;
            if (!ReadReal(text, real) || real < 0.01 || real > 1000) {
                error = "-Speed wants a factor from 0.01 to 1000, not \"" + text + "\"";
                return false;
            }
            options.speed = real;
            speedGiven = true;
        } else if (SameWord(word, "-Fps")) {
            if (!value(text)) return false;
            if (!ReadWhole(text, whole) || whole < 1 || whole > 240) {
                error = "-Fps wants frames a second from 1 to 240, not \"" + text + "\"";
                return false;
            }
            options.fps = static_cast<int>(whole);
            fpsGiven = true;
        } else if (SameWord(word, "-Sheet")) {
            if (!value(text)) return false;
            int columns = 0, rows = 0;
            if (!ReadGrid(text, columns, rows) || columns < 1 || rows < 1 || columns > 32 ||
                rows > 32) {
                error = "-Sheet wants COLSxROWS (1 to 32 each, e.g. 4x3), not \"" + text + "\"";
                return false;
            }
            options.sheetColumns = columns;
            options.sheetRows = rows;
            sheet = text;
        } else if (SameWord(word, "-Overlay")) {
            options.overlay = true;
        } else if (!word.empty() && word[0] == '-' && word.size() > 1) {
            error = "unknown option " + word;
            return false;
        } else if (options.trace.empty()) {
            options.trace = word;
        } else if (options.out.empty()) {
            options.out = word;
        } else {
            error = "one trace and one output only; what is \"" + word + "\"?";
            return false;
        }
    }
    if (options.trace.empty() || options.out.empty()) {
        error = "a trace file and an output file are needed";
        return false;
    }
    options.extension = LowerExtension(options.out);
    const bool numbered = HasNumberField(options.out, error);
    if (!error.empty()) return false;
    if (options.extension == ".png") {
        options.kind = !sheet.empty() ? Kind::Sheet : numbered ? Kind::PngSequence : Kind::Png;
    } else if (options.extension == ".gif") {
        options.kind = Kind::Gif;
    } else if (options.extension == ".mp4" || options.extension == ".webm") {
        options.kind = Kind::Video;
    } else {
        error = "unknown kind of output \"" + options.extension + "\" in " + options.out +
                "; use .png, .gif, .mp4 or .webm";
        return false;
    }
    // Options that do not apply to the kind are refused rather than ignored.
    const bool single = options.kind == Kind::Png;
    if ((options.at || options.frame) && !single) {
        error = "-At and -Frame choose a single PNG frame; use -From and -To for a range";
        return false;
    }
    if (options.at && options.frame) {
        error = "give -At or -Frame, not both";
        return false;
    }
    if ((options.from || options.to) && single) {
        error = "-From and -To choose a range; a single PNG takes -At or -Frame";
        return false;
    }
    if (!sheet.empty() && numbered) {
        error = "-Sheet makes one picture; the output name must not hold a number field";
        return false;
    }
    if (!sheet.empty() && options.extension != ".png") {
        error = "-Sheet writes a PNG; the output must end in .png";
        return false;
    }
    if (speedGiven && options.kind != Kind::Gif && options.kind != Kind::Video) {
        error = "-Speed applies to .gif and videos only";
        return false;
    }
    if (fpsGiven && options.kind != Kind::Video) {
        error = "-Fps applies to .mp4 and .webm only";
        return false;
    }
    if (options.around && !options.event) {
        error = "-Around is the time around an event; give -Event K with it";
        return false;
    }
    if (options.event && (options.at || options.frame || options.from || options.to)) {
        error = "-Event chooses the snapshot or the range itself; leave out -At, -Frame, -From "
                "and -To";
        return false;
    }
    if (options.event && single && options.around) {
        error = "-Around makes a range; a single PNG shows the event's snapshot";
        return false;
    }
    if (options.event && !single && !options.around) {
        error = "-Event with a range of pictures needs -Around SECS";
        return false;
    }
    if (options.from && options.to && *options.from > *options.to) {
        error = "-From is after -To";
        return false;
    }
    if (numbered && options.extension != ".png") {
        error = "a number field in the output name is for PNG sequences only";
        return false;
    }
    return true;
}

} // namespace ExportOptions
