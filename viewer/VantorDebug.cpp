#include "viewer/VantorDebug.h"

#include "support/Debugging.h"
#include "support/Str1.h"

#include <array>
#include <cstdio>
#include <string>

namespace VantorDebug {

namespace {

constexpr size_t LineSize = 82;
// Room for any 32-bit real with 3 decimals: a sign, at most 39 digits before the point, the
// point, the decimals and the terminator. A number is never cut; only the debug line is.
constexpr size_t NumberSize = 48;
static_assert(NumberSize > sizeof "-340282346638528859811704183484516925440.000");

using Number = std::array<char, NumberSize>;

// A real in fixed point with 3 decimals.
Number Real(float value) {
    Number text{};
    std::snprintf(text.data(), text.size(), "%.3f", static_cast<double>(value));
    return text;
}

void Print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintPointBody(VantorSpecs::Point p) {
    Print("(");
    Print(Real(p.x).data());
    Print(",");
    Print(Real(p.y).data());
    Print(")");
}

// Builds the debug line piece by piece in a fixed buffer; what does not fit is cut.
class DebugText {
  public:
    explicit DebugText(std::string_view text) { Add(text); }
    DebugText& Add(std::string_view piece) {
        Str1::StrCat(piece, text_);
        return *this;
    }
    DebugText& Add(float value) { return Add(std::string_view(Real(value).data())); }
    void Pause(int32_t n) { Debugging::DebugPause(std::string_view(text_.data(), Length()), n); }

  private:
    size_t Length() const {
        size_t n = 0;
        while (n < text_.size() && text_[n] != '\0') ++n;
        return n;
    }
    std::array<char, LineSize> text_{};
};

} // namespace

void LineFeed() {
    Print("\n");
}

void PrintMsg(std::string_view text) {
    Print(text);
    Print(" ");
}

void PrintMsg2(std::string_view text1, std::string_view text2) {
    PrintMsg(text1);
    PrintMsg(text2);
}

void PrintInt(std::string_view text, int32_t value) {
    PrintMsg(text);
    Print(std::to_string(value));
}

void PrintReal(std::string_view text, float value) {
    PrintMsg(text);
    Print(Real(value).data());
}

void PrintPoint(std::string_view text, VantorSpecs::Point point) {
    PrintMsg(text);
    PrintPointBody(point);
}

void PrintLine(std::string_view text, VantorSpecs::Line line) {
    PrintMsg(text);
    PrintPointBody(line.p1);
    Print(" - ");
    PrintPointBody(line.p2);
}

void DebugReal(std::string_view text, int32_t n, float value) {
    DebugText(text).Add(" ").Add(value).Pause(n);
}

void DebugReal2(std::string_view text, int32_t n, float a, float b) {
    DebugText(text).Add(" ").Add(a).Add(",").Add(b).Pause(n);
}

void DebugPoint(std::string_view text, int32_t n, VantorSpecs::Point point) {
    DebugText(text).Add(" (").Add(point.x).Add(",").Add(point.y).Add(")").Pause(n);
}

void DebugLine(std::string_view text, int32_t n, VantorSpecs::Line line) {
    DebugText(text)
        .Add(" (")
        .Add(line.p1.x)
        .Add(",")
        .Add(line.p1.y)
        .Add(")")
        .Add(" -> (")
        .Add(line.p2.x)
        .Add(",")
        .Add(line.p2.y)
        .Add(")")
        .Pause(n);
}

} // namespace VantorDebug
