// Fuzzes the reader of botcheck's record folders (--replay): a turn file's bytes, and an
// index read from a folder beside a good turn file. Every input must be read or refused
// with a message, without reading or writing out of bounds, and nothing outside the folder
// may be read.
//
// Input: the first byte chooses the mode; the rest is the data.
//   even: the data is a turn file.
//   odd:  the data is the index of a folder that holds one good turn file, 000001.turn.

#include "tools/botcheck/Record.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

const std::string GoodTurn = "botcheck turn\n"
                             "message 1 turn 1 ms 0.250 status answered\n"
                             "state 6\n1\nx\ny\n\n"
                             "received 5\n0.00\n\n";

std::string folder; // made once; holds the index of each run and the good turn file

void Check(bool condition) {
    if (!condition) std::abort();
}

void RemoveFolder() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

void ReadTurnFile(std::string_view data) {
    Botcheck::RecordedTurn turn;
    if (!Botcheck::ParseTurnFile(data, turn)) return;
    // What was read lies within the input.
    Check(turn.state.size() + turn.received.size() < data.size());
}

void ReadFolder(std::string_view data) {
    {
        std::ofstream index(folder + "/" + Botcheck::RecordIndexName, std::ios::binary);
        index.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    std::vector<Botcheck::RecordedTurn> turns;
    std::string error;
    if (!Botcheck::ReadRecord(folder, turns, error)) {
        Check(!error.empty() && turns.size() < 100000);
        return;
    }
    // Only the folder's one turn file can have been read.
    Check(!turns.empty());
    for (const Botcheck::RecordedTurn& turn : turns)
        Check(turn.state == "1\nx\ny\n" && turn.received == "0.00\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-record-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::atexit(RemoveFolder);
    std::ofstream(folder + "/000001.turn", std::ios::binary) << GoodTurn;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    if (bytes[0] % 2 == 0) {
        ReadTurnFile(data);
    } else {
        ReadFolder(data);
    }
    return 0;
}
