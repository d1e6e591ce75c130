/*
 * Tests a command-line parser that splits a line into items and fits them to a template, filling
 * one slot per template item. ReadAll and Show turn the item reader's output into a short string,
 * and QuoteItem is checked by reading its result back. For whole parses, Check compares a
 * ParseCase with what ParseLine got from ReadArgs, and ParseLine decodes each slot by a kind
 * letter from the test. A control is allocated and given its source before ReadArgs, and the
 * caller frees it afterwards, even when a help request leaves ReadArgs by exception.
 */
#include "platform/TemplateParser.h"

#include "platform/Process.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::ArgSlot;
using platform::ItemKind;
using platform::SlotAddress;

// Calls ReadItem until the line is used up, relying on it to advance source.current. An Error item
// is kept as the last one, so a broken line shows in the result instead of ending silently.
std::vector<platform::Item> ReadAll(std::string_view line) {
    platform::ArgSource source{line.data(), static_cast<int32_t>(line.size()), 0};
    std::vector<platform::Item> items;
    for (;;) {
        platform::Item item = platform::ReadItem(source);
        if (item.kind == ItemKind::Nothing) break;
        items.push_back(item);
        if (item.kind == ItemKind::Error) break;
        EXPECT_LE(source.current, source.length);
    }
    return items;
}

std::string Show(const std::vector<platform::Item>& items) {
    std::string shown;
    for (const platform::Item& item : items) {
        const char kind = item.kind == ItemKind::Quoted  ? 'Q'
                          : item.kind == ItemKind::Error ? 'E'
                                                         : 'U';
        shown += std::string(1, kind) + "[" + item.text + "]";
    }
    return shown;
}

