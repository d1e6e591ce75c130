/*
 * Checks how an argument template such as "-InFile/A,-Pause/S" is scanned, how a typed array of
 * entries is built from it, and how a text line or the process's argument vector fills that array.
 * Params pairs a template with its array, Show turns an entry into text, and FailedAssertion turns
 * an expected assertion into its message, so table rows can be compared as strings. The argument
 * vector is process-wide: SetArgs has to run before ProcessCLI, which consumes the items. The last
 * tests run a small program through Lifecycle::Run and check its output and exit status.
 */
#include "support/ArgsSupport.h"

#include "ArgsFixture.h"
#include "platform/TemplateParser.h"
#include "support/Assertions.h"
#include "support/DynStr0.h"
#include "support/Lifecycle.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace ArgsSupport;
using argsfixture::SetArgs;

// Requesters answer at once in unattended tests.
const bool answersSet = setenv("VANTOR_ANSWERS", "", 1) == 0;

// The qualifiers set type and duty: /A makes an item required, /S makes it a switch stored in
// BoolParam, and /K accepts a value only together with its keyword. "-CmdPipeName=-cp" gives one
// item two names, so "-cp a" and "-CmdPipeName=a" fill the same entry.
const char* const ViewerTemplate = "-InFile/A,-Pause/S";
const char* const PlayerTemplate = "-CmdPipeName=-cp/K,-StatePipeName=-sp/K";

DynStr Dyn(std::string_view text) {
    DynStr d;
    DynStr0::dStrInC(text, d);
    return d;
}

// The message of the assertion that `step` fails, or "" when it passes.
template <typename Step>
std::string FailedAssertion(Step step) {
    testing::internal::CaptureStderr();
    bool failed = false;
    try {
        step();
    } catch (const Assertions::AssertException&) {
        failed = true;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    if (!failed) return "";
    // The output starts like "Assertion Idlebot: no pen for the colour\n", with the requester's
    // line after it. The message is what stands between the first ": " and the next newline, here
    // "no pen for the colour". Without a ": " the whole output comes back, so a failing comparison
    // shows it.
    const size_t colon = err.find(": ");
    const size_t end = err.find('\n', colon);
    return colon == std::string::npos ? err : err.substr(colon + 2, end - colon - 2);
}

// An array for a template, disposed at the end of the test.
struct Params {
    DynStr templ;
    ParamsArray array = nullptr;

    explicit Params(std::string_view text) : templ(Dyn(text)) { AllocParamsArray(templ, array); }
    // Needs the template the array was made from, since a different one makes DisposeParamsArray
    // assert. Destructors are noexcept by default, so an assertion thrown here would end the test
    // program.
    ~Params() { DisposeParamsArray(templ, array); }
    ParamEntry& operator[](size_t i) { return array[i]; }
};

// What an entry holds: "-" when not given, else its value by type.
std::string Show(const ParamEntry& e) {
    // Tested first, because an entry can still hold an earlier value while given is false.
    if (!e.given) return "-";
    switch (e.ptype) {
    case NumType: return std::to_string(e.NumParam);
    case BoolType: return e.BoolParam ? "on" : "off";
    case StrType: return std::string(e.StrParam.view());
    }
    return "?";
}

TEST(ArgsSupport, TemplateScanning) {
    struct Case {
        std::string templ;
        std::vector<ParamType> types;
        std::vector<ParamFlavor> flavors;
    };
    // Empty items between commas are skipped, so "A,,B" has two, while an item of nothing but a
    // blank ends the scan, so "A, ,B" has one. A slash in first place belongs to the name, which
    // makes "/S" a string but " /S" a switch. Qualifiers count in upper case, so "X/s" is a
    // string. "A/S/N" is a number and "B/T/S" a switch.
    const Case cases[] = {
        {"", {}, {}},
        {",,,", {}, {}},
        {"A,,B", {StrType, StrType}, {SingleFlavor, SingleFlavor}},
        {"A, ,B", {StrType}, {SingleFlavor}},
        {"A, B/S", {StrType, BoolType}, {SingleFlavor, SingleFlavor}},
        {"X/s", {StrType}, {SingleFlavor}},
        {"/S", {StrType}, {SingleFlavor}},
        {"/M", {StrType}, {SingleFlavor}},
        {" /S", {BoolType}, {SingleFlavor}},
        {"N/N,S/S,T/T,M/M,K/K",
         {NumType, BoolType, BoolType, StrType, StrType},
         {SingleFlavor, SingleFlavor, SingleFlavor, MultiFlavor, SingleFlavor}},
        {"A/S/N,B/T/S", {NumType, BoolType}, {SingleFlavor, SingleFlavor}},
        {"A  ,B  ,", {StrType, StrType}, {SingleFlavor, SingleFlavor}},
        {ViewerTemplate, {StrType, BoolType}, {SingleFlavor, SingleFlavor}},
        {PlayerTemplate, {StrType, StrType}, {SingleFlavor, SingleFlavor}},
    };
    for (const Case& c : cases) {
        const DynStr t = Dyn(c.templ);
        const int32_t n = NumParamsFromTemplate(t);
        // Fatal, because the loop below indexes types and flavors up to n; a larger count would
        // read past their ends.
        ASSERT_EQ(n, static_cast<int32_t>(c.types.size())) << c.templ;
        // The parser reads as many items, so its slots match the entries.
        EXPECT_EQ(platform::TemplateItemCount(c.templ), n) << c.templ;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(ParamTypeFromTemplate(t, i), c.types[i]) << c.templ << " item " << i;
            EXPECT_EQ(ParamFlavorFromTemplate(t, i), c.flavors[i]) << c.templ << " item " << i;
        }
        // n is one past the last item, and 0 for a template without items, so both lookups have to
        // assert instead of returning a default.
        EXPECT_EQ(FailedAssertion([&] { ParamTypeFromTemplate(t, n); }),
                  "Bad template in ParamTypeFromTemplate")
            << c.templ;
        EXPECT_EQ(FailedAssertion([&] { ParamFlavorFromTemplate(t, n); }),
                  "Bad template in ParamFlavorFromTemplate")
            << c.templ;
    }
}

