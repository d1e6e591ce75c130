// Feeds arbitrary bytes to InGameState through a real pipe: every input must end in a
// complete state, a failed assertion or the pipe's time-out, and never read or write out
// of bounds.

#include "platform/PipeService.h"
#include "player/PipeIO.h"
#include "player/PlayerLib.h"
#include "support/Assertions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace Service = platform::PipeService;

namespace {

PlayerLib::PlayerPucks pucks;
PlayerLib::PlayerBumpers bumpers;
PlayerLib::PlayerSleds sleds;

// A pipe holds 64 KiB; longer inputs are cut so that the write never blocks.
constexpr size_t MaxInput = 60000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Requesters answer at once; nobody is there to press a button.
    setenv("VANTOR_ANSWERS", "", 1);
    PlayerLib::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MaxInput) size = MaxInput;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fds[1], data + done, size - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    close(fds[1]);

    PipeIO::PipeRec rec;
    rec.FH = Service::Adopt(fds[0], Service::ModeOldFile);
    rec.Timeout = 0; // The end of the input ends the read at once.
    int32_t turn = 0;
    try {
        PlayerLib::InGameState(&rec, turn, pucks, bumpers, sleds);
        for (const PlayerLib::PlayerSled& s : sleds) {
            if (s.trailNumPoints > static_cast<int32_t>(s.trail.size())) std::abort();
        }
    } catch (const Assertions::AssertException&) {
    } catch (const PipeIO::PipeIOTimeOut&) {
    }
    Service::Close(rec.FH);
    return 0;
}