TEST(ReadItem, SplitsALineIntoItems) {
    struct Case {
        std::string line;
        std::string items;
    };
    // Within quotes a star escapes: *" is a quote, ** a star, *N or *n a newline and *E the escape
    // character, while an unknown pair such as *x stays as it is. Quotes anywhere make the whole
    // item quoted, so a"b c"d reads as ab cd. An unquoted newline or NUL ends the line; a newline
    // inside quotes is an error.
    const Case cases[] = {
        {"", ""},
        {" \t \n", ""},
        {"a bc\tdef\n", "U[a]U[bc]U[def]"},
        {"  lead  trail  ", "U[lead]U[trail]"},
        {"\"My File\" x", "Q[My File]U[x]"},
        {"\"\"", "Q[]"},
        {"\"a*\"b\" \"**\" \"*N*n\" \"*E\"", "Q[a\"b]Q[*]Q[\n\n]Q[\x1b]"},
        {"\"*x\" a*b", "Q[*x]U[a*b]"},
        {"\"*x*\"", "E[]"}, // The last quote is escaped.
        {"-InFile=\"My File\" z", "Q[-InFile=My File]U[z]"},
        {"a\"b c\"d", "Q[ab cd]"},
        {"x=y a=\"\"", "U[x=y]Q[a=]"},
        {"\xc3\xa4\xff =", "U[\xc3\xa4\xff]U[=]"},
        {"first\nsecond", "U[first]"},
        {std::string("one\0two", 7), "U[one]"},
        {"\"open", "E[]"},
        {"\"open\nclosed\"", "E[]"},
        {"\"ends in star*", "E[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(ReadAll(c.line)), c.items) << c.line;
}

TEST(ReadItem, SurvivesBadSourceFields) {
    const char text[] = "abc";
    const platform::ArgSource sources[] = {
        {nullptr, 10, 0}, {text, -5, 0}, {text, 3, 99}, {text, 3, -4}};
    for (platform::ArgSource source : sources) {
        const platform::Item item = platform::ReadItem(source);
        // A position of 99 or -4 in a line of 3 may give nothing or the whole text, but not a
        // fragment or bytes from outside.
        if (source.buffer != nullptr && source.length == 3 && item.kind != ItemKind::Nothing) {
            EXPECT_EQ(item.text, "abc");
        }
        EXPECT_GE(source.current, 0);
    }
}

TEST(QuoteItem, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::string text;
        std::string item;
    };
    // Blanks, quotes, newlines or no text at all call for quotes; a star or an equals sign alone
    // does not. For name=value only the value is quoted, so -InFile still reads as a keyword,
    // unless the name is empty or holds a blank, as in =a b.
    const Case cases[] = {
        {"plain", "plain"},
        {"/tmp/a*b=c.trace", "/tmp/a*b=c.trace"},
        {"", "\"\""},
        {"My File", "\"My File\""},
        {"say \"hi\"", "\"say *\"hi*\"\""},
        {"a\"b", "\"a*\"b\""},
        {"a*b c", "\"a**b c\""},
        {"line\nbreak", "\"line*Nbreak\""},
        {"-InFile=My File", "-InFile=\"My File\""},
        {"=a b", "\"=a b\""},
        {"a b=c", "\"a b=c\""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::QuoteItem(c.text), c.item) << c.text;
}

TEST(QuoteItem, EveryTextReadsBackExactly) {
    std::string allBytes;
    // Starts at 1 because a NUL ends a line and so cannot be read back.
    for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
    const std::string texts[] = {
        "",
        " ",
        "\t",
        "\"",
        "*",
        "**N",
        "*\"",
        "\"\"",
        "a\nb",
        "trail ",
        " lead",
        "My File",
        "-InFile=My File",
        "x=a b",
        "a=b=c d",
        "=",
        "= x",
        "\xc3\xa4 \xc3\xb6.trace",
        "\x01\x1b\x7f\xff",
        "dir/with \"quotes\" and *stars*=",
        allBytes,
        std::string(5000, 'x'),
    };
    for (const std::string& text : texts) {
        // The word after it shows that the quoting closes where it should: a quote left open or an
        // unquoted blank would change the count of 2.
        const std::string line = platform::QuoteItem(text) + " next\n";
        const std::vector<platform::Item> items = ReadAll(line);
        ASSERT_EQ(items.size(), 2u) << line;
        EXPECT_EQ(items[0].text, text) << line;
        EXPECT_EQ(items[1].text, "next");
    }
}

// Runs the parser on a line and describes each slot by the kind given in `kinds`
// (s string, b switch, n number, m list): "-" for an empty slot.
struct Parsed {
    bool ok = false;
    std::vector<std::string> values;
    std::string fault{};
};

// Takes the line by value so that it can add the newline; the source points into this copy, which
// lives until the control is freed. After a failed parse values stays empty.
Parsed ParseLine(std::string_view templ, std::string_view kinds, std::string line) {
    line += "\n";
    Parsed parse;
    // Two extra slots act as guards: they start at zero and must still be zero after a parse that
    // fits.
    std::vector<ArgSlot> slots(kinds.size() + 2, 0);
    platform::ArgsControl* control = platform::AllocArgsControl();
    control->source = {line.data(), static_cast<int32_t>(line.size()), 0};
    parse.ok = platform::ReadArgs(templ, slots, control) == control;
    parse.fault = std::string(platform::ArgsFault());
    if (parse.ok) {
        for (size_t i = 0; i < kinds.size(); ++i) {
            const ArgSlot slot = slots[i];
            // Zero means the argument was not given. An empty value still has an address, so
            // -InFile= yields an empty string and not a dash.
            if (slot == 0) {
                parse.values.push_back("-");
                continue;
            }
            switch (kinds[i]) {
            case 's': parse.values.push_back(SlotAddress<char>(slot)); break;
            case 'b': parse.values.push_back("on"); break;
            // The slot holds the number's address, which lets a given 0 differ from no number.
            case 'n': parse.values.push_back(std::to_string(*SlotAddress<int32_t>(slot))); break;
            case 'm': {
                std::string list;
                for (auto* p = SlotAddress<const char*>(slot); *p != nullptr; ++p) {
                    list += std::string(list.empty() ? "" : "|") + *p;
                }
                parse.values.push_back("[" + list + "]");
                break;
            }
            }
        }
        // Slots past the template's items stay untouched.
        EXPECT_EQ(slots[kinds.size()], 0);
        EXPECT_EQ(slots[kinds.size() + 1], 0);
    }
    platform::FreeArgsControl(control);
    return parse;
}

struct ParseCase {
    std::string templ;
    std::string kinds;
    std::string line;
    std::vector<std::string> values; // Empty: the line does not fit.
    std::string fault{};
};

// A case with values must parse to just those and leave no fault; one without must fail, and its
// fault is compared only if the case names one.
void Check(const ParseCase& c) {
    const Parsed parse = ParseLine(c.templ, c.kinds, c.line);
    const std::string where = c.templ + " with [" + c.line + "]";
    EXPECT_EQ(parse.ok, !c.values.empty()) << where << ": " << parse.fault;
    if (parse.ok) {
        EXPECT_EQ(parse.values, c.values) << where;
        EXPECT_EQ(parse.fault, "") << where;
    } else if (!c.fault.empty()) {
        EXPECT_EQ(parse.fault, c.fault) << where;
    }
}

TEST(ReadArgs, ViewerTemplate) {
    const std::string t = "-InFile/A,-Pause/S";
    // /A marks a required argument and /S a switch. A keyword matches in any letter case and takes
    // its value from the next item or after an equals sign, so in -InFile -Pause the second item
    // is the value. A quoted item is not looked up as a keyword, and the unknown -Unknown simply
    // becomes the file name.
    const ParseCase cases[] = {
        {t, "sb", "game.trace", {"game.trace", "-"}},
        {t, "sb", "game.trace -Pause", {"game.trace", "on"}},
        {t, "sb", "-Pause game.trace", {"game.trace", "on"}},
        {t, "sb", "-InFile game.trace -Pause", {"game.trace", "on"}},
        {t, "sb", "-pause -INFILE game.trace", {"game.trace", "on"}},
        {t, "sb", "-infile=game.trace", {"game.trace", "-"}},
        {t, "sb", "-InFile=\"My File\" -Pause", {"My File", "on"}},
        {t, "sb", "\"My File\" -Pause", {"My File", "on"}},
        {t, "sb", "\"-Pause\"", {"-Pause", "-"}},
        {t, "sb", "-InFile -Pause", {"-Pause", "-"}},
        {t, "sb", "-InFile \"a *\"b*\" ** c=d\"", {"a \"b\" * c=d", "-"}},
        {t, "sb", "a=b.trace", {"a=b.trace", "-"}},
        {t, "sb", "-Unknown", {"-Unknown", "-"}},
        {t, "sb", "\xc3\xa4rger.trace", {"\xc3\xa4rger.trace", "-"}},
        {t, "sb", "-InFile=", {"", "-"}},
        {t, "sb", "", {}, "required argument missing"},
        {t, "sb", "-Pause", {}, "required argument missing"},
        {t, "sb", "a b", {}, "too many arguments"},
        {t, "sb", "-Unknown x", {}, "too many arguments"},
        {t, "sb", "-InFile a -InFile b", {}, "argument given twice"},
        {t, "sb", "a -Pause -Pause", {}, "argument given twice"},
        {t, "sb", "a -Pause=yes", {}, "switch takes no value"},
        {t, "sb", "-InFile", {}, "keyword needs a value"},
        {t, "sb", "\"open", {}, "unterminated quote"},
    };
    for (const ParseCase& c : cases) Check(c);
}

TEST(ReadArgs, PlayerTemplate) {
    const std::string t = "-CmdPipeName=-cp/K,-StatePipeName=-sp/K";
    // /K arguments are filled only by keyword, so a bare a has no place to go. The equals sign
    // joins two names for one slot, which is why -cp followed by -CmdPipeName counts as given
    // twice.
    const ParseCase cases[] = {
        {t, "ss", "-cp a -sp b", {"a", "b"}},
        {t, "ss", "-CmdPipeName a -StatePipeName b", {"a", "b"}},
        {t, "ss", "-SP=b -cp=a", {"a", "b"}},
        {t, "ss", "-cp \"/tmp/my pipe\"", {"/tmp/my pipe", "-"}},
        {t, "ss", "-cp=\"x y\" -sp -cp", {"x y", "-cp"}},
        {t, "ss", "", {"-", "-"}},
        {t, "ss", "a", {}, "too many arguments"},
        {t, "ss", "-bogus a", {}, "too many arguments"},
        {t, "ss", "-cp", {}, "keyword needs a value"},
        {t, "ss", "-cp a -CmdPipeName b", {}, "argument given twice"},
    };
    for (const ParseCase& c : cases) Check(c);
}

TEST(ReadArgs, OtherQualifiers) {
    // /N takes the full 32-bit signed range, and 2147483648 is one too many. /M gathers several
    // values but leaves the last to a required argument after it: a b c gives [a|b] and c. With
    // /K/M each use of the keyword adds one value. An empty template item is skipped, but a blank
    // one ends the template, so A, ,B has one slot.
    const ParseCase cases[] = {
        {"N/N", "n", "42", {"42"}},
        {"N/N", "n", "-2147483648", {"-2147483648"}},
        {"N/N", "n", "N=+2147483647", {"2147483647"}},
        {"N/N", "n", "", {"-"}},
        {"N/N", "n", "2147483648", {}, "bad number"},
        {"N/N", "n", "12x", {}, "bad number"},
        {"N/N", "n", "-", {}, "bad number"},
        {"Count/N/K", "n", "count 7", {"7"}},
        {"Files/M,All/S", "mb", "a b ALL c", {"[a|b|c]", "on"}},
        {"Files/M,All/S", "mb", "", {"-", "-"}},
        {"Dir/K/M", "m", "Dir a dir=b", {"[a|b]"}},
        {"From/M/A,To/A", "ms", "a b c", {"[a|b]", "c"}},
        {"From/M/A,To/A", "ms", "a", {}, "required argument missing"},
        {"Name,Files/M", "sm", "n x y", {"n", "[x|y]"}},
        {"Quiet/T", "b", "quiet", {"on"}},
        {"A,,B", "ss", "1 2", {"1", "2"}},
        {"A, ,B", "s", "1", {"1"}},
        {"A  ,B  ", "ss", "a=1 b=2", {"1", "2"}},
        {"", "", "", {}, ""},
        {"", "", "x", {}, "too many arguments"},
    };
    for (const ParseCase& c : cases) {
        // Such a case has no values although it fits, and Check would take that as an expected
        // failure.
        if (c.templ.empty() && c.line.empty()) {
            // An empty template reads an empty line.
            EXPECT_TRUE(ParseLine("", "", "").ok);
            continue;
        }
        Check(c);
    }
}

// The fault as a sentence names the argument or value that did not fit, as the line wrote it.
TEST(ReadArgs, FaultDetailNamesTheArgument) {
    const std::string viewer = "-InFile/A,-Pause/S";
    const std::string player = "-CmdPipeName=-cp/K,-StatePipeName=-sp/K";
    // A repeated keyword is reported in the line's own spelling, -PAUSE and not -Pause. A leading
    // dash makes a leftover item an unknown option only if it was unquoted. In a b x the list
    // leaves the last value to the required Count, so x is the bad number.
    const std::pair<ParseCase, std::string> cases[] = {
        {{viewer, "sb", "", {}, "required argument missing"}, "-InFile is required"},
        {{viewer, "sb", "a b", {}, "too many arguments"}, "unexpected argument \"b\""},
        {{viewer, "sb", "a -pause -PAUSE", {}, "argument given twice"}, "-PAUSE is given twice"},
        {{viewer, "sb", "a -Pause=yes", {}, "switch takes no value"}, "-Pause takes no value"},
        {{viewer, "sb", "\"open", {}, "unterminated quote"}, "a quote is not closed"},
        {{player, "ss", "-cp a -sp", {}, "keyword needs a value"}, "-sp wants a value after it"},
        {{player, "ss", "-bogus a", {}, "too many arguments"}, "unknown option \"-bogus\""},
        {{player, "ss", "\"-bogus\"", {}, "too many arguments"}, "unexpected argument \"-bogus\""},
        {{player, "ss", "-cp=a -CmdPipeName=b", {}, "argument given twice"},
         "-CmdPipeName is given twice"},
        {{"N/N", "n", "N=12x", {}, "bad number"}, "N wants a number, not \"12x\""},
        {{"N/N", "n", "-", {}, "bad number"}, "N wants a number, not \"-\""},
        {{"Files/M,Count/N/A", "mn", "a b x", {}, "bad number"}, "Count wants a number, not \"x\""},
        {{"A/Q", "", "", {}, "bad template"}, "the program's template cannot be read"},
        {{player, "ss", "-cp a", {"a", "-"}}, ""},
    };
    for (const auto& [c, detail] : cases) {
        Check(c);
        (void)ParseLine(c.templ, c.kinds, c.line);
        // ParseLine has already freed its control, so the sentence must outlast it. After a parse
        // that fits it is empty.
        EXPECT_EQ(platform::ArgsFaultDetail(), detail) << c.templ << " with [" << c.line << "]";
    }
}

TEST(ReadArgs, RefusesTemplatesItCannotRead) {
    // Lower-case qualifiers, names missing, qualifiers that clash or that it does not know:
    // the parse fails rather than fill a slot of the wrong kind.
    const char* templates[] = {"X/s",  "/S", "A/S/N", "A/N/M", "A/Q",     "A==B",
                               "=A/K", "A/", "A/SK",  "A B/S", "A/K,B\t", "A\"B"};
    for (const char* templ : templates) {
        // Without kinds ParseLine still passes its two guard slots, enough for the longest
        // template here, so a shortage of slots is not what fails.
        const Parsed parse = ParseLine(templ, "", "");
        EXPECT_FALSE(parse.ok) << templ;
        EXPECT_EQ(parse.fault, "bad template") << templ;
    }
}

TEST(ReadArgs, NeedsASlotForEveryItem) {
    std::string line = "a b\n";
    ArgSlot slots[2] = {0, 0};
    platform::ArgsControl* control = platform::AllocArgsControl();
    control->source = {line.data(), static_cast<int32_t>(line.size()), 0};
    // Three items and two slots: the call must refuse before it stores anything, so the first slot
    // is still 0 although a would fit it.
    EXPECT_EQ(platform::ReadArgs("A,B,C", std::span<ArgSlot>(slots, 2), control), nullptr);
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(platform::ReadArgs("A,B", slots, nullptr), nullptr);
    platform::FreeArgsControl(control);
}

TEST(ReadArgs, TogglesTheSlot) {
    std::string line = "T\n";
    // Starts at 1 since /T flips the slot's present value; from the zero that ParseLine supplies,
    // the same qualifier switches on.
    ArgSlot slots[1] = {1};
    platform::ArgsControl* control = platform::AllocArgsControl();
    control->source = {line.data(), static_cast<int32_t>(line.size()), 0};
    ASSERT_EQ(platform::ReadArgs("T/T", slots, control), control);
    EXPECT_EQ(slots[0], 0);
    platform::FreeArgsControl(control);
}

TEST(ReadArgs, ItemCountAgreesWithTheTemplate) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0}, {",,,", 0}, {"A,,B", 2}, {"A, ,B", 1}, {" ,A", 0}, {",A,", 1}, {"A  ,B", 2}};
    for (auto [templ, count] : cases) EXPECT_EQ(platform::TemplateItemCount(templ), count) << templ;
}

