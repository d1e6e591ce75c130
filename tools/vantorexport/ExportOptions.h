#pragma once
// The command line of vantorexport: the trace, the output and its options, checked
// together (which kind of output, which options apply to it, the ranges of the numbers).

#include <optional>
#include <span>
#include <string>

namespace ExportOptions {

enum class Kind { Png, PngSequence, Sheet, Gif, Video };

struct Options {
    std::string trace;
    std::string out;
    Kind kind = Kind::Png;
    std::string extension;        // ".png", ".gif", ".mp4" or ".webm" (lower case)
    std::optional<double> at;     // -At seconds
    std::optional<long> frame;    // -Frame number, counted from 1
    std::optional<double> from;   // -From seconds
    std::optional<double> to;     // -To seconds
    std::optional<long> event;    // -Event number, counted from 1
    std::optional<double> around; // -Around seconds
    double scale = 1.0;
    double speed = 1.0;
    int fps = 30;
    int sheetColumns = 0;
    int sheetRows = 0;
    bool overlay = false; // -Overlay: the viewer's status box and timeline over every frame
    std::string debug;    // -Debug: a player's drawing records; empty for none
    std::string layer;    // -Layer: the one layer of them drawn; empty for all
};

inline constexpr double MinScale = 0.25;
inline constexpr double MaxScale = 4.0;

// One option of the command line: its keyword and qualifiers as the template parser reads
// them, the value's name in the usage text ("" for a switch or a positional item) and what
// it does. The one table of them makes both the template and the usage text.
struct OptionSpec {
    const char* keyword;    // "-At"
    const char* qualifiers; // "/K" a keyword with a value, "/S" a switch, "" positional
    const char* value;      // "SECS"
    const char* help;
};
std::span<const OptionSpec> Table();

// The template built from the table ("-Trace,-Out,-At/K,...").
std::string Template();

// The usage text that --help prints.
std::string Usage();

// Reads the arguments after the program name through the keyword-template parser (a value
// follows its keyword after a blank or "=", keywords in any case). False with a one-line
// message in `error` for anything it cannot use.
bool Parse(std::span<char* const> args, Options& options, std::string& error);

// For a PNG sequence: OUT with its one %d or %0Nd replaced by the number. Empty when OUT
// holds no such conversion; `error` is set when it holds a bad or second one.
bool HasNumberField(const std::string& out, std::string& error);
std::string NumberedName(const std::string& out, long number);

} // namespace ExportOptions
