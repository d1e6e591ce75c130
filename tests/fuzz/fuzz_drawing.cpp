// Feeds arbitrary bytes to the drawing-record reader, whole and in two pieces split where
// the first byte says: both must give the same records and problems, every record must
// be one its writer can format, and nothing may read or write out of bounds.

#include "model/BotDrawing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A small budget, so that the cutting is reached often.
    constexpr size_t Budget = 512;
    BotDrawing::Reader whole(Budget);
    whole.Add(text);
    whole.Finish();

    const size_t split = size == 0 ? 0 : data[0] % (size + 1);
    BotDrawing::Reader pieces(Budget);
    pieces.Add(text.substr(0, split));
    pieces.Add(text.substr(split));
    pieces.Finish();

    if (whole.Records().size() != pieces.Records().size() ||
        whole.ProblemCount() != pieces.ProblemCount() ||
        whole.Overflows().size() != pieces.Overflows().size())
        std::abort();
    for (size_t i = 0; i < whole.Records().size(); ++i) {
        const BotDrawing::Record& r = whole.Records()[i];
        if (BotDrawing::Format(r) != BotDrawing::Format(pieces.Records()[i])) std::abort();
        if (r.turn < 0 || r.line < 1 || r.line > whole.LinesRead()) std::abort();
    }
    for (const BotDrawing::Problem& p : whole.Problems()) {
        if (p.line < 1 || p.line > whole.LinesRead() || BotDrawing::Describe(p).empty())
            std::abort();
    }
    return 0;
}
