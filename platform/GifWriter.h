#pragma once
// Animated GIF files through giflib (the pixels' LZW codes come from GifLzw, which is
// faster than giflib's own encoder): one global palette, frames each shown for its own
// delay, looping for ever. After the first frame, each frame is stored as the rectangle
// around the pixels that changed, drawn over the frame before ("do not dispose"), with the
// unchanged pixels inside it transparent when the palette leaves an entry free. The writer
// adds nothing that changes from run to run, so the same frames give the same bytes.

#include "platform/ColorMap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class GifWriter {
  public:
    // Creates (or replaces) the file and writes the header, the palette (1 to 256
    // colours; index i of a frame is palette[i]) and the loop block. Null on failure,
    // with a message naming the file in `error`.
    static std::unique_ptr<GifWriter> Create(const std::string& path, int width, int height,
                                             std::span<const Rgb> palette, std::string& error);
    // Closes the file if Close was not called (the file is then incomplete).
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Appends a frame of width * height palette indices, row after row, shown for
    // `delayCentis` hundredths of a second (0..65535). A decoder shows exactly these
    // pixels. False on failure, with the message.
    bool AddFrame(const uint8_t* indices, int delayCentis, std::string& error);
    // Writes the trailer and closes the file. False on failure, with the message.
    bool Close(std::string& error);

  private:
    GifWriter(void* file, std::string path, int width, int height, int transparent);
    void* file_; // GifFileType*
    std::string path_;
    int width_;
    int height_;
    int transparent_;            // the free palette entry, or -1
    std::vector<uint8_t> shown_; // the frame a decoder shows now (empty before the first)
    int codeSize_ = 2;           // LZW minimum code size
    std::vector<uint8_t> box_;   // the rectangle being written, row after row
    std::vector<uint8_t> codes_; // its LZW code stream
};

} // namespace platform
