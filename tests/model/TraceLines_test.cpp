// Lines that cross the reader's block edges: every part of a line read before a refill
// must still be there after it, whatever the line's length and wherever the edge falls.

#include "TraceTestSupport.h"
#include "model/TraceLines.h"
#include "tests/paths/BuildPaths.h"

#include <cstdio>

using namespace VantorSpecs;
using namespace TraceTest;

namespace {

constexpr std::size_t Block = TraceLines::LineReader::BlockSize;

// Short lines that fill exactly `bytes` bytes of the file (line feeds included).
std::vector<std::string> Filler(std::size_t bytes) {
    std::vector<std::string> lines;
    while (bytes > 81) {
        char line[48];
        std::snprintf(line, sizeof line, "# filler line %06zu of forty characters", lines.size());
        lines.emplace_back(line);
        bytes -= lines.back().size() + 1;
    }
    if (bytes > 0) lines.emplace_back(bytes - 1, 'f');
    return lines;
}

// A line of `length` characters made of counted tokens ("0 1 2 ... 1234 12"), so that a
// lost or misplaced piece changes it.
std::string Counted(std::size_t length) {
    std::string line;
    for (int i = 0; line.size() < length; ++i) line += std::to_string(i) + ' ';
    line.resize(length);
    return line;
}

// Writes the lines, each with its line feed, and reads them back both ways the line
// reader offers: copied into a string that starts as small as the trace reader's, and as
// views (in place in the block, or put together in such a string). Checks each line, the
// end, and that the string has grown to hold every line read, whichever way.
void ExpectReadBack(const std::vector<std::string>& lines) {
    ScratchDir dir;
    const std::string path = dir.File("lines.txt");
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    WriteText(path, text);

    for (const bool views : {false, true}) {
        SCOPED_TRACE(views ? "read as views" : "read as copies");
        TraceLines::LineReader reader;
        ASSERT_TRUE(reader.Open(path.c_str())) << path;
        DynStr line;
        DynStr0::dStrCreate(line, 132);
        std::string_view got;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (views) {
                ASSERT_TRUE(reader.ReadLineView(got, line)) << "line " << i << " was not read";
            } else {
                ASSERT_TRUE(reader.ReadLine(line)) << "line " << i << " was not read";
                got = line.view();
                ASSERT_EQ(line.c_str()[line.length], '\0') << "line " << i;
            }
            ASSERT_EQ(got.size(), lines[i].size()) << "length of line " << i;
            ASSERT_TRUE(got == lines[i]) << "line " << i << " differs";
            ASSERT_GE(line.capacity, lines[i].size()) << "room after line " << i;
        }
        EXPECT_FALSE(views ? reader.ReadLineView(got, line) : reader.ReadLine(line));
    }
}

