// The parts of botcheck's report that keep a long match in a fixed amount of memory: the
// answer-time statistics, the list of turns above the budget that goes to a temporary
// file, and the JSON verdict written while the match runs.

#include "tools/botcheck/AnswerTimes.h"
#include "tools/botcheck/Engine.h"
#include "tools/botcheck/JsonVerdict.h"
#include "tools/botcheck/RepeatedViolations.h"
#include "tools/botcheck/TurnTimeLog.h"

#include "tests/support/TempDir.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Botcheck;

namespace {

// The percentile of the sorted times by the nearest rank.
double ExactPercentile(std::vector<double> times, double fraction) {
    std::sort(times.begin(), times.end());
    const double rank = std::ceil(fraction * static_cast<double>(times.size()));
    return times[static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(times.size()))) - 1];
}

// Every percentile is a time some turn had: one slow turn among twenty is the 99th
// percentile itself, not a value between it and the next.
TEST(BotcheckAnswerTimes, PercentilesAreTimesOfTurns) {
    struct Case {
        std::vector<double> times;
        double fraction, expected;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50}, 0.99, 50},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50}, 0.5, 1},
        {{2, 4}, 0.5, 2},
        {{2, 4, 8}, 0.5, 4},
        {{3}, 0.0, 3},
        {{3, 7}, 1.0, 7},
    };
    for (const Case& c : cases) {
        AnswerTimes times;
        for (size_t i = 0; i < c.times.size(); ++i) times.Add(static_cast<int>(i + 1), c.times[i]);
        EXPECT_DOUBLE_EQ(times.Percentile(c.fraction), c.expected)
            << c.times.size() << " times, fraction " << c.fraction;
    }
}

// A violation that comes back turn after turn is one line with its turns and a count.
TEST(BotcheckViolations, ARepeatedOneIsListedOnceWithItsTurns) {
    struct Case {
        std::vector<int> turns;
        const char* line;
    };
    const Case cases[] = {
        {{1}, "turn 1: bad"},
        {{1, 2}, "turn 1: bad (again on turn 2; 2 turns in all)"},
        {{1, 2, 3, 4, 5}, "turn 1: bad (again on turns 2-5; 5 turns in all)"},
        {{1, 3, 4, 6, 7, 8}, "turn 1: bad (again on turns 3, 4, 6-8; 6 turns in all)"},
        {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21},
         "turn 1: bad (again on turns 3, 5, 7, 9, 11, 13, 15, 17, ...; 11 turns in all)"},
    };
    for (const Case& c : cases) {
        RepeatedViolations repeated;
        std::vector<std::string> lines = {"start: other"};
        for (const int turn : c.turns) {
            repeated.Add(lines, "bad", turn, "turn " + std::to_string(turn) + ": bad");
            repeated.Add(lines, "worse", turn, "turn " + std::to_string(turn) + ": worse");
        }
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "start: other");
        EXPECT_EQ(lines[1], c.line);
        EXPECT_EQ(lines[2].rfind("turn 1: worse", 0), 0u) << lines[2];
    }
}

// Times spread over six orders of magnitude and ones bunched closely, as players give them.
TEST(BotcheckAnswerTimes, PercentilesAreWithinTheBucketWidthOfTheExactOnes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> exponent(-3.0, 3.0), near(0.40, 0.43);
    struct Case {
        const char* name;
        std::vector<double> times;
    };
    std::vector<Case> cases = {{"spread", {}}, {"bunched", {}}, {"one", {0.4123}}};
    for (int i = 0; i < 20000; ++i) {
        cases[0].times.push_back(std::pow(10.0, exponent(random)));
        cases[1].times.push_back(near(random));
    }
    for (const Case& c : cases) {
        AnswerTimes times;
        for (size_t i = 0; i < c.times.size(); ++i) times.Add(static_cast<int>(i + 1), c.times[i]);
        EXPECT_EQ(times.Count(), c.times.size()) << c.name;
        EXPECT_EQ(times.Max(), *std::max_element(c.times.begin(), c.times.end())) << c.name;
        for (const double fraction : {0.0, 0.5, 0.9, 0.99, 1.0}) {
            const double exact = ExactPercentile(c.times, fraction);
            EXPECT_NEAR(times.Percentile(fraction), exact, exact / 128)
                << c.name << " " << fraction;
        }
    }
    EXPECT_EQ(AnswerTimes().Percentile(0.5), 0.0);
}

