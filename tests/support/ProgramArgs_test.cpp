/*
 * Checks that the program arguments arrive as a sequence of text items, quoted and escaped where
 * an element needs it. SetArgs installs the elements, the channel delivers the current item in
 * pieces until EndOfInput, and NextArg moves to the following one while IsArgPresent holds. The
 * reading position is kept outside the tests, so those that read install their own elements first.
 */
#include "support/ProgramArgs.h"

#include "ArgsFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using argsfixture::SetArgs;
using ProgramArgs::ReadResult;

// Reads every item through the channel in pieces of `piece` characters.
std::vector<std::string> ReadItems(size_t piece) {
    std::vector<std::string> items;
    const ProgramArgs::Channel channel = ProgramArgs::ArgChan();
    while (ProgramArgs::IsArgPresent()) {
        std::string item;
        std::vector<char> buffer(piece);
        uint32_t count = 0;
        // The end of an item is a separate result with a count of 0. With pieces of 3, "-cp" takes
        // one full read and a second one that reports the end.
        while (ProgramArgs::ChanReadText(channel, buffer, count) == ReadResult::AllRight) {
            EXPECT_GT(count, 0u);
            EXPECT_LE(count, piece);
            item.append(buffer.data(), count);
        }
        EXPECT_EQ(count, 0u);
        items.push_back(item);
        // Reaching the end of an item does not move on by itself, so without this call the loop
        // would never finish.
        ProgramArgs::NextArg();
    }
    return items;
}

TEST(ProgramArgs, TheElementsAreTheItemsInOrder) {
    struct Case {
        std::vector<std::string> elements;
        std::vector<std::string> items;
    };
    // An empty element and one with a blank, tab, newline or quote gets quotes around it. Inside
    // them a quote becomes *" and a newline *N, while a lone star stays as it is. After an equals
    // sign only the value is quoted.
    const Case cases[] = {
        {{}, {}},
        {{"-InFile", "My File", "-Pause"}, {"-InFile", "\"My File\"", "-Pause"}},
        {{"-cp", "a", "-sp", "b"}, {"-cp", "a", "-sp", "b"}},
        {{""}, {"\"\""}},
        {{"a\"b", "*", "x=y", "\xc3\xa4.trace"}, {"\"a*\"b\"", "*", "x=y", "\xc3\xa4.trace"}},
        {{"-InFile=My File"}, {"-InFile=\"My File\""}},
        {{"tab\there", "new\nline"}, {"\"tab\there\"", "\"new*Nline\""}},
    };
    for (const Case& c : cases) {
        // Pieces of 3 split the item made from a"b exactly between the star and the quote it
        // escapes.
        for (size_t piece : {1u, 3u, 256u}) {
            SetArgs(c.elements);
            EXPECT_EQ(ReadItems(piece), c.items) << "piece " << piece;
        }
    }
}

TEST(ProgramArgs, QuotedItemOf200CharactersIsDelivered202Long) {
    const std::string element = std::string(100, 'a') + " " + std::string(99, 'b');
    ASSERT_EQ(element.size(), 200u);
    SetArgs({element});
    const std::vector<std::string> items = ReadItems(256);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "\"" + element + "\"");
}

TEST(ProgramArgs, LongElementsAreNotCut) {
    // The path has 4512 characters and so takes 18 reads of at most 256.
    const std::string path = "/" + std::string(4500, 'p') + "/game.trace";
    SetArgs({path, "x"});
    EXPECT_EQ(ReadItems(256), (std::vector<std::string>{path, "x"}));
}