TEST(ArgsSupport, ScanStopsWhenTheActionSaysSo) {
    ScanState state;
    // The action's result decides whether the scan goes on: A makes the count 1 and returns true,
    // B makes it 2 and returns false, and C is not handed over.
    ScanTemplate("A,B,C", -1, state, [](std::string_view item, ScanState& s) {
        ++s.count;
        return item != "B";
    });
    EXPECT_EQ(state.count, 2);
}

TEST(ArgsSupport, EntryOperations) {
    for (ParamType type : {NumType, BoolType, StrType}) {
        ParamEntry e;
        InitParamEntry(type, e);
        EXPECT_EQ(e.ptype, type);
        EXPECT_FALSE(e.given);
        EXPECT_EQ(e.NumParam, 0);
        EXPECT_FALSE(e.BoolParam);
        EXPECT_FALSE(e.StrParam.text); // No buffer until first use.

        // Number and switch are set whatever the type, but a buffer is made just for a string
        // entry. The other two types therefore reach DisposeParamEntry without one, and it has to
        // cope with that.
        e.given = true;
        e.NumParam = 5;
        e.BoolParam = true;
        if (type == StrType) DynStr0::dStrInC("value", e.StrParam);
        ClrParamEntry(e);
        EXPECT_FALSE(e.given);
        EXPECT_EQ(e.ptype, type);
        if (type == NumType) {
            EXPECT_EQ(e.NumParam, 0);
        } else if (type == BoolType) {
            EXPECT_FALSE(e.BoolParam);
        } else {
            ASSERT_TRUE(e.StrParam.text); // Emptied, capacity kept.
            EXPECT_EQ(e.StrParam.length, 0u);
            EXPECT_EQ(e.StrParam.capacity, 5u);
        }

        DisposeParamEntry(e);
        EXPECT_FALSE(e.StrParam.text);
        EXPECT_EQ(e.StrParam.capacity, 0u);
        EXPECT_EQ(e.ptype, type);
    }
}

TEST(ArgsSupport, ArraysFollowTheirTemplate) {
    const DynStr t = Dyn("Name/A,Count/N,Verbose/S,Files/M");
    ParamsArray array = nullptr;
    AllocParamsArray(t, array);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array[0].ptype, StrType);
    EXPECT_EQ(array[1].ptype, NumType);
    EXPECT_EQ(array[2].ptype, BoolType);
    EXPECT_EQ(array[3].ptype, StrType);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(array[i].given);

    // One item against an array of four entries. The failed call must leave the array intact,
    // because the next one disposes the same array with its own template.
    const DynStr other = Dyn("Name/A");
    EXPECT_EQ(FailedAssertion([&] { DisposeParamsArray(other, array); }),
              "Bad template in DisposeParamsArray");
    DisposeParamsArray(t, array);
    EXPECT_EQ(array, nullptr);
}

