/*
 * Turns the command line into options and a player command, runs a match or a replay with them,
 * and gives the exit status. One table of rows drives both the parser and the help text: each row
 * holds the words to show and a function that stores the option's value. Parsing stops at the
 * first fault with one message. Main then goes on in a fixed order: check the paths, branch off to
 * a replay, open the outputs, run the engine, save the drawings, print the report and finish the
 * verdict.
 */
#include "tools/botcheck/Cli.h"

#include "platform/PipeService.h"
#include "tools/botcheck/Engine.h"
#include "tools/botcheck/JsonVerdict.h"
#include "tools/botcheck/Preflight.h"
#include "tools/botcheck/Replay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>

namespace Botcheck {

namespace {

constexpr size_t MaxPipeName = 32;

// The whole text must be a decimal number: from_chars stops at the first character it cannot use,
// so "20x" fails on the end check. Blanks in front, a leading "+" and the empty text are refused
// too, and a number too large for an int gives an error code and leaves value as it was. A minus
// sign is accepted, so callers check the range themselves.
bool ToInt(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Splits at the first colon, so the text may hold more of them: "3:a:b" stores "a:b" under 3. The
// text may be empty, but the number must be at least 1. A second entry for the same number
// replaces the first.
bool NumberedText(std::string_view text, std::map<int, std::string>& into) {
    const size_t colon = text.find(':');
    int k = 0;
    if (colon == std::string_view::npos || !ToInt(text.substr(0, colon), k) || k < 1) return false;
    into[k] = std::string(text.substr(colon + 1));
    return true;
}

// The length of a pipe name as the contract counts it: without a "PIPE:" prefix in any case.
size_t PipeNameLength(const std::string& name) {
    // WithoutPrefix yields nothing for a name without the prefix, and then the name itself is
    // counted: "PIPE:cmd" and "cmd" both have length 3.
    return platform::PipeService::WithoutPrefix(name).value_or(name).size();
}

// One line of the usage text: an option, or a paragraph between options.
struct Row {
    const char* name;  // "--trace"; null for a paragraph
    const char* value; // the value's placeholder ("FILE"); null for an option without one
    const char* help;  // the text; an option's continues on lines of its own ("\n")
    // Applies the option (with its value) to the options; FALSE with `error` set.
    std::function<bool(Options&, const std::string&, std::string&)> apply;
};

using Apply = std::function<bool(Options&, const std::string&, std::string&)>;

// The functions from here to Set each build the apply step of a table row. They take a pointer to
// a member of Options, so that the table can be built before there is an Options object to fill.
// An option given twice keeps its last value, since the field is simply assigned again.
Apply Text(std::string Options::*field) {
    return [field](Options& o, const std::string& value, std::string&) {
        o.*field = value;
        return true;
    };
}

// The number is parsed straight into the field and compared with the minimum afterwards, so after
// a refusal the field may hold the refused value. The options are therefore not to be used once
// apply has returned FALSE.
Apply Number(const char* name, int Options::*field, int least) {
    return [=](Options& o, const std::string& value, std::string& error) {
        if (ToInt(value, o.*field) && o.*field >= least) return true;
        error = std::string(name) + " needs a number of at least " + std::to_string(least);
        return false;
    };
}

// The lambda copies the pointers name and form, not their characters, and lives as long as the
// table. Pass string literals here, not the c_str() of a temporary string. Repeated options add up
// in the map, one entry per message number.
Apply Numbered(const char* name, std::map<int, std::string> Options::*field, const char* form) {
    return [=](Options& o, const std::string& value, std::string& error) {
        if (NumberedText(value, o.*field)) return true;
        error = std::string(name) + " wants " + form;
        return false;
    };
}

// For options without a value: the constant is fixed when the table is built, and the value
// string, which the parser leaves empty for such rows, is ignored.
template <typename T>
Apply Set(T Options::*field, T to) {
    return [=](Options& o, const std::string&, std::string&) {
        o.*field = to;
        return true;
    };
}

// Every option and the text between them, in the order --help shows them: the parser and
// the usage text both read this one table.
const std::vector<Row>& Rows() {
    // Built on the first call and kept until the program ends, so the row pointers that Find hands
    // out stay valid. A new option needs only a row here to be both parsed and shown; a row whose
    // value placeholder is not null makes the parser take the next argument as its value.
    static const std::vector<Row> rows = {
        {nullptr, nullptr,
         "usage: botcheck [options] [--] PLAYER [ARGS...]\n"
         "Runs PLAYER as one side of a match against a test engine and checks that it keeps\n"
         "the engine contract. PLAYER gets \"-cp CMD -sp STATE\" appended to its arguments.",
         nullptr},
        {"--trace", "FILE",
         "state messages from the snapshots of FILE (default: a\nbuilt-in synthetic match)",
         Text(&Options::tracePath)},
        {"--turns", "N", "turns before the -1 message (default 20)",
         Number("--turns", &Options::turns, 0)},
        {"--cmd-name", "NAME", "command pipe name given to the player (default cmd)",
         Text(&Options::cmdName)},
        {"--state-name", "NAME",
         "state pipe name given to the player (default state)\n(at most 32 characters, without "
         "a PIPE: prefix)",
         Text(&Options::stateName)},
        {"--prefix", nullptr, "give the names as PIPE:NAME", Set(&Options::prefix, true)},
        {"--no-names", nullptr, "give the player no pipe names at all",
         Set(&Options::giveNames, false)},
        {"--limit-ms", "N", "answer time limit (default 200)",
         Number("--limit-ms", &Options::limitMs, 1)},
        {"--grace-ms", "N", "how long a late answer is still awaited (default 2000)",
         Number("--grace-ms", &Options::graceMs, 1)},
        {"--start-ms", "N", "how long the player may take to open its pipes (default 5000)",
         Number("--start-ms", &Options::startMs, 1)},
        {"--exit-ms", "N", "how long the player may take to end (default 3000)",
         Number("--exit-ms", &Options::exitMs, 1)},
        {"--dump-moves", nullptr, "print every move line received", Set(&Options::dumpMoves, true)},
        {"--budget", "PERCENT",
         "a warning line for every turn that used more than this share\nof the time limit "
         "(default 50)",
         Number("--budget", &Options::budgetPercent, 1)},
        {"--json", "FILE",
         "also write the verdict, every turn's status and the budget\nfigures as one JSON "
         "object (docs/botcheck-verdict.schema.json)",
         Text(&Options::jsonPath)},
        {"--record", "DIR",
         "write every state message sent and the bytes answered, with\nthe time taken, into "
         "DIR: one file per turn and an index",
         Text(&Options::recordDir)},
        {"--debug-out", "FILE",
         "collect the drawing records the player appends to the file\nnamed by "
         "VANTOR_DEBUG_FILE (which botcheck sets) into FILE,\neach under the number of the "
         "snapshot whose message the\nplayer answered (docs/BOT_DRAWINGS.md); problems are "
         "warnings",
         Text(&Options::debugOut)},
        {"--debug-budget", "BYTES",
         "bytes of drawing records a turn may take (default 4096);\nthe turn's further lines "
         "are cut and reported",
         Number("--debug-budget", &Options::debugBudget, 1)},
        {"--display", nullptr,
         "let the player use the display and ask a person; by default\nit runs without a "
         "display and with VANTOR_ANSWERS set, so no\nrequester waits, and one that still "
         "waits is killed as hung",
         Set(&Options::display, true)},
        {nullptr, nullptr, "Replay (no time limits; a person may sit in a debugger):", nullptr},
        {"--replay", "DIR",
         "send the messages recorded in DIR again and show, turn by\nturn, where the new "
         "answers differ from the recorded ones",
         Text(&Options::replayDir)},
        {"--from", "K",
         "judge from turn K on; earlier messages are still sent and\nanswered, so the player "
         "reaches the same state",
         Number("--from", &Options::replayFrom, 1)},
        {"--wrap", "\"CMD ARGS\"",
         "start the player under CMD (\"gdb --args\", \"valgrind\");\nsplit into words like a "
         "shell would, but no shell is run",
         [](Options& o, const std::string& value, std::string& error) {
             // SplitWords clears o.wrap before it fills it, so a second --wrap replaces the first
             // instead of adding words to it.
             return SplitWords(value, o.wrap, error);
         }},
        {nullptr, nullptr,
         "The replay's verdict is SAME when every judged answer is the recorded one and the\n"
         "player ended where and as the record did; otherwise each cause is named (a player\n"
         "that ends where the record went on differs at that turn).\n"
         "Report: the verdict, then the budget (turns answered, median, p99 and maximum answer\n"
         "time by the nearest rank, the five slowest turns, the warnings, the player's start\n"
         "and end time apart), and every failed turn with one cause: timed out (by how much),\n"
         "invalid move (which character broke which rule), player ended early (exit status or\n"
         "signal), closed its pipes, answered twice, hung; with the last lines of the player's\n"
         "error output. A violation that comes back turn after turn is listed once, with its\n"
         "turns and count. The player's standard output is shown apart, each line marked\n"
         "\"  | \", once it has ended.\n"
         "Moves: each number is accepted unpadded (0.00 -0.40) or right-aligned in six\n"
         "characters as \"%6.2f\" writes it (\"  0.00  -0.40\"); a refused line names the\n"
         "character (position from 1) and the rule it breaks.",
         nullptr},
        {"--strict", nullptr, "accept only unpadded numbers separated by single blanks",
         Set(&Options::moveForm, MoveForm::Strict)},
        {"--lenient-moves", nullptr, "accept any number of blanks in front of each number",
         Set(&Options::moveForm, MoveForm::Loose)},
        {"--turn-line", "K:TEXT", "the first line of message K is TEXT (for example 17 5 6)",
         Numbered("--turn-line", &Options::turnLines, "K:TEXT")},
        {"--color-token", "K:TOK", "puck 0 of message K has the colour token TOK",
         Numbered("--color-token", &Options::colorTokens, "K:TOKEN")},
        {"--silent-after", "N", "after N answered turns send nothing more",
         Number("--silent-after", &Options::silentAfter, 0)},
        {"--die-at", "K", "die (close both pipes) in the middle of message K",
         Number("--die-at", &Options::dieAt, 1)},
        {"--reader", "KIND",
         "the player's state reader, strict or lenient, for judging\nthe faults above "
         "(default: either is right)",
         [](Options& o, const std::string& value, std::string& error) {
             // Only these two exact words are taken, and the field is written only after the
             // check, so a refused word leaves the reader as it was.
             if (value == "strict" || value == "lenient") {
                 o.reader = value == "strict" ? Reader::Strict : Reader::Lenient;
                 return true;
             }
             error = "--reader wants strict or lenient";
             return false;
         }},
        {nullptr, nullptr,
         "Faults are never blamed on the player. For each the report says what the player had\n"
         "to do and whether it did: carry on and answer, or stop with the named message on its\n"
         "error output (a strict reader stops with ReadInt? on a turn token that is not a whole\n"
         "number and with color? on a colour token other than 0, 1 or 2; a lenient reader reads\n"
         "a turn token's leading number, stops with color? only on a one-character token\n"
         "other than 0, 1 or 2, and answers otherwise; a silent or dying engine ends the player\n"
         "through its read time-out, PipeIOTimeOut or PipeIO:read timeout). The player's error\n"
         "output is shown after it ends.\n"
         "Every file and folder the options name is checked before the player starts.\n"
         "Exit status: 0 when the player kept the contract, 1 when not, 2 for a bad command line\n"
         "or a file or folder of the options that cannot be used (told before the player starts).",
         nullptr},
    };
    return rows;
}

// Names must match in full: "--turn" does not find "--turns", and "--turns=5" is unknown because
// the value is a separate argument. Paragraph rows have a null name and are skipped, which also
// keeps their empty apply from ever being called.
const Row* Find(const std::string& name) {
    for (const Row& row : Rows()) {
        if (row.name != nullptr && name == row.name) return &row;
    }
    return nullptr;
}

// The player's command on one line, as a comment of the drawings file shows it.
std::string PlayerText(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& word : command) {
        if (!text.empty()) text += ' ';
        // Control characters, line feeds among them, become "?" so that the text stays on one
        // line. The cast matters where char is signed: without it the bytes of a UTF-8 letter
        // would be negative, count as below 32 and be replaced as well.
        for (const char c : word) text += static_cast<unsigned char>(c) < 32 ? '?' : c;
    }
    return text;
}

// The options' column: an option's text starts here, and its further lines too.
constexpr size_t HelpColumn = 24;

} // namespace

// Lays out the table in two columns. Paragraph rows are copied as they stand, with a line feed
// added at the end; option rows are padded and their help text is split at its line feeds.
std::string UsageText() {
    std::string text;
    for (const Row& row : Rows()) {
        if (row.name == nullptr) {
            text += std::string(row.help) + "\n";
            continue;
        }
        std::string left = std::string("  ") + row.name;
        if (row.value != nullptr) left += std::string(" ") + row.value;
        // At least one blank always separates the option from its help. "  --turns N" has 11
        // characters and is padded to 24, while a left part of 24 or more would grow by one blank
        // and push its first help line to the right.
        left.resize(std::max(left.size() + 1, HelpColumn), ' ');
        std::string_view help = row.help;
        // Runs once per help line: the first follows the option, the others follow blanks of the
        // column's width. On the last line find gives npos, substr then takes all that is left,
        // and the break ends the loop.
        for (bool first = true;; first = false) {
            const size_t lf = help.find('\n');
            text += (first ? left : std::string(HelpColumn, ' ')) +
                    std::string(help.substr(0, lf)) + "\n";
            if (lf == std::string_view::npos) break;
            help.remove_prefix(lf + 1);
        }
    }
    return text;
}

// Reads options up to "--" or the first argument without a leading "-"; everything from there on
// is the player's command and is not looked at. Given "--turns 5 -- bot -x", the loop takes 5 as
// the value, steps past "--" and leaves "bot -x". Rules that join several options are checked only
// after the loop, so the order of the options does not matter. When it returns FALSE, options may
// already be partly filled.
bool ParseOptions(const std::vector<std::string>& args, Options& options,
                  std::vector<std::string>& command, std::string& error) {
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        // An empty argument has no first character to test, so it is sorted out before a[0] is
        // read; it starts the player's command. A lone "-" counts as an option and is refused as
        // unknown.
        if (a.empty() || a[0] != '-') break;
        const Row* row = Find(a);
        if (row == nullptr) {
            error = "unknown option " + a;
            return false;
        }
        std::string value;
        if (row->value != nullptr) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, even "--" or another option's
            // name. The increment moves past it, so that the loop does not read it again as an
            // option.
            value = args[++i];
        }
        if (!row->apply(options, value, error)) return false;
    }
    command.assign(args.begin() + static_cast<std::ptrdiff_t>(std::min(i, args.size())),
                   args.end());
    if (command.empty()) {
        error = "no player command";
        return false;
    }
    // An empty wrap means that --wrap was not given, because SplitWords refuses a text without any
    // word.
    if (options.replayDir.empty() && (options.replayFrom != 1 || !options.wrap.empty())) {
        error = "--from and --wrap belong to --replay";
        return false;
    }
    if (!options.replayDir.empty() && !options.recordDir.empty()) {
        error = "--record and --replay do not go together";
        return false;
    }
    if (!options.replayDir.empty() && !options.debugOut.empty()) {
        error = "--debug-out and --replay do not go together";
        return false;
    }
    // 0 stands for "not given" here: the option itself accepts nothing below 1, so a user cannot
    // ask for 0.
    if (options.debugOut.empty() && options.debugBudget != 0) {
        error = "--debug-budget belongs to --debug-out";
        return false;
    }
    // The pipe names must reach the player as single command-line items.
    for (const std::string* name : {&options.cmdName, &options.stateName}) {
        if (name->empty() || name->find_first_of(" \t\n/") != std::string::npos) {
            error = "pipe names must be non-empty and hold no blank or \"/\"";
            return false;
        }
    }
    // The engine contract allows pipe names of at most 32 characters; the player is not
    // started with longer ones.
    const std::pair<const char*, const std::string*> names[] = {
        {"--cmd-name", &options.cmdName}, {"--state-name", &options.stateName}};
    for (const auto& [option, name] : names) {
        const size_t length = PipeNameLength(*name);
        if (length > MaxPipeName) {
            error = std::string(option) + ": the pipe name \"" + *name + "\" has " +
                    std::to_string(length) + " characters; the engine contract allows at most " +
                    std::to_string(MaxPipeName) + " (a PIPE: prefix not counted)";
            return false;
        }
    }
    // A changed line or token must not split the message's lines.
    for (const auto* texts : {&options.turnLines, &options.colorTokens}) {
        for (const auto& [message, text] : *texts) {
            if (text.find('\n') != std::string::npos) {
                error = "the text for message " + std::to_string(message) +
                        " holds a line feed; a state message keeps its 124 lines";
                return false;
            }
        }
    }
    return true;
}