TEST(ReadArgs, TheSplitterGivesTrimmedItemsAndStopsWhenAsked) {
    const struct {
        const char* templ;
        size_t stopAfter; // The action returns FALSE for this item (1 is the first).
        std::vector<std::string_view> items;
    } cases[] = {
        {"A/K,,B=b/S  ,C", 0, {"A/K", "B=b/S", "C"}},
        {"A/K,,B=b/S  ,C", 2, {"A/K", "B=b/S"}},
        {"A,  ,B", 0, {"A"}},
        {",,,", 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> seen;
        platform::ForEachTemplateItem(c.templ, [&](std::string_view item) {
            seen.push_back(item);
            // The size is at least 1 here, so a stopAfter of 0 never matches and the walk runs to
            // its end. The item that stops it has already been recorded.
            return seen.size() != c.stopAfter;
        });
        EXPECT_EQ(seen, c.items) << c.templ << " stopping after " << c.stopAfter;
    }
}

class Help : public testing::Test {
  protected:
    void SetUp() override {
        // Static, so that the pointers stay valid after SetUp returns. The usage line is expected
        // to show only the last part of this path.
        static char name[] = "/usr/bin/vantorscope";
        static char* argv[] = {name, nullptr};
        platform::SetArguments(1, argv);
    }
};

TEST_F(Help, PrintsTheUsageLineAndEndsWithStatusZero) {
    for (std::string line : {"?", "--help", " --help \n", "?\n"}) {
        platform::ArgsControl* control = platform::AllocArgsControl();
        control->source = {line.data(), static_cast<int32_t>(line.size()), 0};
        ArgSlot slots[2] = {0, 0};
        testing::internal::CaptureStdout();
        // Stays -1 if ReadArgs returns instead of throwing, so a help request that was not
        // recognised fails the check.
        int status = -1;
        try {
            platform::ReadArgs("-InFile/A,-Pause/S", slots, control);
        } catch (const platform::ProgramExit& exit) {
            status = exit.status;
        }
        EXPECT_EQ(status, 0) << line;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Usage: vantorscope -InFile/A,-Pause/S\n");
        platform::FreeArgsControl(control);
    }
}

TEST_F(Help, IsOnlyALoneUnquotedRequest) {
    // A quoted "?" is a value; a "?" among other items is an item too.
    const ParseCase cases[] = {
        {"-InFile/A,-Pause/S", "sb", "\"?\"", {"?", "-"}},
        {"-InFile/A,-Pause/S", "sb", "? -Pause", {"?", "on"}},
        {"-InFile/A,-Pause/S", "sb", "--help -Pause", {"--help", "on"}},
    };
    // A wrongly recognised request would throw ProgramExit out of Check and fail the test.
    for (const ParseCase& c : cases) Check(c);
}

// Asks for help the way a program does and ends the process with the status it gets.
[[noreturn]] void AskForHelp() {
    std::string line = "--help\n";
    platform::ArgsControl* control = platform::AllocArgsControl();
    control->source = {line.data(), static_cast<int32_t>(line.size()), 0};
    ArgSlot slots[2] = {0, 0};
    // Differs from the expected 0, so if ReadArgs does not throw, the process ends with 3 and the
    // test fails.
    int status = 3;
    try {
        platform::ReadArgs("-CmdPipeName=-cp/K,-StatePipeName=-sp/K", slots, control);
    } catch (const platform::ProgramExit& exit) {
        status = exit.status;
    }
    // Released before the exit so that the leak checker judges the parser, not the test.
    platform::FreeArgsControl(control);
    std::exit(status);
}

TEST_F(Help, ExitsTheProcessWithStatusZero) {
    // Runs in a child process, since AskForHelp does not return and would end the test program.
    EXPECT_EXIT(AskForHelp(), testing::ExitedWithCode(0), "");
}

} // namespace