struct LineCase {
    std::string templ;
    std::string line;
    bool ok;
    std::vector<std::string> entries; // As Show gives them.
};

void CheckLine(const LineCase& c) {
    Params p(c.templ);
    DynStr argstr = Dyn(c.line);
    const bool ok = GetParams(argstr, p.templ, p.array);
    EXPECT_EQ(ok, c.ok) << c.templ << " [" << c.line << "]: " << platform::ArgsFault();
    std::vector<std::string> shown;
    for (size_t i = 0; i < c.entries.size(); ++i) shown.push_back(Show(p[i]));
    EXPECT_EQ(shown, c.entries) << c.templ << " [" << c.line << "]";
    // The caller's line ends in a newline afterwards.
    EXPECT_EQ(argstr.view().back(), '\n');
}

TEST(ArgsSupport, GetParamsFillsTheEntries) {
    // Keywords match in either case and take their value after a blank or an equals sign. "a b"
    // fails because the second word has no item to fill, and "-Pause" alone fails because -InFile
    // is required; its switch is then not reported as given either. PlayerTemplate has no /A and
    // accepts an empty line. A /M item gathers its values in one string, quoted and one blank
    // apart.
    const LineCase cases[] = {
        {ViewerTemplate, "game.trace", true, {"game.trace", "-"}},
        {ViewerTemplate, "-InFile \"My File\" -Pause\n", true, {"My File", "on"}},
        {ViewerTemplate, "-pause -infile=x.trace", true, {"x.trace", "on"}},
        {ViewerTemplate, "", false, {"-", "-"}},
        {ViewerTemplate, "-Pause", false, {"-", "-"}},
        {ViewerTemplate, "a b", false, {"-", "-"}},
        {PlayerTemplate, "-cp a -sp b", true, {"a", "b"}},
        {PlayerTemplate, "-CmdPipeName=a -StatePipeName b", true, {"a", "b"}},
        {PlayerTemplate, "", true, {"-", "-"}},
        {PlayerTemplate, "-xx a", false, {"-", "-"}},
        {"Count/N/A,Verbose/T", "count=-12 verbose", true, {"-12", "on"}},
        {"Count/N", "12.5", false, {"-"}},
        {"Files/M", "x \"y z\"", true, {"\"x\" \"y z\""}},
        {"X/s", "anything", false, {"-"}}, // The parser reads no lower-case qualifier.
    };
    for (const LineCase& c : cases) CheckLine(c);
}

TEST(ArgsSupport, GetParamsKeepsValuesNotGivenAgainAndAppendsLists) {
    Params p(PlayerTemplate);
    DynStr line = Dyn("-cp first");
    ASSERT_TRUE(GetParams(line, p.templ, p.array));
    DynStr next = Dyn("-sp second");
    ASSERT_TRUE(GetParams(next, p.templ, p.array));
    // The second line leaves -cp out, so its entry loses given but keeps the text. Show would give
    // "-" here, hence the direct read.
    EXPECT_FALSE(p[0].given);
    EXPECT_EQ(p[0].StrParam.view(), "first");
    EXPECT_EQ(Show(p[1]), "second");

    Params m("Files/M");
    DynStr xy = Dyn("x y");
    ASSERT_TRUE(GetParams(xy, m.templ, m.array));
    EXPECT_EQ(m[0].StrParam.view(), "\"x\" \"y\"");
    // The same line runs again, and its items land straight behind the old ones with no blank
    // between the two lists. Clearing the entry is what empties the text.
    ASSERT_TRUE(GetParams(xy, m.templ, m.array));
    EXPECT_EQ(m[0].StrParam.view(), "\"x\" \"y\"\"x\" \"y\"");
}

TEST(ArgsSupport, GetParamsChecksTheEntriesAgainstTheTemplate) {
    Params p(ViewerTemplate);
    p[1].ptype = StrType;
    DynStr line = Dyn("x");
    EXPECT_EQ(FailedAssertion([&] { GetParams(line, p.templ, p.array); }),
              "GetParams:ptype mismatch");
    // Put back so that the array fits its own template again, for the next check and for the
    // destructor.
    p[1].ptype = BoolType;

    // An array made for another template.
    const DynStr longer = Dyn("A,B,C");
    // A agrees with entry 0, but B is a string where entry 1 is a switch, and that raises the
    // mismatch.
    EXPECT_EQ(FailedAssertion([&] { GetParams(line, longer, p.array); }),
              "GetParams:ptype mismatch");
}

// ProcessCLI on an argument vector: every element arrives exactly as given.
struct CliCase {
    std::string templ;
    std::vector<std::string> args;
    bool ok;
    std::vector<std::string> entries;
};