TEST(LineReader, ALongerLineKeepsWhatWasReadBeforeABlockEdge) {
    // The long line is longer than every line before it and starts `before` characters
    // ahead of the first block edge.
    constexpr std::size_t Long = 3000;
    struct Case {
        const char* what;
        std::size_t length;
        std::size_t before;
    };
    const Case cases[] = {
        {"edge before the line", Long, 0},
        {"edge after its first character", Long, 1},
        {"edge inside a token", Long, 1003},
        {"edge after a blank", Long, 1002},
        {"first part longer than the starting buffer", Long, 200},
        {"edge before its last character", Long, Long - 1},
        {"edge just before the line feed", Long, Long},
        {"edge just after the line feed", Long, Long + 1},
        {"line of several blocks", 3 * Block + 777, 1000},
        {"line of several blocks ending at an edge", 2 * Block + 1000, 1000},
        {"line of several blocks starting at an edge", 2 * Block + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = Filler(Block - c.before);
        lines.push_back(Counted(c.length));
        lines.push_back("a short line after it");
        lines.push_back(Counted(c.length / 2)); // Fits the grown buffer.
        ExpectReadBack(lines);
    }
}

TEST(LineReader, EveryLineLongerThanTheOneBeforeAcrossManyEdges) {
    // Each line needs a larger buffer than the one before, and the edges fall at ever
    // other places of them.
    std::vector<std::string> lines{"x"};
    for (std::size_t length = 140; length < 8 * Block; length = length * 21 / 10)
        lines.push_back(Counted(length));
    ExpectReadBack(lines);
}

// ---- Through the trace reader ----

// The first `count` snapshots of the sample trace (the text up to the next snapshot line).
std::string SampleSnapshots(int count) {
    const std::string sample = ReadText(buildpaths::SourceDir() + "/samples/demo.trace");
    std::size_t at = 0;
    for (int n = 1; n <= count; ++n) {
        at = sample.find("\nsnapshot", at + 1);
        if (at == std::string::npos) return {};
    }
    return sample.substr(0, at + 1);
}

// The first differing field of two snapshots, or "" when they are the same.
std::string Difference(const Snapshot& a, const Snapshot& b) {
    if (a.time != b.time) return "time";
    for (std::size_t i = 0; i < a.pucks.size(); ++i) {
        if (a.pucks[i].pos.x != b.pucks[i].pos.x || a.pucks[i].pos.y != b.pucks[i].pos.y ||
            a.pucks[i].color != b.pucks[i].color)
            return "puck " + std::to_string(i);
    }
    for (std::size_t i = 0; i < a.bumpers.size(); ++i) {
        if (a.bumpers[i].pos.x != b.bumpers[i].pos.x || a.bumpers[i].pos.y != b.bumpers[i].pos.y ||
            a.bumpers[i].color != b.bumpers[i].color)
            return "bumper " + std::to_string(i);
    }
    for (std::size_t k = 0; k < a.sleds.size(); ++k) {
        const Sled& s = a.sleds[k];
        const Sled& t = b.sleds[k];
        if (s.pos.x != t.pos.x || s.pos.y != t.pos.y || s.dir != t.dir || s.color != t.color ||
            s.trailHeadPos != t.trailHeadPos || s.trailNumPoints != t.trailNumPoints)
            return "sled " + std::to_string(k);
        for (std::size_t i = 0; i < s.trail.size(); ++i) {
            if (s.trail[i].x != t.trail[i].x || s.trail[i].y != t.trail[i].y)
                return "trail point " + std::to_string(i) + " of sled " + std::to_string(k);
        }
    }
    return "";
}

// A comment header of about `bytes` bytes, in lines of varied lengths.
std::string Header(std::size_t bytes) {
    std::string header;
    for (int n = 0; header.size() < bytes; ++n)
        header += "# header line " + std::to_string(n) + ' ' + std::string(n % 97, '-') + '\n';
    return header;
}

class TraceLongLines : public ::testing::Test {
  protected:
    void SetUp() override { TraceFileIO::Init(); }
    void TearDown() override { TraceFileIO::Term(); }

    // Every read starts with a fresh module, whose line buffer has its first size.
    ReadResult Read(const std::string& text) {
        TraceFileIO::Term();
        TraceFileIO::Init();
        const std::string path = dir.File("t.trace");
        WriteText(path, text);
        return ReadTrace(path);
    }

    ScratchDir dir;
};

TEST_F(TraceLongLines, HeaderInFrontOfTheSampleChangesNothing) {
    const std::string body = SampleSnapshots(100);
    ASSERT_FALSE(body.empty()) << "samples/demo.trace holds fewer than 101 snapshots";
    const ReadResult plain = Read(body + "end\n");
    ASSERT_EQ(plain.failure, "");
    ASSERT_EQ(plain.snapshots.size(), 100u);
    // Headers of about 9 KB move every line of the trace to another place in its block.
    for (std::size_t bytes = 8800; bytes <= 9400; bytes += 100) {
        const std::string header = Header(bytes);
        SCOPED_TRACE("header of " + std::to_string(header.size()) + " bytes");
        const ReadResult r = Read(header + body + "end\n");
        EXPECT_EQ(r.failure, "");
        ASSERT_EQ(r.snapshots.size(), plain.snapshots.size());
        for (std::size_t n = 0; n < r.snapshots.size(); ++n)
            ASSERT_EQ(Difference(r.snapshots[n], plain.snapshots[n]), "") << "snapshot " << n;
    }
}

TEST_F(TraceLongLines, TrailLineWithManyBlanksCrossingABlockEdge) {
    struct Case {
        std::size_t blanks;
        const char* points; // After the blanks.
        uint32_t count;
    };
    const Case cases[] = {
        {60000, "", 0},     {65000, "", 0},         {140000, "", 0},
        {65000, " 7 8", 1}, {65000, " 1 2 3 4", 2}, {3 * Block, " 1 2 3 4", 2},
    };
    // Full pucks put the trail line about 1.7 KB into the file.
    const std::vector<std::string> pucks(NumPucks, " 123.4 567.8 1");
    for (const Case& c : cases) {
        const std::string trail = std::to_string(c.count) + std::string(c.blanks, ' ') + c.points;
        SCOPED_TRACE("trail line of " + std::to_string(trail.size()) + " characters");
        const ReadResult r = Read(SnapshotText("40", pucks, {"1 2 1"}, {"5 6 0.5 0", trail}) +
                                  SnapshotText("80", {"9 9 2"}, {}, {}) + "end\n");
        EXPECT_EQ(r.failure, "");
        ASSERT_EQ(r.snapshots.size(), 2u);
        const Sled& sled = r.snapshots[0].sleds[0];
        EXPECT_EQ(sled.pos.x, 5.0f);
        ASSERT_EQ(sled.trailNumPoints, c.count);
        if (c.count > 0) {
            EXPECT_EQ(sled.trail[0].x, c.count == 1 ? 7.0f : 1.0f);
            EXPECT_EQ(sled.trail[c.count - 1].y, c.count == 1 ? 8.0f : 4.0f);
        }
        EXPECT_EQ(r.snapshots[1].pucks[0].pos.x, 9.0f);
    }
}

} // namespace
