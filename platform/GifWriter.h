#pragma once
// Animated GIF files through giflib: one global palette, full frames each shown for its
// own delay, looping for ever. The writer adds nothing that changes from run to run, so
// the same frames give the same bytes.

#include "platform/ColorMap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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
    // `delayCentis` hundredths of a second (0..65535). False on failure, with the message.
    bool AddFrame(const uint8_t* indices, int delayCentis, std::string& error);
    // Writes the trailer and closes the file. False on failure, with the message.
    bool Close(std::string& error);

  private:
    GifWriter(void* file, std::string path, int width, int height);
    void* file_; // GifFileType*
    std::string path_;
    int width_;
    int height_;
};

} // namespace platform