TEST(ArgsSupport, ProcessCLIDeliversEveryElementAsGiven) {
    const std::string path = "/data/" + std::string(300, 'd') + "/run 1.trace";
    // Blanks, quotes, "*", tabs and newlines come through unchanged. "a=b c.trace" is a plain
    // value because a names no item, "-InFile" takes the next element even when it reads "-Pause",
    // and an empty element still counts as given. A bare value fails against PlayerTemplate, whose
    // /K items need their keyword.
    const CliCase cases[] = {
        {ViewerTemplate, {"-InFile", "My File", "-Pause"}, true, {"My File", "on"}},
        {ViewerTemplate, {"My File"}, true, {"My File", "-"}},
        {ViewerTemplate, {"-InFile=My File"}, true, {"My File", "-"}},
        {ViewerTemplate,
         {"-Pause", "say \"hi\" *now*.trace"},
         true,
         {"say \"hi\" *now*.trace", "on"}},
        {ViewerTemplate, {"a=b c.trace"}, true, {"a=b c.trace", "-"}},
        {ViewerTemplate,
         {"\xc3\xa4rger \xe2\x82\xac.trace"},
         true,
         {"\xc3\xa4rger \xe2\x82\xac.trace", "-"}},
        {ViewerTemplate, {"tab\tand\nnewline"}, true, {"tab\tand\nnewline", "-"}},
        {ViewerTemplate, {"*\"", "-Pause"}, true, {"*\"", "on"}},
        {ViewerTemplate, {"-InFile", "-Pause"}, true, {"-Pause", "-"}},
        {ViewerTemplate, {"-InFile", ""}, true, {"", "-"}},
        {ViewerTemplate, {path}, true, {path, "-"}},
        {ViewerTemplate, {}, false, {"-", "-"}},
        {ViewerTemplate, {"-Pause"}, false, {"-", "-"}},
        {ViewerTemplate, {"a", "b"}, false, {"-", "-"}},
        {PlayerTemplate, {"-cp", "a", "-sp", "b"}, true, {"a", "b"}},
        {PlayerTemplate,
         {"-sp=/tmp/state pipe", "-CP", "/tmp/\"cmd\""},
         true,
         {"/tmp/\"cmd\"", "/tmp/state pipe"}},
        {PlayerTemplate, {}, true, {"-", "-"}},
        {PlayerTemplate, {"-cp"}, false, {"-", "-"}},
        {PlayerTemplate, {"--unknown", "x"}, false, {"-", "-"}},
        {PlayerTemplate, {"a"}, false, {"-", "-"}},
    };
    for (const CliCase& c : cases) {
        // Restarts the argument source for this row. Params is made anew as well, so no value
        // carries over from the row before.
        SetArgs(c.args);
        Params p(c.templ);
        EXPECT_EQ(ProcessCLI(std::string_view(c.templ), p.array), c.ok)
            << c.templ << " " << testing::PrintToString(c.args);
        std::vector<std::string> shown;
        for (size_t i = 0; i < c.entries.size(); ++i) shown.push_back(Show(p[i]));
        EXPECT_EQ(shown, c.entries) << c.templ << " " << testing::PrintToString(c.args);
        EXPECT_FALSE(ProgramArgs::IsArgPresent()); // The items are consumed.
    }
}

// A line that does not fit comes with a sentence naming the argument or value; a line
// that fits leaves the text as it was.
TEST(ArgsSupport, ProcessCLISaysWhatDidNotFit) {
    struct Case {
        std::string templ;
        std::vector<std::string> args;
        std::string why;
    };
    const Case cases[] = {
        {ViewerTemplate, {}, "-InFile is required"},
        {ViewerTemplate, {"a", "b"}, "unexpected argument \"b\""},
        {ViewerTemplate, {"a", "-Pause=yes"}, "-Pause takes no value"},
        {PlayerTemplate, {"-cp"}, "-cp wants a value after it"},
        {PlayerTemplate, {"--unknown", "x"}, "unknown option \"--unknown\""},
        {PlayerTemplate, {"-SP", "a", "-StatePipeName", "b"}, "-StatePipeName is given twice"},
        {"Count/N/K", {"count", "7x"}, "Count wants a number, not \"7x\""},
        {PlayerTemplate, {"-cp", "a"}, "untouched"},
    };
    for (const Case& c : cases) {
        SetArgs(c.args);
        Params p(c.templ);
        // A marker that doubles as the expected result: a row whose why is "untouched" has to
        // return true and leave this text alone.
        std::string why = "untouched";
        EXPECT_EQ(ProcessCLI(std::string_view(c.templ), p.array, why), c.why == "untouched")
            << testing::PrintToString(c.args);
        EXPECT_EQ(why, c.why) << testing::PrintToString(c.args);
    }
}

