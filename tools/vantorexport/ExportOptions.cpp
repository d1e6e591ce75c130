/*
 * Turns the command line of vantorexport into a checked set of options, or into one message that
 * says what is wrong. A single table of options drives the parser's template, the usage text and
 * the lookup of parsed entries, so these three stay in step. Parse joins the arguments into one
 * line for the template parser, converts each value and checks its range, derives the kind of
 * output from the file extension, and last refuses combinations that do not fit that kind.
 * NumberedName later fills the number field that Parse has accepted in an output name.
 */
#include "tools/vantorexport/ExportOptions.h"

#include "platform/TemplateParser.h"
#include "support/ArgsSupport.h"
#include "support/DynStr0.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>

namespace ExportOptions {

namespace {

// "COLSxROWS" (or with "X"): two whole numbers and nothing else.
bool ReadGrid(std::string_view text, int& columns, int& rows) {
    // "4x3" reads 4, stops at the x and reads 3 up to the end. The end is tested before the
    // separator is looked at, so a bare "4" is refused without reading past the text. from_chars
    // skips no blanks and takes no plus sign; negative numbers do pass here, and Parse refuses
    // them by range.
    const char* const end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, columns);
    if (first.ec != std::errc{} || first.ptr == end || (*first.ptr != 'x' && *first.ptr != 'X'))
        return false;
    const auto second = std::from_chars(first.ptr + 1, end, rows);
    return second.ec == std::errc{} && second.ptr == end;
}

bool ReadReal(const std::string& text, double& value) {
    // On an empty text strtod stops at once on the terminating null, which the test below would
    // take for a complete number 0.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "12s" fails. The finite test turns away "inf" and "nan",
    // which strtod reads, and also a value such as 1e999 that overflows to infinity.
    return *end == '\0' && std::isfinite(value);
}

bool ReadWhole(const std::string& text, long& value) {
    // As in ReadReal, an empty text would otherwise pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "out.d/clip" has no extension while
    // "out.d/Clip.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The position and length of the %d or %0Nd in `out`, or npos; `error` for anything else.
size_t FindField(const std::string& out, size_t& length, std::string& error) {
    // With "f%05d.png" the percent sign is at 1, the zero at 2, the width digit at 3 and the d at
    // 4, so the result is 1 with length 4; a plain %d has length 2. A name without a percent sign
    // also returns npos but leaves the error alone, and that is how callers tell it from a bad
    // name. "%%" and "%5d" count as bad.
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
        // The scan goes on after the first field so that a second one, or a stray percent sign
        // further on, is still refused.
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

// The positional items come first, so that the words without a keyword fill them.
constexpr OptionSpec Options_[] = {
    {"-Trace", "", "TRACE", "the recorded match"},
    {"-Out", "", "OUT", "the output; its extension chooses the kind (below)"},
    {"-At", "/K", "SECS", "a .png of the last snapshot at or before this match time"},
    {"-Frame", "/K", "N", "a .png of snapshot N (from 1); the last one by default"},
    {"-From", "/K", "SECS", "the first match time of a range (default: the start)"},
    {"-To", "/K", "SECS", "the last match time of a range (default: the end)"},
    {"-Event", "/K", "K", "the K-th event (from 1, as tracechart -Events lists them)"},
    {"-Around", "/K", "SECS", "with -Event: SECS of match time before and after it"},
    {"-Scale", "/K", "F", "scales every picture, 0.25 to 4 (default 1)"},
    {"-Speed", "/K", "X", "the pace of a .gif or video, 0.01 to 1000 (default 1)"},
    {"-Fps", "/K", "N", "a video's frames a second, 1 to 240 (default 30)"},
    {"-Sheet", "/K", "COLSxROWS", "a .png contact sheet of evenly spaced snapshots"},
    {"-Overlay", "/S", "", "the viewer's status box and timeline over every frame"},
    {"-Debug", "/K", "FILE", "a player's drawing records, drawn over their snapshots"},
    {"-Layer", "/K", "NAME", "with -Debug: only the drawings of layer NAME"},
};

// The table's order is also the order of the parsed entries, and its first two items must stay the
// positional ones.
std::span<const OptionSpec> Table() {
    return Options_;
}

std::string Template() {
    // Gives "-Trace,-Out,-At/K,-Frame/K" and so on, in table order; the lookup in Entries relies
    // on that order.
    std::string templ;
    for (const OptionSpec& o : Options_) {
        if (!templ.empty()) templ += ",";
        templ += std::string(o.keyword) + o.qualifiers;
    }
    return templ;
}

std::string Usage() {
    std::string text = "Usage: vantorexport TRACE OUT [options]\n"
                       "Draws a recorded match as the viewer's \"Game\" window shows it, without "
                       "a display.\n"
                       "Options (a value after a blank or \"=\", as -At 12.5 or -At=12.5; names "
                       "in any case):\n";
    for (const OptionSpec& o : Options_) {
        // Items without a qualifier are the positional ones, which the first usage line already
        // shows.
        if (*o.qualifiers == '\0') continue;
        std::string left = std::string("  ") + o.keyword;
        if (*o.value != '\0') left += std::string(" ") + o.value;
        // The help starts at column 22, or two blanks after a longer entry: "  -At SECS" has 10
        // characters and gets 12 blanks.
        left.resize(std::max<size_t>(left.size() + 2, 22), ' ');
        text += left + o.help + "\n";
    }
    return text +
           "The kind of output follows OUT's extension:\n"
           "  .png         one frame: -At SECS or -Frame N, the last snapshot by default.\n"
           "               With %d or %05d in OUT: one file per snapshot of -From..-To,\n"
           "               numbered by snapshot (its folder is made when missing). With\n"
           "               -Sheet COLSxROWS: a contact sheet of evenly spaced snapshots of\n"
           "               -From..-To, each captioned with its time and number.\n"
           "  .gif         an animated, looping GIF of -From..-To; each frame stays for its\n"
           "               recorded time divided by -Speed X.\n"
           "  .mp4 .webm   a video at -Fps N frames a second sampling the match at -Speed X;\n"
           "               needs the ffmpeg program (Debian package ffmpeg).\n"
           "Snapshot numbers count from 1, as the viewer's status box and tracechart -Events\n"
           "show them (-Frame, file names, captions). -At or -Frame past the match's last\n"
           "snapshot is refused. -Event K: a .png shows the event's snapshot; other outputs\n"
           "need -Around SECS. -Scale: nearest pixel from 1 up, the mean of the covered pixels\n"
           "below 1. -Overlay draws the viewer's status box (time, snapshot, speed, pucks per\n"
           "side, events) and timeline with a tick per event over every frame, as the window\n"
           "draws them. -Debug FILE draws a player's drawing records (docs/BOT_DRAWINGS.md;\n"
           "a record's first field is the number of its snapshot from 1) over the pieces,\n"
           "every layer or only -Layer NAME; with -Overlay the status box adds the\n"
           "snapshot's log line. Lines of FILE that do not read are warnings; a FILE that\n"
           "cannot be read or a layer it does not hold is refused.\n"
           "The output appears only when it is complete; Ctrl-C, SIGTERM and SIGHUP stop it\n"
           "and leave nothing half written (exit status 130, 143, 129), and a later export\n"
           "removes what a killed run left in the folder.\n"
           "Exit status: 0 done, 1 a bad trace or a failed write, 2 a bad command line, a\n"
           "snapshot past the end, a -Debug FILE that cannot be read or no ffmpeg.\n";
}

bool HasNumberField(const std::string& out, std::string& error) {
    size_t length = 0;
    // Clearing the error first lets the caller read three outcomes: true for one good field, false
    // with an empty error for no field, and false with a message for a malformed name.
    error.clear();
    return FindField(out, length, error) != std::string::npos;
}

std::string NumberedName(const std::string& out, long number) {
    size_t length = 0;
    std::string error;
    const size_t at = FindField(out, length, error);
    // A name without a usable field comes back unchanged, so every number would then give the same
    // name; callers check with HasNumberField first if they need distinct files.
    if (at == std::string::npos) return out;
    // Length 4 means %0Nd, whose digit N is two characters after the percent sign; %d gets width
    // 0, which pads nothing. With "f%05d.png" the number 57 gives "f00057.png". The width is a
    // minimum, so a number with more digits is written in full.
    const int width = length == 4 ? out[at + 2] - '0' : 0;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*ld", width, number);
    return out.substr(0, at) + digits + out.substr(at + length);
}

namespace {

// The line the template parser reads: every argument as one item, quoted where it must
// be, so that each arrives as given.
std::string Line(std::span<char* const> args) {
    std::string line;
    for (const char* a : args) {
        if (!line.empty()) line += ' ';
        // Without the quoting, an argument that holds a blank, such as a path, would reach the
        // parser as several items.
        line += platform::QuoteItem(a);
    }
    return line;
}

// The entries of the table's items after a parse; released on every way out.
class Entries {
  public:
    // The array of entries is made from the template, and the destructor hands the same template
    // back to release it. The string therefore has to outlive the array and is disposed of last.
    Entries() {
        DynStr0::dStrInC(Template(), templ_);
        ArgsSupport::AllocParamsArray(templ_, params_);
    }
    ~Entries() {
        ArgsSupport::DisposeParamsArray(templ_, params_);
        DynStr0::dStrDispose(templ_);
    }
    // The destructor releases both members, so a copy would release them a second time.
    Entries(const Entries&) = delete;
    Entries& operator=(const Entries&) = delete;

    bool Read(const std::string& text, std::string& why) {
        DynStr line;
        DynStr0::dStrInC(text, line);
        // The result is kept in a variable so that the line is released after a failed parse as
        // well as a good one.
        const bool read = ArgsSupport::GetParams(line, templ_, params_, why);
        DynStr0::dStrDispose(line);
        return read;
    }
    // The entry of the table item `keyword`.
    const ArgsSupport::ParamEntry& operator[](std::string_view keyword) const {
        // The position in the table is the position in the array, because Template lists the items
        // in table order. The loop stops at the last item without comparing it, so a keyword that
        // is not in the table would yield the entry of -Layer; keywords here must be spelt exactly
        // as in the table.
        size_t i = 0;
        while (i + 1 < std::size(Options_) && keyword != Options_[i].keyword) ++i;
        return params_[i];
    }

  private:
    DynStr templ_;
    ArgsSupport::ParamsArray params_ = nullptr;
};

// The table item a word names as a keyword ("-at" or "-At=1"), or null.
const OptionSpec* KeywordOf(std::string_view word) {
    // Cuts off "=value"; without an equals sign find gives npos and the whole word stays. The
    // comparison ignores case but wants the full name, so "-AT=1" finds -At and "-A" finds
    // nothing.
    word = word.substr(0, word.find('='));
    for (const OptionSpec& o : Options_) {
        const std::string_view name = o.keyword;
        if (name.size() != word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(word[i]));
        if (same) return &o;
    }
    return nullptr;
}

// The first word that looks like an option but names none (values after their keyword
// do not count), or "".
std::string UnknownOption(std::span<char* const> args) {
    // Stepping over values matters because they may start with a dash themselves: in "-At -5 -Foo"
    // the -5 is skipped and -Foo is reported. A switch such as -Overlay takes no value, so the
    // word after it is examined.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        if (const OptionSpec* o = KeywordOf(word)) {
            // A keyword's value is the next word unless it came after "=".
            if (std::string_view(o->qualifiers) == "/K" && word.find('=') == std::string::npos) ++i;
            continue;
        }
        if (word.size() > 1 && word[0] == '-') return std::string(word);
    }
    return "";
}

} // namespace

bool Parse(std::span<char* const> args, Options& options, std::string& error) {
    // Starts from the defaults, so nothing of an earlier call remains. After a failure the options
    // may be partly filled and only the error counts.
    options = Options{};
    // A lone "?" would be the parser's own help request; the program answers it first.
    if (args.size() == 1 &&
        (std::string_view(args[0]) == "?" || std::string_view(args[0]) == "--help")) {
        error = "a trace file and an output file are needed";
        return false;
    }
    Entries entries;
    std::string why;
    if (!entries.Read(Line(args), why)) {
        // A word too many is most often an option misspelt: name it rather than the
        // word the parser met last.
        const std::string unknown = UnknownOption(args);
        // The test for a leading "unexpected argument" depends on the parser's own wording; if
        // that changes, the parser's message is passed on instead of the misspelt option.
        error = why.rfind("unexpected argument", 0) == 0 && !unknown.empty()
                    ? "unknown option \"" + unknown + "\""
                    : why;
        return false;
    }
    auto text = [&](std::string_view keyword) {
        return std::string(entries[keyword].StrParam.view());
    };
    for (std::string_view positional : {"-Trace", "-Out"}) {
        const std::string word = entries[positional].given ? text(positional) : "";
        // Words that look like options but name none are refused rather than taken as files.
        if (word.size() > 1 && word[0] == '-') {
            error = "unknown option \"" + word + "\"";
            return false;
        }
    }
    options.trace = entries["-Trace"].given ? text("-Trace") : "";
    options.out = entries["-Out"].given ? text("-Out") : "";
    std::string sheet;
    // The checks by kind further down ask whether these two were typed, even with a value equal to
    // the default, which the stored numbers cannot tell. The text in "sheet" does the same for
    // -Sheet, since it is set only after a valid grid.
    const bool fpsGiven = entries["-Fps"].given, speedGiven = entries["-Speed"].given;
    double real = 0;
    long whole = 0;
    for (const char* keyword : {"-At", "-From", "-To"}) {
        if (!entries[keyword].given) continue;
        const std::string value = text(keyword);
        // The conversion comes first, so the comparison sees a value only when the text was a
        // number. A time of 0 is valid and still counts as given in the later checks.
        if (!ReadReal(value, real) || real < 0) {
            error = std::string(keyword) + " wants seconds of match time (0 or more), not \"" +
                    value + "\"";
            return false;
        }
        (keyword == std::string_view("-At")     ? options.at
         : keyword == std::string_view("-From") ? options.from
                                                : options.to) = real;
    }
    if (entries["-Event"].given) {
        const std::string value = text("-Event");
        if (!ReadWhole(value, whole) || whole < 1) {
            error = "-Event wants an event number (1 or more), not \"" + value + "\"";
            return false;
        }
        options.event = whole;
    }
    if (entries["-Around"].given) {
        const std::string value = text("-Around");
        if (!ReadReal(value, real) || real < 0) {
            error = "-Around wants seconds of match time (0 or more), not \"" + value + "\"";
            return false;
        }
        options.around = real;
    }
    if (entries["-Frame"].given) {
        const std::string value = text("-Frame");
        if (!ReadWhole(value, whole) || whole < 1) {
            error = "-Frame wants a snapshot number (1 or more), not \"" + value + "\"";
            return false;
        }
        options.frame = whole;
    }
    if (entries["-Scale"].given) {
        const std::string value = text("-Scale");
        // The limits come from constants, but the message and the option table spell them out as
        // 0.25 and 4, so a change has to reach all three places.
        if (!ReadReal(value, real) || real < MinScale || real > MaxScale) {
            error = "-Scale wants a factor from 0.25 to 4, not \"" + value + "\"";
            return false;
        }
        options.scale = real;
    }
    if (speedGiven) {
        const std::string value = text("-Speed");
        if (!ReadReal(value, real) || real < 0.01 || real > 1000) {
            error = "-Speed wants a factor from 0.01 to 1000, not \"" + value + "\"";
            return false;
        }
        options.speed = real;
    }
    if (fpsGiven) {
        const std::string value = text("-Fps");
        // The range is tested on the long, which makes the narrowing to int below lossless.
        if (!ReadWhole(value, whole) || whole < 1 || whole > 240) {
            error = "-Fps wants frames a second from 1 to 240, not \"" + value + "\"";
            return false;
        }
        options.fps = static_cast<int>(whole);
    }
    if (entries["-Sheet"].given) {
        const std::string value = text("-Sheet");
        int columns = 0, rows = 0;
        // Each side is limited to 32, so a sheet holds at most 1024 pictures. This is also where a
        // negative or zero count that ReadGrid let through is refused.
        if (!ReadGrid(value, columns, rows) || columns < 1 || rows < 1 || columns > 32 ||
            rows > 32) {
            error = "-Sheet wants COLSxROWS (1 to 32 each, e.g. 4x3), not \"" + value + "\"";
            return false;
        }
        options.sheetColumns = columns;
        options.sheetRows = rows;
        sheet = value;
    }
    options.overlay = entries["-Overlay"].given;
    if (entries["-Debug"].given) options.debug = text("-Debug");
    if (entries["-Layer"].given) options.layer = text("-Layer");
    // From here on an empty name means that the option was not given, so one that was given but
    // left empty has to be refused now; otherwise it would be ignored silently.
    if (entries["-Debug"].given && options.debug.empty()) {
        error = "-Debug wants a file of drawing records";
        return false;
    }
    if (entries["-Layer"].given && options.layer.empty()) {
        error = "-Layer wants a layer name";
        return false;
    }
    if (!options.layer.empty() && options.debug.empty()) {
        error = "-Layer picks a layer of the drawings; give -Debug FILE with it";
        return false;
    }
    if (options.trace.empty() || options.out.empty()) {
        error = "a trace file and an output file are needed";
        return false;
    }
    options.extension = LowerExtension(options.out);
    // This call also empties the error, so the next line sees only a fault in the output name.
    // When Parse succeeds, the error is therefore empty.
    const bool numbered = HasNumberField(options.out, error);
    if (!error.empty()) return false;
    if (options.extension == ".png") {
        // The sheet goes before the number field: "-Sheet 4x3" with "f%d.png" becomes a sheet here
        // and is refused below for its number field, rather than being taken for a sequence.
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
    // "Single" is false for a sheet and for a numbered sequence although both write .png files, so
    // these follow the rules for ranges.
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
    // The grid has no say in the kind when the extension is .gif or a video's, so without this
    // check -Sheet would be dropped there without a word.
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
    // Together with the next two checks this leaves two uses of -Event: alone for a single PNG, or
    // with -Around for the kinds that cover a range. A contact sheet belongs to the second group.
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
    // Equal times pass, so a range may be a single moment; a range with one end open has nothing
    // to compare.
    if (options.from && options.to && *options.from > *options.to) {
        error = "-From is after -To";
        return false;
    }
    // The kind was chosen by extension alone for "clip%d.gif", so its number field is caught only
    // here.
    if (numbered && options.extension != ".png") {
        error = "a number field in the output name is for PNG sequences only";
        return false;
    }
    return true;
}

} // namespace ExportOptions