// Splits as a shell does for blanks, quotes and backslashes, but expands nothing: "$" and "*" are
// ordinary characters. quote holds the open quote character or 0, and inWord tells whether a word
// has begun. The text gdb -x "my file" gives the three words gdb, -x and my file. Quoted and plain
// parts that touch join into one word, so a'b c'd becomes "ab cd".
bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                word += c;
            }
        } else if (quote == '"') {
            // Within double quotes a backslash is special only before a double quote or another
            // backslash; before anything else it stays in the word. Within single quotes, handled
            // above, it is never special.
            if (c == '"') {
                quote = 0;
            } else if (c == '\\' && i + 1 < text.size() &&
                       (text[i + 1] == '"' || text[i + 1] == '\\')) {
                word += text[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            // Set before the character is looked at, so that an opening quote alone begins a word.
            // That is why a pair of quotes with nothing between them yields an empty word, which
            // testing word.empty() would lose.
            inWord = true;
            if (c == '\'' || c == '"') {
                // The quote character itself is not added to the word. Outside quotes a backslash
                // takes the next character as it is, a blank included, and a backslash at the very
                // end of the text is kept.
                quote = c;
            } else if (c == '\\' && i + 1 < text.size()) {
                word += text[++i];
            } else {
                word += c;
            }
        }
    }
    if (quote != 0) {
        error = std::string("--wrap: the text has an unended ") +
                (quote == '"' ? "double" : "single") + " quote";
        words.clear();
        return false;
    }
    // The last word has no blank after it to close it, so it is added here.
    if (inWord) words.push_back(word);
    if (words.empty()) {
        error = "--wrap wants a command";
        return false;
    }
    return true;
}

