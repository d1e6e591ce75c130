// A player's drawings in the replay: the records sorted by snapshot (numbers from 1), the
// layer choices, the file read with its warnings, and D cycling the layers through the
// session while the frame composer draws them (headless, windows off-screen).

#include "viewer/DrawingLayers.h"

#include "tests/graphics/GraphicsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/EventSnapshots.h"
#include "viewer/FrameComposer.h"
#include "viewer/ReplaySession.h"
#include "viewer/VantorGraphics.h"
#include "viewer/ViewerModules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using BotDrawing::Record;
using DrawingLayers::Index;

// Checks drawing records from their text form up to the pixels of a composed frame. Read turns
// text into records and fails the test on any line that does not parse, and Lines turns indexed
// shapes back into text for comparison. The first tests use the index and the file loader alone.
// The DrawingCycle fixture then opens a trace in a session, passes the session's shapes and layer
// choice to the frame composer, and reads back single pixels to see which layers were drawn.
std::vector<Record> Read(const std::string& text) {
    BotDrawing::Reader reader;
    reader.Add(text);
    reader.Finish();
    EXPECT_EQ(reader.ProblemCount(), 0) << text;
    return reader.Records();
}

// The records of a snapshot as lines again, with their layer numbers.
std::vector<std::string> Lines(const DrawingLayers::Shapes& shapes) {
    std::vector<std::string> lines;
    // The two vectors run in parallel, so in "1: 1 line notes" the first number is the layer and
    // the second is the record's own snapshot number.
    for (std::size_t i = 0; i < shapes.records.size(); ++i)
        lines.push_back(std::to_string(shapes.layers[i]) + ": " +
                        BotDrawing::Format(shapes.records[i]));
    return lines;
}

TEST(DrawingLayers, RecordsGoToTheSnapshotTheirNumberNamesInFileOrder) {
    const Index index(Read("3 circle aim green 1.00 2.00 3.00\n"
                           "1 line notes red 1.00 2.00 3.00 4.00\n"
                           "3 log second\n"
                           "3 cross aim blue 5.00 6.00 1.00\n"
                           "1 text aim white 7.00 8.00 hello there\n"
                           "3 log third\n"
                           "0 circle zero black 1.00 1.00 1.00\n"
                           "2 log only a log\n"));
    // The layer "zero" is listed although its only record is numbered 0 and turns up in none of
    // the lookups below.
    EXPECT_EQ(index.Layers(), (std::vector<std::string>{"aim", "notes", "zero"}));
    // Records count snapshots from 1 and lookups from 0, so number 1 is found at 0 and number 3 at
    // 2.
    EXPECT_EQ(Lines(index.ShapesAt(0)),
              (std::vector<std::string>{"1: 1 line notes red 1.00 2.00 3.00 4.00",
                                        "0: 1 text aim white 7.00 8.00 hello there"}));
    EXPECT_EQ(Lines(index.ShapesAt(1)), std::vector<std::string>{});
    EXPECT_EQ(Lines(index.ShapesAt(2)),
              (std::vector<std::string>{"0: 3 circle aim green 1.00 2.00 3.00",
                                        "0: 3 cross aim blue 5.00 6.00 1.00"}));
    EXPECT_EQ(Lines(index.ShapesAt(3)), std::vector<std::string>{});
    // An index far past the end gives an empty result. Cut to 32 bits, this value would be 0 and
    // would wrongly return the shapes of the first snapshot.
    EXPECT_EQ(Lines(index.ShapesAt(std::size_t{1} << 40)), std::vector<std::string>{});
    EXPECT_EQ(index.LogAt(0), "");
    EXPECT_EQ(index.LogAt(1), "only a log");
    // Several log records of one snapshot are joined in file order with a bar between them.
    EXPECT_EQ(index.LogAt(2), "second | third");
    EXPECT_FALSE(index.Empty());
    EXPECT_TRUE(Index().Empty());
}