// The five slowest turns are those a full sort gives: the slowest first, the earlier turn
// first among equal times.
TEST(BotcheckAnswerTimes, TheSlowestFiveAreThoseOfAFullSort) {
    const std::vector<double> sequences[] = {
        {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9},
        {2, 2, 2, 2, 2, 2, 2},
        {1, 2, 3},
    };
    for (const auto& ms : sequences) {
        AnswerTimes times;
        std::vector<std::pair<int, double>> all;
        for (size_t i = 0; i < ms.size(); ++i) {
            times.Add(static_cast<int>(i + 1), ms[i]);
            all.emplace_back(static_cast<int>(i + 1), ms[i]);
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        all.resize(std::min<size_t>(all.size(), AnswerTimes::SlowestKept));
        EXPECT_EQ(times.Slowest(), all) << ms.size() << " times";
    }
}

// Entries beyond those held go to the file and come back in order, also from a copy, which
// has a file of its own.
TEST(BotcheckTurnTimeLog, EveryEntryComesBackInOrder) {
    const auto entries = [](const TurnTimeLog& log) {
        std::vector<std::pair<int, double>> out;
        log.ForEach([&out](int turn, double ms) { out.emplace_back(turn, ms); });
        return out;
    };
    for (const size_t count :
         {size_t{0}, size_t{3}, TurnTimeLog::Held, 5 * TurnTimeLog::Held + 7}) {
        TurnTimeLog log;
        std::vector<std::pair<int, double>> added;
        for (size_t i = 0; i < count; ++i) {
            added.emplace_back(static_cast<int>(i * 3), 0.25 * static_cast<double>(i));
            log.Add(added.back().first, added.back().second);
        }
        EXPECT_EQ(log.size(), count);
        EXPECT_EQ(entries(log), added) << count << " entries";
        TurnTimeLog copy(log);
        copy.Add(-5, 1.5);
        log.Add(-6, 2.5);
        added.emplace_back(-6, 2.5);
        EXPECT_EQ(entries(log), added) << count << " entries";
        added.back() = {-5, 1.5};
        EXPECT_EQ(entries(copy), added) << count << " entries, the copy";
    }
}

// A replay waits as long as the player needs: its limit is the largest int, whose budget
// is half of it, and no answer goes above that.
TEST(BotcheckBudget, TheLargestLimitHasItsBudget) {
    Report report;
    report.limitMs = INT_MAX;
    EXPECT_EQ(report.BudgetMs(), INT_MAX * 0.5);
    report.AddAnswer(1, 1e6);
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_EQ(report.times.Count(), 1u);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The verdict file gets each message's entry when it is handed over, and the rest, with
// every warning of a report that has more than are held, at the end.
TEST(BotcheckVerdictWriter, TurnsGoOutAsTheyComeAndTheRestAtTheEnd) {
    TempDir dir("botcheck-json");
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.File("verdict.json");
    VerdictWriter writer;
    ASSERT_TRUE(writer.Open(path));
    Report report;
    report.limitMs = 100;
    report.playerExitStatus = 0;
    const int turns = 2 * static_cast<int>(TurnTimeLog::Held) + 1;
    for (int turn = 1; turn <= turns; ++turn) {
        TurnNote note;
        note.message = turn;
        note.turn = turn;
        note.ms = 60.0 + turn;
        note.received = "0.00 0.00 0.00 0.00 0.00\n";
        writer.AddTurn(note);
        report.AddAnswer(turn, note.ms);
    }
    // The entries (60 KB) are in the file before the match ends.
    const std::string early = Slurp(path);
    EXPECT_GT(early.size(), 30000u);
    EXPECT_EQ(early.rfind("{\n  \"turns\": [\n", 0), 0u) << early.substr(0, 100);
    std::string error;
    ASSERT_TRUE(writer.Finish(report, error)) << error;
    const std::string text = Slurp(path);
    ASSERT_EQ(text.rfind("{\n  \"turns\": [\n    {\"message\": 1, \"turn\": 1, ", 0), 0u)
        << text.substr(0, 200);
    EXPECT_NE(text.find("{\"message\": " + std::to_string(turns) + ", "), std::string::npos);
    EXPECT_NE(text.find("\\n\", \"detail\": \"\"}\n  ],\n  \"result\": \"PASS\",\n"),
              std::string::npos);
    // Every turn is above the budget of 50 ms: one warning each, in order.
    const size_t warnings = text.find("\"warnings\": [");
    ASSERT_NE(warnings, std::string::npos);
    size_t count = 0, at = warnings;
    for (int turn = 1; turn <= turns; ++turn) {
        at = text.find("{\"turn\": " + std::to_string(turn) + ", \"ms\": ", at);
        ASSERT_NE(at, std::string::npos) << "no warning for turn " << turn;
        ++count;
    }
    EXPECT_EQ(count, static_cast<size_t>(turns));
    const std::string end = "\"violations\": []\n}\n";
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end);
}

// A file that cannot be written is told at the end, by its name.
TEST(BotcheckVerdictWriter, AFileThatCannotBeWrittenIsNamed) {
    TempDir dir("botcheck-json");
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.File("no-folder/verdict.json");
    VerdictWriter writer;
    EXPECT_FALSE(writer.Open(path));
    writer.AddTurn(TurnNote{});
    std::string error;
    EXPECT_FALSE(writer.Finish(Report{}, error));
    EXPECT_EQ(error, "--json: cannot write " + path);
}

// The report shows the first five problems and turns over the budget, and how many more
// there are; the JSON verdict holds the lists the collector kept.
TEST(BotcheckDrawingsText, AFewOfEachAndTheirCounts) {
    Report report;
    EXPECT_EQ(report.DrawingsText(), "");
    DrawingNote& d = report.drawings.emplace();
    d.budget = 100;
    d.lines = 40;
    d.records = 20;
    d.file = "d.txt";
    for (int i = 1; i <= 7; ++i) d.problems.push_back({i, i == 3 ? -1 : 10 + i, "bad"});
    d.problemCount = 8;
    for (int i = 1; i <= 6; ++i) d.overflows.push_back({i, i == 1 ? 1 : 2, int64_t{50} * i});
    d.overflowCount = 6;
    EXPECT_EQ(report.DrawingsText(), "drawings: 20 records from 40 lines, in d.txt\n"
                                     "drawing problems (warnings): 8\n"
                                     "  line 1 (turn 11): bad\n"
                                     "  line 2 (turn 12): bad\n"
                                     "  line 3: bad\n"
                                     "  line 4 (turn 14): bad\n"
                                     "  line 5 (turn 15): bad\n"
                                     "  and 3 more\n"
                                     "drawings over the 100-byte budget of a turn (warnings): 6 "
                                     "turns\n"
                                     "  turn 1: 1 line (50 bytes) cut\n"
                                     "  turn 2: 2 lines (100 bytes) cut\n"
                                     "  turn 3: 2 lines (150 bytes) cut\n"
                                     "  turn 4: 2 lines (200 bytes) cut\n"
                                     "  turn 5: 2 lines (250 bytes) cut\n"
                                     "  and 1 more\n");
    // Warnings only: the verdict is the moves'.
    report.playerExitStatus = 0;
    EXPECT_TRUE(report.Passed());
    EXPECT_NE(report.Text().find("in d.txt\n"), std::string::npos);
}

} // namespace
