/*
 * Writes a match to a folder and reads it back. On the writing side Open starts the index, Add
 * stores a turn file and an index line for each message, and Close adds the result. On the reading
 * side ReadRecord follows the index and hands the bytes of each turn file to ParseTurnFile. What
 * Add prints and what ParseTurnFile takes must change together. An open `index_` is the sign that
 * a record is being written; without it Add and Close do nothing.
 */
#include "tools/botcheck/Record.h"

#include "tools/botcheck/Engine.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace Botcheck {

namespace {

// The whole of a file; empty when it cannot be read.
std::string Slurp(const std::string& path) {
    // Binary mode keeps every byte as stored, which the lengths in the turn file rely on. A
    // missing file gives an empty text, which ParseTurnFile refuses.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Takes the line at the front of `text` (without its line feed); FALSE when there is none.
bool TakeLine(std::string_view& text, std::string_view& line) {
    // `line` is a view into the caller's bytes, not a copy; `text` stays as it was when no line
    // feed is left.
    const size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return false;
    line = text.substr(0, lf);
    text.remove_prefix(lf + 1);
    return true;
}

// Takes "WORD N\n", then exactly N bytes and a line feed, from the front of `text`.
bool TakeCounted(std::string_view& text, std::string_view word, std::string& bytes) {
    // With the word "state", the text "state 5\nhello\n" gives count 5; six bytes remain, the one
    // at index 5 is the line feed, "hello" is kept and all six are removed.
    std::string_view line;
    // The length test comes first, so that the character after the word can be looked at without
    // leaving the line.
    if (!TakeLine(text, line) || line.size() <= word.size() ||
        line.substr(0, word.size()) != word || line[word.size()] != ' ')
        return false;
    size_t count = 0;
    const char* first = line.data() + word.size() + 1;
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, count);
    // The count is checked against what is there before anything is kept.
    if (ec != std::errc{} || end != last || count >= text.size() || text[count] != '\n')
        return false;
    bytes.assign(text.substr(0, count));
    text.remove_prefix(count + 1);
    return true;
}

// TRUE when an index names a turn file as a record writes it: digits and ".turn", so that
// no name reaches outside the record's folder.
bool IsTurnFileName(std::string_view name) {
    // "000003.turn" passes; ".turn" has no digits and "../1.turn" has other characters, so both
    // are refused.
    constexpr std::string_view suffix = ".turn";
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
        return false;
    for (const char c : name.substr(0, name.size() - suffix.size())) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

} // namespace

// On FALSE `turn` may be partly filled and must not be used.
bool ParseTurnFile(std::string_view text, RecordedTurn& turn) {
    std::string_view line;
    if (!TakeLine(text, line) || line != "botcheck turn" || !TakeLine(text, line)) return false;
    std::istringstream head{std::string(line)};
    std::string w1, w2, w3, w4;
    head >> w1 >> turn.message >> w2 >> turn.turn >> w3 >> turn.ms >> w4;
    if (!head || w1 != "message" || w2 != "turn" || w3 != "ms" || w4 != "status") return false;
    // The status is the rest of the line, so one of several words stays whole.
    std::getline(head >> std::ws, turn.status);
    // The order matters, since each call removes its part from the front. Bytes left over after
    // the second part make the file malformed.
    return TakeCounted(text, "state", turn.state) && TakeCounted(text, "received", turn.received) &&
           text.empty();
}

// Message 3 gives "000003.turn". Numbers above 999999 get longer names, which still fit the buffer
// for any int.
std::string TurnFileName(int message) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d.turn", message);
    return name;
}

// A record that was never closed ends without a result line; ReadRecord accepts that and stops at
// the end of the index.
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
    // Mode "w" would empty an existing index, hence the test just before.
    index_ = std::fopen(index.c_str(), "w");
    if (index_ == nullptr) {
        error = "--record: cannot write " + index;
        return false;
    }
    dir_ = dir;
    return true;
}

// The turn file is written and closed before its index line, so that the index does not run ahead
// of the files.
void Record::Add(const TurnNote& note, const std::string& state) {
    if (index_ == nullptr) return;
    const std::string name = TurnFileName(note.message);
    if (std::FILE* file = std::fopen((dir_ + "/" + name).c_str(), "wb")) {
        std::fprintf(file, "botcheck turn\nmessage %d turn %d ms %.3f status %s\n", note.message,
                     note.turn, note.ms, StatusWord(note.status));
        std::fprintf(file, "state %zu\n", state.size());
        std::fwrite(state.data(), 1, state.size(), file);
        // The leading line feed ends the state bytes and is not counted in their length;
        // TakeCounted looks for it there.
        std::fprintf(file, "\nreceived %zu\n", note.received.size());
        std::fwrite(note.received.data(), 1, note.received.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
    // The file name must stay first and be followed by a space: ReadRecord cuts the line there.
    std::fprintf(index_, "%s message %d turn %d ms %.3f %s", name.c_str(), note.message, note.turn,
                 note.ms, StatusWord(note.status));
    if (note.failed) std::fprintf(index_, " FAILED: %s", note.detail.c_str());
    std::fputc('\n', index_);
    // Flushed after each message, so that the lines so far are not lost in the buffer if the
    // process dies.
    std::fflush(index_);
}

void Record::Close(bool passed) {
    if (index_ == nullptr) return;
    std::fprintf(index_, "result %s\n", passed ? "PASS" : "FAIL");
    std::fclose(index_);
    // Keeps the destructor from closing the file a second time.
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
        // The name is checked before it is used in a path, so a refused name opens no file.
        if (!IsTurnFileName(name) || !ParseTurnFile(Slurp(dir + "/" + name), turn)) {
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
