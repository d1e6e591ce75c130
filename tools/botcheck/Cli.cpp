#include "tools/botcheck/Cli.h"

#include "platform/PipeService.h"
#include "tools/botcheck/Engine.h"
#include "tools/botcheck/JsonVerdict.h"
#include "tools/botcheck/Preflight.h"
#include "tools/botcheck/Replay.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace Botcheck {

namespace {

constexpr size_t MaxPipeName = 32;

constexpr const char* Usage =
    "usage: botcheck [options] [--] PLAYER [ARGS...]\n"
    "Runs PLAYER as one side of a match against a test engine and checks that it keeps\n"
    "the engine contract. PLAYER gets \"-cp CMD -sp STATE\" appended to its arguments.\n"
    "  --trace FILE          state messages from the snapshots of FILE (default: a\n"
    "                        built-in synthetic match)\n"
    "  --turns N             turns before the -1 message (default 20)\n"
    "  --cmd-name NAME       command pipe name given to the player (default cmd)\n"
    "  --state-name NAME     state pipe name given to the player (default state)\n"
    "                        (at most 32 characters, without a PIPE: prefix)\n"
    "  --prefix              give the names as PIPE:NAME\n"
    "  --no-names            give the player no pipe names at all\n"
    "  --limit-ms N          answer time limit (default 200)\n"
    "  --grace-ms N          how long a late answer is still awaited (default 2000)\n"
    "  --start-ms N          how long the player may take to open its pipes (default 5000)\n"
    "  --exit-ms N           how long the player may take to end (default 3000)\n"
    "  --dump-moves          print every move line received\n"
    "  --budget PERCENT      a warning line for every turn that used more than this share\n"
    "                        of the time limit (default 50)\n"
    "  --json FILE           also write the verdict, every turn's status and the budget\n"
    "                        figures as one JSON object (docs/botcheck-verdict.schema.json)\n"
    "  --record DIR          write every state message sent and the bytes answered, with\n"
    "                        the time taken, into DIR: one file per turn and an index\n"
    "  --display             let the player use the display and ask a person; by default\n"
    "                        it runs without a display and with VANTOR_ANSWERS set, so no\n"
    "                        requester waits, and one that still waits is killed as hung\n"
    "Replay (no time limits; a person may sit in a debugger):\n"
    "  --replay DIR          send the messages recorded in DIR again and show, turn by\n"
    "                        turn, where the new answers differ from the recorded ones\n"
    "  --from K              judge from turn K on; earlier messages are still sent and\n"
    "                        answered, so the player reaches the same state\n"
    "  --wrap \"CMD ARGS\"     start the player under CMD (\"gdb --args\", \"valgrind\");\n"
    "                        split into words like a shell would, but no shell is run\n"
    "Report: the verdict, then the budget (turns answered, median, p99 and maximum answer\n"
    "time, the five slowest turns, the warnings, the player's start and end time apart),\n"
    "and every failed turn with one cause: timed out (by how much), invalid move (which\n"
    "character broke which rule), player ended early (exit status or signal), closed its\n"
    "pipes, answered twice, hung; with the last lines of the player's error output.\n"
    "Moves: each number is accepted unpadded (0.00 -0.40) or right-aligned in six\n"
    "characters as \"%6.2f\" writes it (\"  0.00  -0.40\"); a refused line names the\n"
    "character (position from 1) and the rule it breaks.\n"
    "  --strict              accept only unpadded numbers separated by single blanks\n"
    "  --lenient-moves       accept any number of blanks in front of each number\n"
    "  --turn-line K:TEXT    the first line of message K is TEXT (for example 17 5 6)\n"
    "  --color-token K:TOK   puck 0 of message K has the colour token TOK\n"
    "  --silent-after N      after N answered turns send nothing more\n"
    "  --die-at K            die (close both pipes) in the middle of message K\n"
    "  --reader KIND         the player's state reader, strict or lenient, for judging\n"
    "                        the faults above (default: either is right)\n"
    "Faults are never blamed on the player. For each the report says what the player had\n"
    "to do and whether it did: carry on and answer, or stop with the named message on its\n"
    "error output (a strict reader stops with ReadInt? on a turn token that is not a whole\n"
    "number and with color? on a colour token other than 0, 1 or 2; a lenient reader reads\n"
    "a turn token's leading number, stops with color? only on a one-character token\n"
    "other than 0, 1 or 2, and answers otherwise; a silent or dying engine ends the player\n"
    "through its read time-out, PipeIOTimeOut or PipeIO:read timeout). The player's error\n"
    "output is shown after it ends.\n"
    "Exit status: 0 when the player kept the contract, 1 when not, 2 for a bad command line\n"
    "or a file or folder of the options that cannot be used (told before the player starts).\n";

bool ToInt(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool NumberedText(std::string_view text, std::map<int, std::string>& into) {
    const size_t colon = text.find(':');
    int k = 0;
    if (colon == std::string_view::npos || !ToInt(text.substr(0, colon), k) || k < 1) return false;
    into[k] = std::string(text.substr(colon + 1));
    return true;
}

// The length of a pipe name as the contract counts it: without a "PIPE:" prefix in any case.
size_t PipeNameLength(const std::string& name) {
    return platform::PipeService::WithoutPrefix(name).value_or(name).size();
}

} // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& options,
                  std::vector<std::string>& command, std::string& error) {
    size_t i = 0;
    const auto value = [&](std::string& out) {
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    const auto number = [&](int& out, int least) {
        std::string text;
        if (!value(text)) return false;
        if (!ToInt(text, out) || out < least) {
            error = args[i - 1] + " needs a number of at least " + std::to_string(least);
            return false;
        }
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string text;
        bool ok = true;
        if (a == "--") {
            ++i;
            break;
        } else if (a.empty() || a[0] != '-') {
            break;
        } else if (a == "--trace") {
            ok = value(options.tracePath);
        } else if (a == "--turns") {
            ok = number(options.turns, 0);
        } else if (a == "--cmd-name") {
            ok = value(options.cmdName);
        } else if (a == "--state-name") {
            ok = value(options.stateName);
        } else if (a == "--prefix") {
            options.prefix = true;
        } else if (a == "--no-names") {
            options.giveNames = false;
        } else if (a == "--limit-ms") {
            ok = number(options.limitMs, 1);
        } else if (a == "--grace-ms") {
            ok = number(options.graceMs, 1);
        } else if (a == "--start-ms") {
            ok = number(options.startMs, 1);
        } else if (a == "--exit-ms") {
            ok = number(options.exitMs, 1);
        } else if (a == "--budget") {
            ok = number(options.budgetPercent, 1);
        } else if (a == "--json") {
            ok = value(options.jsonPath);
        } else if (a == "--record") {
            ok = value(options.recordDir);
        } else if (a == "--display") {
            options.display = true;
        } else if (a == "--replay") {
            ok = value(options.replayDir);
        } else if (a == "--from") {
            ok = number(options.replayFrom, 1);
        } else if (a == "--wrap") {
            ok = value(text) && SplitWords(text, options.wrap, error);
        } else if (a == "--dump-moves") {
            options.dumpMoves = true;
        } else if (a == "--strict") {
            options.moveForm = MoveForm::Strict;
        } else if (a == "--lenient-moves") {
            options.moveForm = MoveForm::Loose;
        } else if (a == "--reader") {
            ok = value(text);
            if (ok && text == "strict") {
                options.reader = Reader::Strict;
            } else if (ok && text == "lenient") {
                options.reader = Reader::Lenient;
            } else if (ok) {
                error = "--reader wants strict or lenient";
                ok = false;
            }
        } else if (a == "--turn-line") {
            ok = value(text) && NumberedText(text, options.turnLines);
            if (!ok && error.empty()) error = "--turn-line wants K:TEXT";
        } else if (a == "--color-token") {
            ok = value(text) && NumberedText(text, options.colorTokens);
            if (!ok && error.empty()) error = "--color-token wants K:TOKEN";
        } else if (a == "--silent-after") {
            ok = number(options.silentAfter, 0);
        } else if (a == "--die-at") {
            ok = number(options.dieAt, 1);
        } else {
            error = "unknown option " + a;
            return false;
        }
        if (!ok) return false;
    }
    command.assign(args.begin() + static_cast<std::ptrdiff_t>(std::min(i, args.size())),
                   args.end());
    if (command.empty()) {
        error = "no player command";
        return false;
    }
    if (options.replayDir.empty() && (options.replayFrom != 1 || !options.wrap.empty())) {
        error = "--from and --wrap belong to --replay";
        return false;
    }
    if (!options.replayDir.empty() && !options.recordDir.empty()) {
        error = "--record and --replay do not go together";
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
            inWord = true;
            if (c == '\'' || c == '"') {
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
    if (inWord) words.push_back(word);
    if (words.empty()) {
        error = "--wrap wants a command";
        return false;
    }
    return true;
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(Usage, stdout);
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
    if (!options.replayDir.empty()) {
        ReplayOptions replay;
        replay.dir = options.replayDir;
        replay.from = options.replayFrom;
        return Replay(replay, options, command);
    }
    // The verdict file takes every message's entry as the match goes on.
    VerdictWriter json;
    if (!options.jsonPath.empty() && !json.Open(options.jsonPath)) {
        std::fprintf(stderr, "botcheck: --json: cannot write %s\n", options.jsonPath.c_str());
        return 2;
    }
    Engine engine(options);
    if (!engine.OpenRecord(error)) {
        json.Discard();
        std::fprintf(stderr, "botcheck: %s\n", error.c_str());
        return 2;
    }
    if (!options.jsonPath.empty())
        engine.SetTurnListener([&json](const TurnNote& note) { json.AddTurn(note); });
    const Report& report = engine.Run(command);
    std::fputs(report.Text().c_str(), stdout);
    std::fflush(stdout);
    if (!options.jsonPath.empty() && !json.Finish(report, error)) {
        std::fprintf(stderr, "botcheck: %s\n", error.c_str());
        return 1;
    }
    return report.Passed() ? 0 : 1;
}

} // namespace Botcheck
