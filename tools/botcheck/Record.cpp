#include "tools/botcheck/Record.h"

#include "tools/botcheck/Engine.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Botcheck {

namespace {

// Reads "WORD N\n" and then exactly N bytes.
bool ReadCounted(std::istream& in, const std::string& word, std::string& bytes) {
    std::string line;
    if (!std::getline(in, line) || line.rfind(word + " ", 0) != 0) return false;
    size_t count = 0;
    const char* first = line.data() + word.size() + 1;
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, count);
    if (ec != std::errc{} || end != last || count > (64u << 20)) return false;
    bytes.assign(count, '\0');
    if (count > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(count))) return false;
    return in.get() == '\n';
}

bool ReadTurnFile(const std::string& path, RecordedTurn& turn) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line != "botcheck turn") return false;
    if (!std::getline(in, line)) return false;
    std::istringstream head(line);
    std::string w1, w2, w3, w4;
    head >> w1 >> turn.message >> w2 >> turn.turn >> w3 >> turn.ms >> w4;
    if (!head || w1 != "message" || w2 != "turn" || w3 != "ms" || w4 != "status") return false;
    std::getline(head >> std::ws, turn.status);
    return ReadCounted(in, "state", turn.state) && ReadCounted(in, "received", turn.received);
}

} // namespace

std::string TurnFileName(int message) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d.turn", message);
    return name;
}

Record::~Record() {
    if (index_ != nullptr) std::fclose(index_);
}

bool Record::Open(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "--record: cannot make the folder " + dir + ": " + ec.message();
        return false;
    }
    const std::string index = dir + "/" + RecordIndexName;
    if (std::filesystem::exists(index)) {
        error = "--record: " + dir + " already holds a record; choose an empty folder";
        return false;
    }
    index_ = std::fopen(index.c_str(), "w");
    if (index_ == nullptr) {
        error = "--record: cannot write " + index;
        return false;
    }
    dir_ = dir;
    return true;
}

void Record::Add(const TurnNote& note, const std::string& state) {
    if (index_ == nullptr) return;
    const std::string name = TurnFileName(note.message);
    if (std::FILE* file = std::fopen((dir_ + "/" + name).c_str(), "wb")) {
        std::fprintf(file, "botcheck turn\nmessage %d turn %d ms %.3f status %s\n", note.message,
                     note.turn, note.ms, StatusWord(note.status));
        std::fprintf(file, "state %zu\n", state.size());
        std::fwrite(state.data(), 1, state.size(), file);
        std::fprintf(file, "\nreceived %zu\n", note.received.size());
        std::fwrite(note.received.data(), 1, note.received.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
    std::fprintf(index_, "%s message %d turn %d ms %.3f %s", name.c_str(), note.message, note.turn,
                 note.ms, StatusWord(note.status));
    if (note.failed) std::fprintf(index_, " FAILED: %s", note.detail.c_str());
    std::fputc('\n', index_);
    std::fflush(index_);
}

void Record::Close(bool passed) {
    if (index_ == nullptr) return;
    std::fprintf(index_, "result %s\n", passed ? "PASS" : "FAIL");
    std::fclose(index_);
    index_ = nullptr;
}

bool ReadRecord(const std::string& dir, std::vector<RecordedTurn>& turns, std::string& error) {
    const std::string index = dir + "/" + RecordIndexName;
    std::ifstream in(index);
    if (!in) {
        error = "cannot read " + index + " (not a botcheck record?)";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("result ", 0) == 0) break;
        const std::string name = line.substr(0, line.find(' '));
        RecordedTurn turn;
        if (name.size() < 6 || name.substr(name.size() - 5) != ".turn" ||
            !ReadTurnFile(dir + "/" + name, turn)) {
            error = index + " line " + std::to_string(number) + ": cannot read the turn file \"" +
                    name + "\"";
            return false;
        }
        turns.push_back(std::move(turn));
    }
    if (turns.empty()) {
        error = index + " lists no turns";
        return false;
    }
    return true;
}

} // namespace Botcheck