TEST(ProgramArgs, AfterTheLastItemReadingEndsAndSkippingFails) {
    SetArgs({"only"});
    const ProgramArgs::Channel channel = ProgramArgs::ArgChan();
    ASSERT_TRUE(ProgramArgs::IsArgPresent());
    ProgramArgs::NextArg();
    EXPECT_FALSE(ProgramArgs::IsArgPresent());
    EXPECT_FALSE(channel.device->readFlag);

    char buffer[8];
    // Preset so that the 0 expected below shows the count is written even when nothing is read.
    uint32_t count = 99;
    EXPECT_EQ(ProgramArgs::ChanReadText(channel, buffer, count), ReadResult::EndOfInput);
    EXPECT_EQ(count, 0u);
    char ch = 'x';
    EXPECT_EQ(ProgramArgs::ChanLook(channel, ch), ReadResult::EndOfInput);
    EXPECT_EQ(ch, '\0');
    try {
        ProgramArgs::ChanSkip(channel);
        FAIL() << "skipping past the last item went on";
    } catch (const ProgramArgs::DeviceException& e) {
        EXPECT_EQ(e.Error(), ProgramArgs::DeviceError::NotAvailable);
        EXPECT_STREQ(e.what(), "No More Program Args");
    }
    // The exception does not replace the ordinary result, which the device still records.
    EXPECT_EQ(channel.device->result, ReadResult::EndOfInput);
    // Moving on again changes nothing.
    ProgramArgs::NextArg();
    EXPECT_FALSE(ProgramArgs::IsArgPresent());
}

TEST(ProgramArgs, DeviceProceduresLookSkipAndStopAtTheItemEnd) {
    SetArgs({"ab", "c"});
    ProgramArgs::Device& device = *ProgramArgs::ArgChan().device;
    char ch = 0;
    ReadResult result = ReadResult::EndOfInput;
    ProgramArgs::ArgLookProc(device, ch, result);
    EXPECT_EQ(ch, 'a');
    ProgramArgs::ArgLookProc(device, ch, result); // Looking does not move.
    EXPECT_EQ(ch, 'a');
    EXPECT_EQ(result, ReadResult::AllRight);
    // Moves first and looks afterwards, so it gives b and then, past the last character, a NUL
    // with EndOfInput.
    ProgramArgs::ArgSkipLookProc(device, ch, result);
    EXPECT_EQ(ch, 'b');
    ProgramArgs::ArgSkipLookProc(device, ch, result);
    EXPECT_EQ(ch, '\0');
    EXPECT_EQ(result, ReadResult::EndOfInput);
    // At the end of an item that is still current, skipping only reports the end.
    ProgramArgs::ArgSkipProc(device);
    EXPECT_EQ(device.result, ReadResult::EndOfInput);

    char dest[4] = {};
    uint32_t count = 0;
    ProgramArgs::NextArg();
    // A read of no characters must not consume any, so the next one still finds the c.
    ProgramArgs::ArgTextReadProc(device, dest, 0, count);
    EXPECT_EQ(count, 0u);
    ProgramArgs::ArgTextReadProc(device, dest, 4, count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(dest[0], 'c');
}

TEST(ProgramArgs, ResetReturnsToTheFirstItem) {
    SetArgs({"one", "two words"});
    EXPECT_EQ(ReadItems(256), (std::vector<std::string>{"one", "\"two words\""}));
    // ReadItems has used up all items, so a second full reading is possible only after the reset.
    ProgramArgs::ChanReset(ProgramArgs::ArgChan());
    EXPECT_TRUE(ProgramArgs::ArgChan().device->readFlag);
    EXPECT_EQ(ReadItems(2), (std::vector<std::string>{"one", "\"two words\""}));

    SetArgs({});
    // With no elements there is no first item to return to, and a reset must not make one appear.
    ProgramArgs::ChanReset(ProgramArgs::ArgChan());
    EXPECT_FALSE(ProgramArgs::IsArgPresent());
}

TEST(ProgramArgs, TheChannelIsNamedProgramArguments) {
    EXPECT_EQ(ProgramArgs::ChanName(ProgramArgs::ArgChan()), "ProgramArguments");
    char shortName[7];
    // The name is cut to the seven places without a NUL, hence the explicit length in the
    // comparison.
    ProgramArgs::ArgGetNameProc(*ProgramArgs::ArgChan().device, shortName);
    EXPECT_EQ(std::string(shortName, sizeof shortName), "Program");
}

} // namespace
