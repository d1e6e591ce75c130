#pragma once
// vantorexport's main module: reads the command line, checks the trace, and writes the
// chosen kind of output (a PNG frame or sequence, a contact sheet, an animated GIF, a
// video through ffmpeg) from frames of the viewer's renderer.

#include "model/MatchEvents.h"
#include "platform/ColorMap.h"
#include "tools/vantorexport/ExportOptions.h"
#include "tools/vantorexport/Picture.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantorexport {

// The body run by the program lifecycle: the exit status (0 done, 1 a bad trace or a
// failed write, 2 a bad command line or no ffmpeg, 128 + the signal after Ctrl-C,
// SIGTERM or SIGHUP).
int Run();

// Turns RGB pictures into indices of a fixed palette (at most 256 colours): a colour of
// the palette gets its first entry, any other colour the nearest entry (no dithering).
// Remembers its answers.
class PaletteMapper {
  public:
    explicit PaletteMapper(const std::vector<platform::Rgb>& palette);
    void Map(const Picture::Image& image, std::vector<uint8_t>& indices);
    // The index of one colour.
    uint8_t Index(platform::Rgb colour);

  private:
    uint8_t Nearest(uint32_t colour) const;
    std::vector<platform::Rgb> palette_;
    std::unordered_map<uint32_t, uint8_t> known_;
};

// Turns -Event K (and -Around) into the snapshot (-Frame) or the range (-From, -To) it
// stands for. False with a message when the match has fewer than K events.
bool ChooseEvent(const MatchEvents::Finder& events, ExportOptions::Options& options,
                 std::string& error);

// The caption of a sheet's cell: the snapshot's match time and number (from 1).
std::string CellCaption(float timeMs, long number);

// Layout of a contact sheet.
inline constexpr int SheetGap = 4;
inline constexpr int CaptionHeight = 12;

} // namespace Vantorexport
