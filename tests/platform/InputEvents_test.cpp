/*
 * Tests the input queue by posting events and taking them back while watching the signal that
 * announces them. The fixture gives each test its own signal bit, and the tests that listen pass
 * its mask to ListenForInput. Posting sets the signal, and taking the last event clears it.
 * Teardown stops listening before it frees the bit, so the queue is done with the bit when it is
 * given up.
 */
#include "platform/InputEvents.h"

#include <gtest/gtest.h>

namespace {

using platform::InputEvent;

InputEvent Char(char c) {
    InputEvent e;
    e.key = platform::Key::Char;
    e.character = c;
    return e;
}

class InputEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bit_ = platform::AllocSignal();
        ASSERT_GE(bit_, 0);
        // Signal functions take a mask, not a bit number: bit 3 becomes 8.
        signal_ = platform::SignalSet{1} << bit_;
    }
    void TearDown() override {
        platform::StopInputEvents();
        platform::FreeSignal(bit_);
    }
    int bit_ = -1;
    platform::SignalSet signal_ = 0;
};

TEST_F(InputEventsTest, NothingIsQueuedWhileNobodyListens) {
    platform::PostInputEvent(Char('a'));
    InputEvent e;
    EXPECT_FALSE(platform::NextInputEvent(e));
    EXPECT_FALSE(platform::ListeningForInput());
}

TEST_F(InputEventsTest, EventsComeInOrderAndSetTheSignalUntilTaken) {
    platform::ListenForInput(signal_);
    EXPECT_EQ(platform::PeekSignals() & signal_, 0u);
    platform::PostInputEvent(Char('a'));
    InputEvent drop;
    drop.kind = InputEvent::Kind::Drop;
    drop.path = "/tmp/x.trace";
    platform::PostInputEvent(drop);
    // A wait for the signal returns at once.
    EXPECT_EQ(platform::Wait(signal_, 1000), signal_);
    InputEvent e;
    ASSERT_TRUE(platform::NextInputEvent(e));
    EXPECT_EQ(e.character, 'a');
    // Two events were posted and one taken, so a listener that waits again must still be woken for
    // the second.
    EXPECT_NE(platform::PeekSignals() & signal_, 0u) << "cleared with an event still queued";
    ASSERT_TRUE(platform::NextInputEvent(e));
    EXPECT_EQ(e.kind, InputEvent::Kind::Drop);
    EXPECT_EQ(e.path, "/tmp/x.trace");
    EXPECT_FALSE(platform::NextInputEvent(e));
    EXPECT_EQ(platform::PeekSignals() & signal_, 0u) << "the signal stays after the last event";
    EXPECT_EQ(platform::Wait(signal_, 10), 0u);
}

TEST_F(InputEventsTest, TheQueueIsBoundedAndStoppingEmptiesIt) {
    platform::ListenForInput(signal_);
    for (int i = 0; i < platform::MaxQueuedEvents + 50; ++i)
        platform::PostInputEvent(Char(static_cast<char>('a' + i % 26)));
    int n = 0;
    InputEvent e;
    while (platform::NextInputEvent(e)) ++n;
    EXPECT_EQ(n, platform::MaxQueuedEvents);
    // Leaves one event queued, so that StopInputEvents has something to discard.
    platform::PostInputEvent(Char('z'));
    platform::StopInputEvents();
    EXPECT_EQ(platform::PeekSignals() & signal_, 0u);
    platform::ListenForInput(signal_);
    EXPECT_FALSE(platform::NextInputEvent(e)) << "an event survived StopInputEvents";
}

} // namespace
