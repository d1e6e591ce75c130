/*
 * Turns drawing calls into text records, one per line, and appends them to a file. The shape and
 * text methods clean their input and pass a record to Add, which stamps it with the current turn
 * and gathers it in memory. Nothing reaches the file until Flush, which the destructor also calls.
 * Without an open file, records are dropped.
 */
#include "player/BotDrawingWriter.h"

#include <cmath>
#include <cstdlib>

namespace BotDrawingWriter {

namespace {

// Works byte by byte after cutting to the limit, so "my layer!" becomes "my_layer_". Different
// names can end up as the same layer.
std::string ValidLayer(std::string_view name) {
    std::string layer(name.substr(0, BotDrawing::MaxLayerName));
    for (char& c : layer) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (!ok) c = '_';
    }
    return layer.empty() ? "_" : layer;
}

// Control characters become blanks; blanks at either end go.
std::string CleanText(std::string_view text) {
    std::string clean(text);
    for (char& c : clean) {
        // Where char is signed, bytes from 128 up are negative; without the cast they would count
        // as control characters and UTF-8 text would be blanked.
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    const size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

// A value the file cannot hold (not finite) is written as 0.
float Finite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

Writer::Writer() {
    const char* name = std::getenv(FileVariable);
    // Append mode keeps what the file already holds.
    if (name != nullptr && *name != '\0') file_ = std::fopen(name, "ab");
}

Writer::Writer(const std::string& path) {
    if (!path.empty()) file_ = std::fopen(path.c_str(), "ab");
}

Writer::~Writer() {
    if (file_ == nullptr) return;
    Flush();
    std::fclose(file_);
}

void Writer::Add(BotDrawing::Record record, std::string_view layer) {
    if (file_ == nullptr) return;
    record.turn = turn_;
    // A Log record belongs to no layer, so the name passed with it is ignored.
    if (record.kind != BotDrawing::Kind::Log) record.layer = ValidLayer(layer);
    pending_ += BotDrawing::Format(record);
    pending_ += '\n';
}

void Writer::Mark(BotDrawing::Kind kind, std::string_view layer, BotDrawing::Colour colour, float x,
                  float y, float size) {
    BotDrawing::Record r;
    r.kind = kind;
    r.colour = colour;
    r.a = {Finite(x), Finite(y)};
    // A negative size is stored as its magnitude: -3 becomes 3.
    r.size = std::fabs(Finite(size));
    Add(std::move(r), layer);
}

void Writer::Circle(std::string_view layer, BotDrawing::Colour colour, float x, float y,
                    float radius) {
    Mark(BotDrawing::Kind::Circle, layer, colour, x, y, radius);
}

void Writer::Line(std::string_view layer, BotDrawing::Colour colour, float x1, float y1, float x2,
                  float y2) {
    BotDrawing::Record r;
    r.kind = BotDrawing::Kind::Line;
    r.colour = colour;
    r.a = {Finite(x1), Finite(y1)};
    r.b = {Finite(x2), Finite(y2)};
    Add(std::move(r), layer);
}

void Writer::Cross(std::string_view layer, BotDrawing::Colour colour, float x, float y,
                   float size) {
    Mark(BotDrawing::Kind::Cross, layer, colour, x, y, size);
}

void Writer::Text(std::string_view layer, BotDrawing::Colour colour, float x, float y,
                  std::string_view text) {
    BotDrawing::Record r;
    r.kind = BotDrawing::Kind::Text;
    r.colour = colour;
    r.a = {Finite(x), Finite(y)};
    r.text = CleanText(text);
    // Text that is blank after cleaning leaves no record, whereas Log still adds one with empty
    // text.
    if (r.text.empty()) return;
    Add(std::move(r), layer);
}

void Writer::Log(std::string_view text) {
    BotDrawing::Record r;
    r.kind = BotDrawing::Kind::Log;
    r.text = CleanText(text);
    Add(std::move(r), {});
}

bool Writer::Flush() {
    if (file_ == nullptr || pending_.empty()) return true;
    const bool written =
        std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size() &&
        std::fflush(file_) == 0;
    // The batch is dropped even when writing failed, so a later Flush neither repeats lines that
    // were partly written nor reports this failure again.
    pending_.clear();
    return written;
}

} // namespace BotDrawingWriter
