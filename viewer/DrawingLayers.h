#pragma once
// A player's drawing records (docs/BOT_DRAWINGS.md) as the replay shows them: sorted by
// the snapshot they belong to, so that a frame finds its own at once. A record's first
// field is the number of its snapshot counted from 1, as the status box and -Frame count
// them. Shapes (circles, lines, crosses, texts) are kept apart from the log lines, each
// with the number of its layer; layers are numbered in the order they first appear.
//
// The layers shown are a choice: 0 all, 1 to n the n-th layer alone, n + 1 none.

#include "model/BotDrawing.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DrawingLayers {

// The shapes of one snapshot, in file order, each with the number of its layer (from 0).
struct Shapes {
    std::span<const BotDrawing::Record> records;
    std::span<const uint32_t> layers;
};

// Whether the layer choice `choice` shows layer number `layer` (from 0).
inline bool Shows(int choice, uint32_t layer) {
    return choice == 0 || static_cast<int64_t>(choice) == int64_t{layer} + 1;
}

class Index {
  public:
    Index() = default;
    // The records as a reader keeps them (file order).
    explicit Index(const std::vector<BotDrawing::Record>& records);

    // Whether there is anything at all to draw or to log.
    bool Empty() const { return shapes_.empty() && logs_.empty(); }
    // The layer names in the order they first appear.
    const std::vector<std::string>& Layers() const { return layers_; }

    // The shapes of snapshot `index` (from 0).
    Shapes ShapesAt(std::size_t index) const;
    // The log lines of snapshot `index` (from 0) joined by " | "; empty for none.
    std::string LogAt(std::size_t index) const;

    // The choice after `choice` in the cycle all, each layer, none, all again; 0 when
    // there are no layers.
    int NextChoice(int choice) const;
    // The choice that shows the layer `name` alone, or -1 when there is no such layer.
    int ChoiceOf(std::string_view name) const;
    // What the status box says about a choice: empty for all layers.
    std::string ChoiceText(int choice) const;

  private:
    std::vector<BotDrawing::Record> shapes_; // sorted by snapshot, file order within
    std::vector<uint32_t> shapeLayers_;      // the layer number of each shape
    std::vector<BotDrawing::Record> logs_;   // sorted by snapshot, file order within
    std::vector<std::string> layers_;
};

// Reads a drawing file once (BotDrawing::ReadFile). False with `error` when the file cannot
// be opened or read. Lines that do not read and turns cut for going over the budget are
// warnings: one line for each of the first MaxWarnings, then one line that counts them
// all; the records that read are kept.
bool Load(const std::string& path, Index& index, std::vector<std::string>& warnings,
          std::string& error);
inline constexpr std::size_t MaxWarnings = 5;

} // namespace DrawingLayers
