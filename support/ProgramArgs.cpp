/*
 * Presents the program's arguments one item at a time as a readable channel. Init copies the
 * argument vector into the line source, and GetNxtArg turns the next element into the quoted text
 * of the current item. The Chan functions go through the device's procedure table to the Arg
 * procedures, which read that text character by character. Reading stops at the end of an item;
 * only NextArg moves on to the next one, and a reset returns to the first. All channels share this
 * one set of variables.
 */
#include "support/ProgramArgs.h"

#include "platform/Process.h"
#include "platform/TemplateParser.h"

#include <algorithm>

namespace ProgramArgs {

namespace {

constexpr std::string_view ChannelName = "ProgramArguments";

LineSource lineSource;
std::string itemBuffer; // The current item's text; it holds the whole item, however long.
uint32_t itemLength = 0;
uint32_t itemPosition = 0;
bool noMore = true;

Device device{
    &lineSource,
    false,
    ReadResult::EndOfInput,
    {ArgLookProc, ArgSkipProc, ArgSkipLookProc, ArgTextReadProc, ArgResetProc, ArgGetNameProc}};

// Makes the next element of the line the current item. Elements that the template
// parser would not read back unchanged are quoted.
void GetNxtArg() {
    if (noMore) {
        itemBuffer.clear();
        return;
    }
    // Running out of elements sets `noMore`, which then holds until Init or a reset.
    if (lineSource.position >= lineSource.length) {
        itemBuffer.clear();
        noMore = true;
    } else {
        itemBuffer = platform::QuoteItem(lineSource.elements[lineSource.position]);
        ++lineSource.position;
    }
    itemLength = static_cast<uint32_t>(itemBuffer.size());
    itemPosition = 0;
}

} // namespace

void Init() {
    lineSource.elements.clear();
    for (const char* element : platform::Arguments()) {
        lineSource.elements.emplace_back(element != nullptr ? element : "");
    }
    lineSource.length = static_cast<uint32_t>(lineSource.elements.size());
    lineSource.position = 0;
    // This must be set before GetNxtArg, which returns without loading an item while `noMore` is
    // true.
    noMore = lineSource.length == 0;
    GetNxtArg();
    device.data = &lineSource;
    device.readFlag = !noMore;
}

void Term() {}

Channel ArgChan() {
    return Channel{&device};
}

bool IsArgPresent() {
    return !noMore;
}

// Any unread text of the current item is dropped.
void NextArg() {
    GetNxtArg();
    device.readFlag = !noMore;
}

// Does not advance, so repeated looks give the same character. The result, not a NUL in `ch`,
// tells that the item has ended.
void ArgLookProc(Device& dev, char& ch, ReadResult& result) {
    ch = '\0';
    result = ReadResult::EndOfInput;
    if (dev.readFlag && itemPosition < itemLength) {
        ch = itemBuffer[itemPosition];
        result = ReadResult::AllRight;
    }
    dev.result = result;
}

// Skipping at the end of an item only reports EndOfInput; skipping when no item is current throws.
void ArgSkipProc(Device& dev) {
    dev.result = ReadResult::EndOfInput;
    if (!dev.readFlag) {
        throw DeviceException(DeviceError::NotAvailable, "No More Program Args");
    }
    if (itemPosition < itemLength) {
        ++itemPosition;
        dev.result = ReadResult::AllRight;
    }
}

void ArgSkipLookProc(Device& dev, char& ch, ReadResult& result) {
    ArgSkipProc(dev);
    ArgLookProc(dev, ch, result);
}

void ArgTextReadProc(Device& dev, char* dest, uint32_t max, uint32_t& count) {
    count = 0;
    char ch = '\0';
    ReadResult result = ReadResult::EndOfInput;
    ArgLookProc(dev, ch, result);
    // Each stored character is skipped at once, so the next call continues after it. With the item
    // abc and `max` 2, the calls deliver "ab", then "c", then nothing. Without a current item the
    // first look ends the loop before a skip could throw.
    while (count < max && result == ReadResult::AllRight) {
        dest[count] = ch;
        ++count;
        ArgSkipLookProc(dev, ch, result);
    }
}

// Replays the elements stored by Init; the argument vector is not read again.
void ArgResetProc(Device& dev) {
    lineSource.position = 0;
    noMore = lineSource.length == 0;
    GetNxtArg();
    dev.readFlag = !noMore;
}

void ArgGetNameProc(Device&, std::span<char> name) {
    // A short span gets a cut name without a NUL: eight characters hold "ProgramA".
    const size_t n = std::min(name.size(), ChannelName.size());
    std::copy_n(ChannelName.begin(), n, name.begin());
    if (n < name.size()) name[n] = '\0';
}

ReadResult ChanReadText(Channel channel, std::span<char> dest, uint32_t& count) {
    Device& dev = *channel.device;
    const uint32_t max = static_cast<uint32_t>(std::min<size_t>(dest.size(), UINT32_MAX));
    dev.procs.textRead(dev, dest.data(), max, count);
    // After "c" in a longer buffer the device already says EndOfInput, yet the caller gets
    // AllRight and sees the end on the next call. An empty `dest` with text left gives a count of
    // 0 and AllRight.
    return count > 0 ? ReadResult::AllRight : dev.result;
}

ReadResult ChanLook(Channel channel, char& ch) {
    ReadResult result = ReadResult::EndOfInput;
    channel.device->procs.look(*channel.device, ch, result);
    return result;
}

void ChanSkip(Channel channel) {
    channel.device->procs.skip(*channel.device);
}

void ChanReset(Channel channel) {
    channel.device->procs.reset(*channel.device);
}

std::string ChanName(Channel channel) {
    char name[64] = {};
    channel.device->procs.getName(*channel.device, std::span<char>(name));
    return std::string(name, std::find(std::begin(name), std::end(name), '\0'));
}

} // namespace ProgramArgs
