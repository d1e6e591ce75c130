// botcheck's trace source: the snapshots of a trace in order; a damaged one ends the source
// with the reader's message (snapshot, line, cause) once, and a missing file gives the
// reason at once.

#include "tools/botcheck/TraceSource.h"

#include "tests/paths/BuildPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(BotcheckTraceSource, ADamagedSnapshotEndsTheSourceWithTheReadersMessage) {
    const TempDir dir("botcheck-trace");
    const std::string tiny = buildpaths::SourceDir() + "/tests/tools/data/tiny.trace";
    std::ifstream in(tiny);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    text.replace(text.find("snapshot  1000.00"), 17, "snapshot  -1000.00");
    const std::string bad = dir.File("bad.trace");
    std::ofstream(bad) << text;

    std::string error;
    Botcheck::SnapshotSource source = Botcheck::TraceSource(bad, error);
    ASSERT_TRUE(source) << error;
    VantorSpecs::Snapshot s;
    ::testing::internal::CaptureStderr();
    int read = 0;
    while (source(s)) ++read;
    EXPECT_FALSE(source(s)) << "the source stays ended";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "botcheck: TraceFileIO: ReadTime() FAILED\n" + bad +
                  ": snapshot 3, line 250: the time -1000.00 ms is before the start of the "
                  "match\nbotcheck: the match ends at this snapshot\n");
    EXPECT_EQ(read, 2);

    const Botcheck::SnapshotSource none = Botcheck::TraceSource(dir.File("none.trace"), error);
    EXPECT_FALSE(none);
    EXPECT_EQ(error, "cannot open the trace file " + dir.File("none.trace") +
                         ": No such file or directory");
}

} // namespace
