// Feeds arbitrary bytes to botcheck's collector of drawing records as a player's file that
// grows in two appends (split where the first byte says), with turns 0 to 9 sent for
// snapshots 1 to 10 and turn 3 sent again for snapshot 11. The records written must be
// those of the reader fed the same bytes whole whose turn was sent, each under its
// snapshot, in snapshot order; every line written must read back; and nothing may read or
// write out of bounds.

#include "model/BotDrawing.h"
#include "tests/fuzz/ScratchFile.h"
#include "tools/botcheck/DrawingCollector.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Append(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    Check(file != nullptr);
    if (!bytes.empty()) Check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);
}

// A folder of the process's own, made once and removed at exit; the player's file in it
// is made anew for every input.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path = fuzzing::ScratchFile("fuzz_drawing_collector") + ".d";
        std::filesystem::create_directory(path);
        return path;
    }();
    static const bool removedAtExit = (std::atexit([] {
                                           std::error_code ignored;
                                           std::filesystem::remove_all(Folder(), ignored);
                                       }),
                                       true);
    (void)removedAtExit;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr size_t Budget = 512;
    std::error_code ignored;
    std::filesystem::remove(Folder() + "/drawings.txt", ignored);
    const std::string out = Folder() + "/out.txt";

    Botcheck::DrawingCollector collector(Budget);
    std::string error;
    Check(collector.Open(Folder(), error));
    for (int32_t turn = 0; turn < 10; ++turn) collector.Sent(turn, turn + 1);
    collector.Sent(3, 11);
    const size_t split = size == 0 ? 0 : data[0] % (size + 1);
    Append(collector.path(), text.substr(0, split));
    collector.Collect();
    Append(collector.path(), text.substr(split));
    collector.Collect();
    collector.Finish();
    Check(collector.Write(out, {"comment"}, error));

    BotDrawing::Reader whole(Budget);
    whole.Add(text);
    whole.Finish();
    std::ostringstream want;
    want << "# comment\n";
    int64_t kept = 0;
    for (int32_t snapshot = 1; snapshot <= 11; ++snapshot) {
        for (const BotDrawing::Record& r : whole.Records()) {
            const int32_t at = r.turn == 3 ? 11 : r.turn + 1;
            if (r.turn > 9 || at != snapshot) continue;
            const std::string line = BotDrawing::Format(r);
            want << snapshot << line.substr(line.find(' ')) << "\n";
            ++kept;
        }
    }
    std::ifstream written(out, std::ios::binary);
    std::ostringstream got;
    got << written.rdbuf();
    Check(got.str() == want.str());

    const Botcheck::DrawingNote note = collector.Note();
    Check(note.records == kept);
    Check(note.lines == whole.LinesRead());
    Check(note.problemCount ==
          whole.ProblemCount() + static_cast<int64_t>(whole.Records().size()) - kept);
    for (size_t i = 1; i < note.problems.size(); ++i)
        Check(note.problems[i - 1].line <= note.problems[i].line);

    // Reals written with two decimals may make a line longer than it came; any other line
    // reads back.
    BotDrawing::Reader again(1 << 30);
    again.Add(got.str());
    again.Finish();
    Check(static_cast<int64_t>(again.Records().size()) + again.ProblemCount() == kept);
    for (const BotDrawing::Problem& p : again.Problems())
        Check(p.what.find("longer than") != std::string::npos);
    return 0;
}