TEST(DrawingLayers, TheChoiceCyclesAllThenEachLayerThenNone) {
    // Layer b comes first in the text, so the expected order below is that of first appearance and
    // not of the alphabet.
    const Index index(Read("1 circle b red 1 1 1\n1 circle a red 1 1 1\n2 circle b red 1 1 1\n"));
    std::vector<std::string> texts;
    int choice = 0;
    // With two layers the choice runs 0 for all, 1 for b, 2 for a, 3 for none, and then 0 again,
    // so five steps include the wrap.
    for (int k = 0; k < 5; ++k) {
        texts.push_back(index.ChoiceText(choice));
        choice = index.NextChoice(choice);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"", "drawings shown: layer b", "drawings shown: layer a",
                                        "drawings shown: none", ""}));
    // A layer's choice is its number plus one, since 0 means all: a is layer 1 and gives 2. An
    // unknown name gives -1.
    EXPECT_EQ(index.ChoiceOf("a"), 2);
    EXPECT_EQ(index.ChoiceOf("c"), -1);
    EXPECT_TRUE(DrawingLayers::Shows(0, 1));
    EXPECT_TRUE(DrawingLayers::Shows(2, 1));
    EXPECT_FALSE(DrawingLayers::Shows(1, 1));
    EXPECT_FALSE(DrawingLayers::Shows(3, 1));
    // Without layers there is nothing to choose.
    EXPECT_EQ(Index(Read("1 log hi\n")).NextChoice(0), 0);
}