TEST(ArgsSupport, ProcessCLIKeepsLongElementsWholeAcrossItsReadPieces) {
    // The line is read from the elements in pieces of 256 characters; elements around and
    // beyond that length put the piece edges at various places, also inside a quoted
    // element's escape ("*\"" at 255 and 256) and inside a keyword=value form.
    const std::string escapeAtEdge = std::string(254, 'a') + "\" b " + std::string(300, 'c');
    // In the first argument form below, the opening quote takes position 0 and the 254 letters
    // positions 1 to 254. The escape's "*" thus lands at 255, the end of the first piece, and its
    // quote at 256, the start of the next.
    std::vector<std::string> values = {escapeAtEdge};
    for (size_t length : {255u, 256u, 257u, 511u, 512u, 513u, 1500u}) {
        std::string value;
        // Counting gives "0.1.2.3." and so on, so a lost, doubled or swapped piece changes the
        // text, which a run of one letter could hide. The loop may overshoot: for 255 it stops at
        // 257 characters, and resize cuts off two.
        for (int i = 0; value.size() < length; ++i) value += std::to_string(i) + '.';
        value.resize(length);
        values.push_back(value);
        values.push_back(value.substr(0, length / 2) + ' ' + value.substr(length / 2));
    }
    for (const std::string& value : values) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{value, "-Pause"},
              std::vector<std::string>{"-InFile=" + value, "-Pause"},
              std::vector<std::string>{"-Pause", "-InFile", value}}) {
            SetArgs(args);
            Params p(ViewerTemplate);
            ASSERT_TRUE(ProcessCLI(std::string_view(ViewerTemplate), p.array))
                << testing::PrintToString(args);
            EXPECT_EQ(Show(p[0]), value) << testing::PrintToString(args);
            EXPECT_EQ(Show(p[1]), "on");
        }
    }
}

// A program as the viewer is built: the body takes its parameters, and the module's
// termination step releases them at every end of the program.
DynStr viewerTemplate;
ParamsArray viewerParams = nullptr;

void ViewerTerm() {
    // The array goes first, because DisposeParamsArray still needs the template. It also sets the
    // pointer to null, ready for another run.
    DisposeParamsArray(viewerTemplate, viewerParams);
    DynStr0::dStrDispose(viewerTemplate);
}

int ViewerBody() {
    // Template and array are set before the call that can end the program, by a help request
    // inside ProcessCLI or by the assertion around it, so ViewerTerm finds both.
    viewerTemplate = Dyn(ViewerTemplate);
    AllocParamsArray(viewerTemplate, viewerParams);
    Assertions::Assert(ProcessCLI(std::string_view(ViewerTemplate), viewerParams),
                       "Bad CLI Params");
    std::printf("file [%s]\n", viewerParams[0].StrParam.c_str());
    return 0;
}

int RunViewer(std::vector<std::string> args) {
    std::vector<std::string> storage = {"/usr/bin/vantorscope"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    // The pointers lead into storage, so it must not change from here on; both vectors last until
    // Run returns.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    return Lifecycle::Run(static_cast<int>(storage.size()), argv.data(),
                          {{"Assertions", Assertions::Init, Assertions::Term},
                           {"ProgramArgs", ProgramArgs::Init, ProgramArgs::Term},
                           {"Viewer", nullptr, ViewerTerm}},
                          ViewerBody);
}

TEST(ArgsSupport, HelpPrintsTheUsageAndEndsTheProgramWithStatusZero) {
    for (const char* help : {"?", "--help"}) {
        testing::internal::CaptureStdout();
        const int status = RunViewer({help});
        EXPECT_EQ(status, 0) << help;
        // The name is the last part of the program path, followed by the template as written. No
        // "file" line appears, so the body was left inside ProcessCLI.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Usage: vantorscope -InFile/A,-Pause/S\n");
    }
}

TEST(ArgsSupport, ABadLineEndsTheProgramWithBadCLIParams) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunViewer({}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad CLI Params"), std::string::npos);

    testing::internal::CaptureStdout();
    // A second run in the same process relies on ViewerTerm having released what the failed run
    // set up.
    EXPECT_EQ(RunViewer({"-Pause", "My \"Game\".trace"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "file [My \"Game\".trace]\n");
}

} // namespace
