#pragma once
// The program's argument line as a sequence of items. The current item is read as text
// through a read-only channel; IsArgPresent tells whether an item is current and NextArg
// moves on to the next one. There is one argument source per program.
//
// On Linux the items are the elements of the argument vector, in order. An element that
// the template parser would not read back as it stands (one holding blanks, tabs,
// newlines or double quotes, or an empty one) is handed on quoted with escapes
// (platform::QuoteItem), so that every element reaches the parameter entries exactly as
// given. Desktop starts deliver their file as an element too, so no line is built from
// icons.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ProgramArgs {

// The result of the last read operation of a channel.
enum class ReadResult { AllRight, EndOfInput };

// The line source: the elements of the argument vector and the next one to read.
struct LineSource {
    std::vector<std::string> elements;
    uint32_t length = 0;   // Number of elements.
    uint32_t position = 0; // Index of the element the item reader continues with.
};

struct Device;

// The device procedures the channel's reading operations call.
struct DeviceProcs {
    void (*look)(Device& device, char& ch, ReadResult& result);
    void (*skip)(Device& device);
    void (*skipLook)(Device& device, char& ch, ReadResult& result);
    void (*textRead)(Device& device, char* dest, uint32_t max, uint32_t& count);
    void (*reset)(Device& device);
    void (*getName)(Device& device, std::span<char> name);
};

// The device record of the argument channel.
struct Device {
    LineSource* data = nullptr;
    bool readFlag = false; // Set while an item is current.
    ReadResult result = ReadResult::EndOfInput;
    DeviceProcs procs{};
};

// A channel: a handle on its device.
struct Channel {
    Device* device = nullptr;
};

// The channel's device exception.
enum class DeviceError { NotAvailable };

class DeviceException : public std::runtime_error {
  public:
    DeviceException(DeviceError error, const std::string& message)
        : std::runtime_error(message), error_(error) {}
    DeviceError Error() const { return error_; }

  private:
    DeviceError error_;
};

// Reads the argument vector (platform::Arguments) and makes its first element the
// current item. Runs at program start; running it again starts over with the vector
// as it is then.
void Init();
void Term();

// The channel of the program arguments; reading it yields the current item's text.
Channel ArgChan();

// TRUE when an item is current.
bool IsArgPresent();

// Makes the next item current (or none); the channel's read flag follows.
void NextArg();

// The device procedures of the argument channel.
void ArgLookProc(Device& device, char& ch, ReadResult& result);
void ArgSkipProc(Device& device);
void ArgSkipLookProc(Device& device, char& ch, ReadResult& result);
void ArgTextReadProc(Device& device, char* dest, uint32_t max, uint32_t& count);
void ArgResetProc(Device& device);
void ArgGetNameProc(Device& device, std::span<char> name);

// The channel's reading operations. A read that delivers at least one character
// reports AllRight; one that delivers none reports the device's result (EndOfInput at
// the end of an item).
ReadResult ChanReadText(Channel channel, std::span<char> dest, uint32_t& count);
ReadResult ChanLook(Channel channel, char& ch);
void ChanSkip(Channel channel);
void ChanReset(Channel channel);
std::string ChanName(Channel channel);

} // namespace ProgramArgs
