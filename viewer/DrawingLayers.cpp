/*
 * Load reads a drawing file and builds an Index, whose constructor splits shapes from log lines,
 * numbers the layers and sorts both lists once. After that, ShapesAt and LogAt each find a
 * snapshot by binary search through RangeOf. The choice methods map a layer's position in layers_
 * to a choice one higher, since 0 stands for all.
 */
#include "viewer/DrawingLayers.h"

#include <algorithm>
#include <limits>

namespace DrawingLayers {

namespace {

using BotDrawing::Record;

// Compares the snapshot number alone. The sorts and the search in RangeOf must share this order,
// or equal_range would miss records.
bool EarlierSnapshot(const Record& a, const Record& b) {
    return a.turn < b.turn;
}

// The records of snapshot `index` (from 0) in a list sorted by snapshot: their positions.
std::pair<std::size_t, std::size_t> RangeOf(const std::vector<Record>& sorted, std::size_t index) {
    // Numbers past what a record can hold name no record.
    if (index >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return {0, 0};
    Record key;
    // Index 0 looks for turn 1. The check above keeps the + 1 from overflowing.
    key.turn = static_cast<int32_t>(index) + 1;
    const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), key, EarlierSnapshot);
    // With no match both positions are equal, so callers get an empty range.
    return {static_cast<std::size_t>(first - sorted.begin()),
            static_cast<std::size_t>(last - sorted.begin())};
}

} // namespace

Index::Index(const std::vector<Record>& records) {
    for (const Record& r : records) {
        if (r.kind == BotDrawing::Kind::Log) {
            logs_.push_back(r);
            continue;
        }
        // Log records never reach this point, so a layer named only by log lines gets no number.
        shapes_.push_back(r);
        if (std::find(layers_.begin(), layers_.end(), r.layer) == layers_.end())
            layers_.push_back(r.layer);
    }
    // A stable sort keeps the file's order within a snapshot: later records lie on top.
    std::stable_sort(shapes_.begin(), shapes_.end(), EarlierSnapshot);
    std::stable_sort(logs_.begin(), logs_.end(), EarlierSnapshot);
    // Filled after the sort, so that entry i belongs to shapes_[i]; sorting shapes_ later would
    // break the pairing.
    shapeLayers_.reserve(shapes_.size());
    for (const Record& r : shapes_) {
        const auto at = std::find(layers_.begin(), layers_.end(), r.layer);
        shapeLayers_.push_back(static_cast<uint32_t>(at - layers_.begin()));
    }
}

Shapes Index::ShapesAt(std::size_t index) const {
    const auto [first, last] = RangeOf(shapes_, index);
    // The spans point into this Index's own vectors, so they must not be used after it is
    // destroyed or assigned anew, as Load does.
    return {std::span<const Record>(shapes_).subspan(first, last - first),
            std::span<const uint32_t>(shapeLayers_).subspan(first, last - first)};
}

std::string Index::LogAt(std::size_t index) const {
    const auto [first, last] = RangeOf(logs_, index);
    std::string text;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) text += " | ";
        text += logs_[i].text;
    }
    return text;
}

int Index::NextChoice(int choice) const {
    if (layers_.empty()) return 0;
    const int none = static_cast<int>(layers_.size()) + 1;
    // With two layers the cycle runs 0, 1, 2, 3, 0; a choice outside that range also goes to 0.
    return choice >= 0 && choice < none ? choice + 1 : 0;
}

int Index::ChoiceOf(std::string_view name) const {
    const auto at = std::find(layers_.begin(), layers_.end(), name);
    return at == layers_.end() ? -1 : static_cast<int>(at - layers_.begin()) + 1;
}

std::string Index::ChoiceText(int choice) const {
    if (choice <= 0) return "";
    if (static_cast<std::size_t>(choice) <= layers_.size())
        return "drawings shown: layer " + layers_[static_cast<std::size_t>(choice) - 1];
    return "drawings shown: none";
}

bool Load(const std::string& path, Index& index, std::vector<std::string>& warnings,
          std::string& error) {
    BotDrawing::Reader reader;
    // A failed read returns before index and warnings are touched, so the caller keeps the old
    // ones.
    if (!BotDrawing::ReadFile(path, reader, error)) return false;
    warnings.clear();
    for (const BotDrawing::Problem& p : reader.Problems()) {
        if (warnings.size() == MaxWarnings) break;
        warnings.push_back(BotDrawing::Describe(p));
    }
    int64_t cutLines = 0;
    for (const BotDrawing::Overflow& o : reader.Overflows()) {
        cutLines += o.lines;
        // Skips only the message, not the loop, so cutLines still counts every overflow. Problems
        // come first and share the limit: 4 problems and 3 overflows give 5 messages, then the
        // count.
        if (warnings.size() == MaxWarnings) continue;
        warnings.push_back("snapshot " + std::to_string(o.turn) + ": " + std::to_string(o.lines) +
                           " lines (" + std::to_string(o.bytes) + " bytes) cut, past the " +
                           std::to_string(BotDrawing::DefaultTurnBudget) +
                           "-byte budget of a snapshot");
    }
    const auto lines = [](int64_t n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); };
    if (reader.ProblemCount() > 0 || cutLines > 0) {
        std::string count = lines(reader.ProblemCount()) + " not read";
        if (cutLines > 0) count += ", " + lines(cutLines) + " past a budget";
        warnings.push_back(count + "; the records that read are drawn");
    }
    index = Index(reader.Records());
    return true;
}

} // namespace DrawingLayers
