#include "tools/botcheck/DrawingCollector.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace Botcheck {

namespace {

// Bytes taken from the file with one read.
constexpr size_t BlockBytes = 65536;

// The name of the player's file in botcheck's folder.
constexpr const char* FileName = "drawings.txt";

} // namespace

DrawingCollector::DrawingCollector(size_t turnBudget) : reader_(turnBudget), budget_(turnBudget) {}

DrawingCollector::~DrawingCollector() = default;

bool DrawingCollector::Open(const std::string& folder, std::string& error) {
    path_ = folder + "/" + FileName;
    // The file exists before the player starts, so that it can be opened for reading now
    // and the player's appends are read where they land.
    std::FILE* made = std::fopen(path_.c_str(), "wbx");
    if (made == nullptr || std::fclose(made) != 0) {
        error = "cannot make the file for the player's drawings in " + folder;
        return false;
    }
    file_.reset(std::fopen(path_.c_str(), "rb"));
    if (!file_) {
        error = "cannot read the file for the player's drawings " + path_;
        return false;
    }
    // The blocks go straight into the collector's buffer, not through the stream's.
    (void)std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    block_.resize(BlockBytes);
    return true;
}

void DrawingCollector::Sent(int32_t turn, int32_t snapshot) {
    snapshotOfTurn_[turn] = snapshot;
}

void DrawingCollector::Collect() {
    if (!file_) return;
    for (;;) {
        const size_t got = std::fread(block_.data(), 1, block_.size(), file_.get());
        if (got > 0) reader_.Add(std::string_view(block_.data(), got));
        if (got < block_.size()) break;
    }
    // The end of the file now is not its end: the player appends more after the next
    // message, and the next read goes on from here.
    std::clearerr(file_.get());
    Place();
}

void DrawingCollector::Finish() {
    Collect();
    file_.reset();
    reader_.Finish();
}

void DrawingCollector::Place() {
    // Only the records placed are kept: a player that writes for turns never sent costs
    // no memory beyond the problems listed.
    for (BotDrawing::Record& r : reader_.TakeRecords()) {
        const auto found = snapshotOfTurn_.find(r.turn);
        if (found != snapshotOfTurn_.end()) {
            records_.push_back(std::move(r));
            snapshots_.push_back(found->second);
            continue;
        }
        ++unsentCount_;
        if (unsent_.size() < BotDrawing::MaxListedProblems)
            unsent_.push_back({r.line, r.turn, "turn " + std::to_string(r.turn) + " was not sent"});
    }
}

DrawingNote DrawingCollector::Note() const {
    DrawingNote note;
    note.budget = budget_;
    note.lines = reader_.LinesRead();
    note.records = static_cast<int64_t>(records_.size());
    // Both lists hold the first problems of their kind, so the first of the two merged are
    // the first of all.
    const std::vector<BotDrawing::Problem>& read = reader_.Problems();
    note.problems.reserve(read.size() + unsent_.size());
    std::merge(
        read.begin(), read.end(), unsent_.begin(), unsent_.end(), std::back_inserter(note.problems),
        [](const BotDrawing::Problem& a, const BotDrawing::Problem& b) { return a.line < b.line; });
    if (note.problems.size() > BotDrawing::MaxListedProblems)
        note.problems.resize(BotDrawing::MaxListedProblems);
    note.problemCount = reader_.ProblemCount() + unsentCount_;
    const std::vector<BotDrawing::Overflow>& over = reader_.Overflows();
    note.overflowCount = static_cast<int64_t>(over.size());
    note.overflows.assign(over.begin(),
                          over.begin() + static_cast<std::ptrdiff_t>(
                                             std::min(over.size(), BotDrawing::MaxListedProblems)));
    return note;
}

bool DrawingCollector::Write(const std::string& path, const std::vector<std::string>& comments,
                             std::string& error) const {
    std::vector<size_t> order(records_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return snapshots_[a] < snapshots_[b]; });
    std::unique_ptr<std::FILE, CloseFile> out(std::fopen(path.c_str(), "wb"));
    bool ok = static_cast<bool>(out);
    std::string text;
    const auto flush = [&] {
        if (ok && std::fwrite(text.data(), 1, text.size(), out.get()) != text.size()) ok = false;
        text.clear();
    };
    for (const std::string& comment : comments) text += "# " + comment + "\n";
    for (const size_t i : order) {
        // The record's line with the snapshot number in place of the player's turn.
        const std::string line = BotDrawing::Format(records_[i]);
        text += std::to_string(snapshots_[i]);
        text.append(line, line.find(' '));
        text += '\n';
        if (text.size() >= BlockBytes) flush();
    }
    flush();
    if (out && std::fclose(out.release()) != 0) ok = false;
    if (!ok) error = "--debug-out: cannot write " + path;
    return ok;
}

} // namespace Botcheck
