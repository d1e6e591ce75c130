#pragma once
// Writes a player's drawing records (model/BotDrawing.h) to the file named by the
// environment variable VANTOR_DEBUG_FILE, which botcheck sets. Without it the writer does
// nothing, so a player may draw whether or not anyone looks.
//
// The records of a turn are gathered and appended in one write by Flush, which a player
// calls before it sends the turn's move. Layer names are made valid (other characters
// become '_', at most 32 are kept) and control characters in texts become blanks, so every
// call makes one record that reads.

#include "model/BotDrawing.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace BotDrawingWriter {

inline constexpr const char* FileVariable = BotDrawing::FileVariable;

class Writer {
  public:
    // Appends to the file named by VANTOR_DEBUG_FILE, if that is set and not empty.
    Writer();
    // Appends to `path`; an empty path writes nothing.
    explicit Writer(const std::string& path);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer();

    // TRUE when the records go somewhere.
    bool Active() const { return file_ != nullptr; }
    // The turn the next records belong to.
    void SetTurn(int32_t turn) { turn_ = turn < 0 ? 0 : turn; }

    void Circle(std::string_view layer, BotDrawing::Colour colour, float x, float y, float radius);
    void Line(std::string_view layer, BotDrawing::Colour colour, float x1, float y1, float x2,
              float y2);
    void Cross(std::string_view layer, BotDrawing::Colour colour, float x, float y, float size);
    // An empty text (after control characters and outer blanks are gone) writes nothing.
    void Text(std::string_view layer, BotDrawing::Colour colour, float x, float y,
              std::string_view text);
    void Log(std::string_view text);

    // Appends the records gathered since the last Flush. FALSE when the write failed.
    bool Flush();

  private:
    void Add(BotDrawing::Record record, std::string_view layer);
    // A circle or a cross: a kind of mark with a place and a size.
    void Mark(BotDrawing::Kind kind, std::string_view layer, BotDrawing::Colour colour, float x,
              float y, float size);

    std::FILE* file_ = nullptr;
    int32_t turn_ = 0;
    std::string pending_;
};

} // namespace BotDrawingWriter
