// Feeds arbitrary bytes to the drawing-record reader and draws every snapshot's shapes the
// way the replay does, onto a small raster at one of a few scales: whatever the numbers
// (far off the field, huge sizes, long texts), nothing may read or write out of bounds,
// and the index must hand out every shape exactly once.

#include "model/BotDrawing.h"
#include "platform/Bitmap.h"
#include "platform/RasterPort.h"
#include "viewer/DrawingLayers.h"
#include "viewer/DrawingPainter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    BotDrawing::Reader reader;
    reader.Add(text);
    reader.Finish();
    const DrawingLayers::Index index(reader.Records());

    constexpr float Scales[] = {0.25f, 1.0f, 3.0f};
    DrawingPainter::Mapping mapping;
    mapping.left = 3;
    mapping.bottom = 40;
    mapping.xScale = mapping.yScale = Scales[size == 0 ? 0 : data[0] % 3];
    for (size_t i = 0; i < mapping.pens.size(); ++i)
        mapping.pens[i] = static_cast<platform::Pen>(i + 1);
    const std::unique_ptr<platform::Bitmap> bitmap = platform::AllocBitMap(64, 48);
    const platform::RasterPort port(bitmap.get());

    std::set<int32_t> snapshots;
    size_t shapes = 0;
    for (const BotDrawing::Record& r : reader.Records()) {
        if (r.kind != BotDrawing::Kind::Log) ++shapes;
        if (r.turn > 0) snapshots.insert(r.turn);
    }
    size_t handed = 0;
    for (const int32_t turn : snapshots) {
        const DrawingLayers::Shapes s = index.ShapesAt(static_cast<size_t>(turn) - 1);
        if (s.records.size() != s.layers.size()) std::abort();
        for (const BotDrawing::Record& r : s.records)
            if (r.turn != turn || r.kind == BotDrawing::Kind::Log) std::abort();
        for (const uint32_t layer : s.layers)
            if (layer >= index.Layers().size()) std::abort();
        handed += s.records.size();
        DrawingPainter::Paint(port, mapping, s, turn % 4);
        (void)index.LogAt(static_cast<size_t>(turn) - 1);
    }
    // Snapshot 0 names no snapshot; every other shape comes out once.
    size_t atZero = 0;
    for (const BotDrawing::Record& r : reader.Records())
        if (r.turn == 0 && r.kind != BotDrawing::Kind::Log) ++atZero;
    if (handed + atZero != shapes) std::abort();
    return 0;
}