// Returns 2 for faults found before the match starts, and otherwise 0 or 1 by the report and by
// whether the output files could be written. A replay returns its own status.
int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the first argument. It comes before parsing because neither name
    // is in the table and because no player command is needed for it.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    Options options;
    std::vector<std::string> command;
    std::string error;
    if (!ParseOptions(args, options, command, error)) {
        // The one fault, not the whole help.
        std::fprintf(stderr, "botcheck: %s\nbotcheck --help lists the options\n", error.c_str());
        return 2;
    }
    // Every file and folder the options name is checked before a player starts.
    if (!CheckOptionPaths(options, error)) {
        std::fprintf(stderr, "botcheck: %s\n", error.c_str());
        return 2;
    }
    // A replay leaves here, before the verdict file, the recording and the drawings below are
    // touched.
    if (!options.replayDir.empty()) {
        ReplayOptions replay;
        replay.dir = options.replayDir;
        replay.from = options.replayFrom;
        return Replay(replay, options, command);
    }
    // The verdict file takes every message's entry as the match goes on.
    VerdictWriter json;
    // Declared before the engine and so destroyed after it: the turn listener set below holds a
    // reference to this object, which must stay valid for as long as the engine may call it.
    if (!options.jsonPath.empty() && !json.Open(options.jsonPath)) {
        std::fprintf(stderr, "botcheck: --json: cannot write %s\n", options.jsonPath.c_str());
        return 2;
    }
    Engine engine(options);
    if (!engine.OpenRecord(error)) {
        // The verdict file may already be open at this point, and no match will follow to fill it.
        json.Discard();
        std::fprintf(stderr, "botcheck: %s\n", error.c_str());
        return 2;
    }
    if (!options.jsonPath.empty())
        engine.SetTurnListener([&json](const TurnNote& note) { json.AddTurn(note); });
    const Report& report = engine.Run(command);
    // The drawings are written first, so that the report and the verdict can name their file.
    std::string drawingsError;
    const bool drawingsSaved = engine.SaveDrawings(PlayerText(command), drawingsError);
    std::fputs(report.Text().c_str(), stdout);
    // Flushed so that the report comes before the error messages below when both streams go to the
    // same place; stdout is usually buffered when it is not a terminal, while stderr is not.
    std::fflush(stdout);
    bool written = true;
    // A failure here does not return at once, so the drawings' error is still told too. That
    // message has a string of its own because error may be overwritten by Finish.
    if (!options.jsonPath.empty() && !json.Finish(report, error)) {
        std::fprintf(stderr, "botcheck: %s\n", error.c_str());
        written = false;
    }
    if (!drawingsSaved) {
        std::fprintf(stderr, "botcheck: %s\n", drawingsError.c_str());
        written = false;
    }
    // An output that could not be written gives 1 even when the player passed, so a caller that
    // sees 0 can count on the files it asked for.
    if (!written) return 1;
    return report.Passed() ? 0 : 1;
}

} // namespace Botcheck