TEST(DrawingLayers, AFileIsReadWithAWarningForEachOfTheFirstProblemsAndACount) {
    const TempDir dir("vantor-drawings");
    std::string text = "1 circle a red 1 2 3\n";
    for (int i = 0; i < 7; ++i) text += "2 circle a pink 1 2 3\n";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(dir.File("d.txt")) << text;
    Index index;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(DrawingLayers::Load(dir.File("d.txt"), index, warnings, error)) << error;
    std::vector<std::string> expected(DrawingLayers::MaxWarnings,
                                      "line 2 (turn 2): unknown colour \"pink\"");
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i].replace(5, 1, std::to_string(i + 2));
    // The count takes in all seven bad lines, including those past the warning limit.
    expected.push_back("7 lines not read; the records that read are drawn");
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(index.ShapesAt(0).records.size(), 1u);

    // A turn over its budget is named, and counted with the rest.
    std::string over;
    // Each line is 41 bytes with its line feed, so 200 of them make 8200 bytes for turn 4, about
    // twice the budget.
    for (int i = 0; i < 200; ++i) over += "4 line a red 100.00 100.00 200.00 200.00\n";
    std::ofstream(dir.File("over.txt")) << over;
    ASSERT_TRUE(DrawingLayers::Load(dir.File("over.txt"), index, warnings, error)) << error;
    // The vector still held the warnings of the first load, so a size of two also shows that Load
    // replaces them.
    ASSERT_EQ(warnings.size(), 2u);
    // A reverse search limited to position 0 can only match at the start, which makes this a
    // prefix test.
    EXPECT_EQ(warnings[0].rfind("snapshot 4: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("cut, past the 4096-byte budget"), std::string::npos);
    // Records cut for the budget did parse, so they do not count as lines not read.
    EXPECT_EQ(warnings[1].rfind("0 lines not read, ", 0), 0u) << warnings[1];

    EXPECT_FALSE(DrawingLayers::Load(dir.File("none.txt"), index, warnings, error));
    EXPECT_EQ(error, "cannot open " + dir.File("none.txt") + ": No such file or directory");
    // A directory gets past the opening and fails at the read, hence the different message.
    EXPECT_FALSE(DrawingLayers::Load(dir.Path(), index, warnings, error));
    EXPECT_EQ(error, "cannot read " + dir.Path() + ": Is a directory");
}

// D through the session, each frame drawn by the composer as the window draws it: the
// drawings of layer "aim" (a red line) and "notes" (a blue line) at snapshot 1.
class DrawingCycle : public graphics_test::GraphicsTest {
  protected:
    DrawingCycle() : GraphicsTest(ViewerModules::Drawing()) {}
    void SetUp() override {
        std::string text;
        for (int i = 0; i < 3; ++i) text += EventSnapshot(1000.0 * i, i);
        std::ofstream(dir_.File("cycle.trace")) << text;
        ASSERT_TRUE(session_.Cursor().Open(dir_.File("cycle.trace")).ok());
        ASSERT_TRUE(session_.Start());
        session_.BeginPlay(1.0f, {100, 0});
        VantorGraphics::InitGameScreen();
    }

    // The colour index at a field point of the frame the session's snapshot gives.
    int IndexAt(float x, float y) {
        FrameComposer::Overlay overlay;
        overlay.drawings = session_.Drawings().ShapesAt(session_.ShownIndex());
        overlay.layerChoice = session_.LayerChoice();
        // The swap comes before composing and none follows it, so the pixel is read from the frame
        // just drawn.
        VantorGraphics::SwapDrawingBuffers();
        FrameComposer::Compose(session_.Cursor().Current(), overlay);
        const Obj::Object plot = VantorGraphics::GamePlot();
        const int pen = VantorGraphics::DrawingPort().ReadPixel(SimpleGraphics::AmgTransX(plot, x),
                                                                SimpleGraphics::AmgTransY(plot, y));
        // Turns the pen back into a colour index by trying each one. The lowest match wins, and -1
        // means that the pixel has none of these colours.
        for (uint32_t i = 0; i < SimpleGraphics::NumColors; ++i)
            if (SimpleGraphics::PCColor(i) == pen) return static_cast<int>(i);
        return -1;
    }

    // Members are destroyed in reverse order, so the directory with the trace outlives the session
    // that opened it.
    const TempDir dir_{"vantor-cycle"};
    ReplaySession::Session session_;
};

TEST_F(DrawingCycle, DShowsAllThenEachLayerThenNoneThenAllAgain) {
    using ViewerKeys::Action;
    // Without drawings D does nothing at all.
    EXPECT_FALSE(session_.Act(Action::CycleLayers, {101, 0}).changed);
    EXPECT_EQ(session_.LayerChoice(), 0);

    // Both lines run level from x 100 to 200, so the points sampled at x 150 lie in their middle.
    session_.SetDrawings(Index(Read("1 line aim red 100 150 200 150\n"
                                    "1 line notes blue 100 450 200 450\n"
                                    "1 log aiming at 37\n")));
    constexpr int Red = SimpleGraphics::RedColor, Blue = SimpleGraphics::BlueColor,
                  Field = SimpleGraphics::GreenColor;
    struct Step {
        int aim, notes;
        const char* status;
    };
    // The first row is the state before any key press, and Field is the background seen where a
    // layer is hidden.
    const Step steps[] = {{Red, Blue, ""},
                          {Red, Field, "drawings shown: layer aim"},
                          {Field, Blue, "drawings shown: layer notes"},
                          {Field, Field, "drawings shown: none"},
                          {Red, Blue, ""}};
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const Step& s = steps[k];
        if (k > 0) {
            const ReplaySession::Effect e = session_.Act(Action::CycleLayers, {101, 0});
            // Changing the layers needs a new frame but must leave the replay on the same
            // snapshot.
            EXPECT_TRUE(e.changed && e.redraw && !e.moved) << "step " << k;
        }
        EXPECT_EQ(IndexAt(150, 150), s.aim) << "step " << k;
        EXPECT_EQ(IndexAt(150, 450), s.notes) << "step " << k;
        const StatusOverlay::Status status = session_.StatusFor(session_.Cursor().Current(), 0);
        EXPECT_EQ(status.drawings, s.status) << "step " << k;
        // The log text stays the same at every step, even with all the layers hidden.
        EXPECT_EQ(status.log, "aiming at 37");
    }
    // The next snapshot has no drawings.
    session_.Act(Action::StepForward, {102, 0});
    // The cycle has come back to showing all layers, so the bare field here is due to the new
    // snapshot and not to the choice.
    EXPECT_EQ(IndexAt(150, 150), Field);
    EXPECT_EQ(session_.StatusFor(session_.Cursor().Current(), 1).log, "");
}

} // namespace
