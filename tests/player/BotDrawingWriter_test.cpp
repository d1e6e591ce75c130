/*
 * Checks the text that a Writer appends to its drawing file and the moment it gets there. The
 * first test queues records, compares the file before Flush and after the destructor, and then
 * feeds the same text to BotDrawing::Reader, so that writer and reader agree on the format. The
 * second switches the writer on and off through its environment variable.
 */
#include "player/BotDrawingWriter.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

using BotDrawing::Colour;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BotDrawingWriter, WritesRecordsThatReadAtFlushOnly) {
    TempDir dir("drawwriter");
    const std::string path = dir.File("draw.txt");
    std::ofstream(path) << "1 log from an earlier run\n"; // appended to, never replaced
    {
        BotDrawingWriter::Writer w(path);
        ASSERT_TRUE(w.Active());
        w.SetTurn(7);
        // A negative radius loses its sign: -12.0 is expected as 12.00.
        w.Circle("aim", Colour::Green, 10.0f, 20.5f, -12.0f);
        // The blank and the ! in the label become _, and NaN is written as 0.00.
        w.Line("my aim!", Colour::Yellow, 0, 800, -1.25f, std::numeric_limits<float>::quiet_NaN());
        // Labels are cut at 32 characters, so 40 give 32.
        w.Cross(std::string(40, 'c'), Colour::Red, 1, 2, 3);
        // An empty label becomes _, the inner line feed a blank, and white space at both ends
        // goes.
        w.Text("", Colour::White, 5, 6, "\tline one\nline two\r ");
        // Nothing but white space leaves no text, so no record follows.
        w.Text("t", Colour::White, 5, 6, " \n ");
        w.Log("thinking\x7f hard");
        EXPECT_EQ(Slurp(path), "1 log from an earlier run\n");
        EXPECT_TRUE(w.Flush());
        w.SetTurn(8);
        w.Log("");
    } // the writer flushes what is left when it goes
    const std::string want = "1 log from an earlier run\n"
                             "7 circle aim green 10.00 20.50 12.00\n"
                             "7 line my_aim_ yellow 0.00 800.00 -1.25 0.00\n"
                             "7 cross " +
                             std::string(32, 'c') +
                             " red 1.00 2.00 3.00\n"
                             "7 text _ white 5.00 6.00 line one line two\n"
                             "7 log thinking  hard\n"
                             "8 log\n";
    EXPECT_EQ(Slurp(path), want);
    BotDrawing::Reader reader;
    reader.Add(want);
    reader.Finish();
    EXPECT_EQ(reader.ProblemCount(), 0);
    // The earlier run's line and the six written here.
    EXPECT_EQ(reader.Records().size(), 7u);
}

TEST(BotDrawingWriter, WithoutAFileNothingIsWritten) {
    unsetenv(BotDrawingWriter::FileVariable);
    BotDrawingWriter::Writer unset;
    EXPECT_FALSE(unset.Active());
    unset.Log("nowhere");
    EXPECT_TRUE(unset.Flush());

    TempDir dir("drawwriter");
    const std::string path = dir.File("env.txt");
    setenv(BotDrawingWriter::FileVariable, path.c_str(), 1);
    {
        BotDrawingWriter::Writer fromEnv;
        EXPECT_TRUE(fromEnv.Active());
        fromEnv.Log("here");
    }
    unsetenv(BotDrawingWriter::FileVariable);
    // Turn 0 stands in front because SetTurn was not called.
    EXPECT_EQ(Slurp(path), "0 log here\n");
}

} // namespace
