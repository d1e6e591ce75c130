#pragma once
// Formats game values (reals, points, segments) while tracing the viewer or a player.
// Reals are written in fixed point with 3 decimals and always whole. The print family
// writes to the standard output and never ends the line (LineFeed does); the debug family
// builds one line (at most 82 characters, what does not fit is cut off) and hands it to
// DebugPause, so it shows only while debugging is on.

#include "model/VantorSpecs.h"

#include <cstdint>
#include <string_view>

namespace VantorDebug {

void LineFeed();
void PrintMsg(std::string_view text);
void PrintMsg2(std::string_view text1, std::string_view text2);
void PrintInt(std::string_view text, int32_t value);
void PrintReal(std::string_view text, float value);
void PrintPoint(std::string_view text, VantorSpecs::Point point);
void PrintLine(std::string_view text, VantorSpecs::Line line);

void DebugReal(std::string_view text, int32_t n, float value);
void DebugReal2(std::string_view text, int32_t n, float a, float b);
void DebugPoint(std::string_view text, int32_t n, VantorSpecs::Point point);
void DebugLine(std::string_view text, int32_t n, VantorSpecs::Line line);

} // namespace VantorDebug
