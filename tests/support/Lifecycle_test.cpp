/*
 * Checks that started modules are ended once, in reverse order, whichever way a program or scope
 * is left. The modules A, B and C do nothing but record their steps in one shared trace, and two
 * more globals choose which step fails and how. A test sets those two, runs the modules through
 * Lifecycle::Run or a Lifecycle::Scope, and compares the trace. Run turns a failure into an exit
 * status, while Scope lets the exception reach its caller. The last test covers the assertion that
 * such failures use.
 */
#include "support/Lifecycle.h"

#include "platform/Process.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

std::string trace;  // What ran, in order: "+A" for A's start, "-A" for its end.
std::string failAt; // The step that fails: "+B" fails B's start, "body" the body.
// Matters just for the step named in failAt; with an empty name nothing fails.
enum class How { Assert, Exception, Exit } how;

void Step(const std::string& step) {
    // Recorded before it can fail, so the failing step shows up too: a failing start of B gives
    // "+A +B -B -A ".
    trace += step + " ";
    if (step != failAt) return;
    switch (how) {
    case How::Assert: Assertions::Assert(false, "boom"); break;
    case How::Exception: throw std::runtime_error("boom");
    // Status 7 differs from the 1 of the other failures, which shows that the requested status is
    // passed on.
    case How::Exit: throw platform::ProgramExit{7};
    }
}

int Body() {
    Step("body");
    return 0;
}

// The order matters: Assertions starts first and ends last, so it is ready while the others run.
// It leaves no mark in the trace.
const Lifecycle::ModuleList Modules = {{"Assertions", Assertions::Init, Assertions::Term},
                                       {"A", [] { Step("+A"); }, [] { Step("-A"); }},
                                       {"B", [] { Step("+B"); }, [] { Step("-B"); }},
                                       {"C", [] { Step("+C"); }, [] { Step("-C"); }}};

int RunProgram() {
    // A writable array, since argv holds pointers to non-const char. The folder is there for the
    // program name test.
    char name[] = "/usr/bin/lifecycle-test";
    char* argv[] = {name, nullptr};
    trace.clear();
    return Lifecycle::Run(1, argv, Modules, Body);
}

// Runs the body inside a scope of the modules, leaving it early when asked; says how the
// scope was left: "end", "return" or "exception".
std::string InScope(bool leaveEarly) {
    trace.clear();
    try {
        const Lifecycle::Scope scope(Modules);
        Body();
        if (leaveEarly) return "return";
        // Marks the normal end of the block. The scope ends after this line, so "last " stands
        // before "-C".
        trace += "last ";
    } catch (...) {
        return "exception";
    }
    return "end";
}

struct Case {
    std::string failAt;
    How how;
    // What Run returns: the body's 0, the status of a ProgramExit, or 1 for other failures, a
    // failing end step among them.
    int status;
    std::string trace;
};

TEST(Lifecycle, EveryEndRunsTheStartedModulesEndsOnceInReverse) {
    const Case cases[] = {
        {"", How::Assert, 0, "+A +B +C body -C -B -A "},
        {"body", How::Assert, 1, "+A +B +C body -C -B -A "},
        {"body", How::Exception, 1, "+A +B +C body -C -B -A "},
        {"body", How::Exit, 7, "+A +B +C body -C -B -A "},
        {"+B", How::Assert, 1, "+A +B -B -A "},
        {"+B", How::Exception, 1, "+A +B -B -A "},
        // A failing end step does not stop the others.
        {"-B", How::Exception, 1, "+A +B +C body -C -B -A "},
    };
    for (const Case& c : cases) {
        failAt = c.failAt;
        how = c.how;
        EXPECT_EQ(RunProgram(), c.status) << "failing at " << c.failAt;
        EXPECT_EQ(trace, c.trace) << "failing at " << c.failAt;
    }
}

struct ScopeCase {
    std::string failAt;
    How how;
    bool leaveEarly;
    // How InScope says it was left, not what failed: a failing end step still gives "end".
    std::string left;
    std::string trace;
};

TEST(LifecycleScope, EveryWayOutEndsTheStartedModulesOnceInReverse) {
    const ScopeCase cases[] = {
        {"", How::Assert, false, "end", "+A +B +C body last -C -B -A "},
        {"", How::Assert, true, "return", "+A +B +C body -C -B -A "},
        {"body", How::Assert, false, "exception", "+A +B +C body -C -B -A "},
        {"body", How::Exception, false, "exception", "+A +B +C body -C -B -A "},
        {"body", How::Exit, false, "exception", "+A +B +C body -C -B -A "},
        // A failing start ends what has started, itself included, before the exception
        // leaves the constructor.
        {"+B", How::Exception, false, "exception", "+A +B -B -A "},
        {"+B", How::Exit, false, "exception", "+A +B -B -A "},
        // A failing end step is reported and does not stop the others.
        {"-B", How::Exception, false, "end", "+A +B +C body last -C -B -A "},
    };
    for (const ScopeCase& c : cases) {
        failAt = c.failAt;
        how = c.how;
        // Captured anew for each case, so a report cannot be counted for the next one.
        testing::internal::CaptureStderr();
        EXPECT_EQ(InScope(c.leaveEarly), c.left) << "failing at " << c.failAt;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(trace, c.trace) << "failing at " << c.failAt;
        const bool reported = err.find("unhandled exception: boom") != std::string::npos;
        // Just the failing end step is reported by the scope; other exceptions travel on to the
        // catch in InScope.
        EXPECT_EQ(reported, c.failAt == "-B") << "failing at " << c.failAt << ": " << err;
    }
}

TEST(Lifecycle, JoinKeepsTheOrderOfItsParts) {
    // The null steps do no harm, as the joined list is not run. Modules appears twice to show that
    // duplicates are kept.
    const Lifecycle::Module own[] = {{"D", nullptr, nullptr}};
    const Lifecycle::ModuleList joined = Lifecycle::Join({Modules, own, Modules});
    std::string names;
    for (const Lifecycle::Module& m : joined) names += std::string(m.name) + " ";
    EXPECT_EQ(names, "Assertions A B C D Assertions A B C ");
}

TEST(Lifecycle, ProgramNameIsTheBaseName) {
    // The tests above can leave a failing step set, and the globals outlive them.
    failAt.clear();
    RunProgram();
    EXPECT_EQ(platform::ProgramName(), "lifecycle-test");
}

TEST(Assertions, FailureRaisesTheAssertionExceptionAndSaysWhy) {
    testing::internal::CaptureStderr();
    try {
        Assertions::Assert(false, "Bad CLI Params");
        FAIL() << "Assert returned";
    } catch (const Assertions::AssertException& e) {
        EXPECT_TRUE(Assertions::IsAssertException());
        // The exception carries a fixed text; the message given to Assert goes to stderr.
        EXPECT_STREQ(e.what(), "Assert FALSE");
    }
    // True inside the handler, false again once it has been left.
    EXPECT_FALSE(Assertions::IsAssertException());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(": Bad CLI Params\n"), std::string::npos) << err;
    EXPECT_NO_THROW(Assertions::Assert(true, "never shown"));
}

} // namespace
