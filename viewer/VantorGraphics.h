#pragma once
// Draws the game field for the replay viewer: one double-buffered window whose plot has
// the field's own units (0..800 in x and y, y upwards). Each frame is drawn into the
// hidden buffer and then copied to the window in one step.

#include "graphics/SimpleGraphics.h"
#include "model/VantorSpecs.h"

#include <cstdint>
#include <string_view>

namespace VantorGraphics {

inline constexpr float PuckRadius = 5.0f;
inline constexpr float BumperRadius = 8.0f;
inline constexpr float SledNose = 8.0f;
inline constexpr float SledBarb = 16.0f;
// 11 pi / 6 (330 degrees), added to and subtracted from the heading for the barbs.
inline constexpr float BarbAngle = 5.7595863f;

// Colour indices of the library's colour table.
inline constexpr uint32_t RedIndex = SimpleGraphics::RedColor;
inline constexpr uint32_t BlueIndex = SimpleGraphics::BlueColor;
inline constexpr uint32_t NeutralIndex = SimpleGraphics::DarkYellowColor;
inline constexpr uint32_t FieldIndex = SimpleGraphics::GreenColor;

// Start: no screen yet; the screen spec and the update rectangle are built. End: the
// buffered screen is deleted, which closes the window.
void Init();
void Term();

// Creates the window, the region and the plot, and clears buffer 0. Fails the
// assertions "ScreenNew FAIL", "GraphRegionNew FAIL" or "GraphPlotNew FAIL".
void InitGameScreen();

void DrawPuck(int i, const VantorSpecs::Pucks& pucks);
void DrawPucks(const VantorSpecs::Pucks& pucks);
void DrawBumper(int i, const VantorSpecs::Bumpers& bumpers);
void DrawBumpers(const VantorSpecs::Bumpers& bumpers);
void DrawSled(int i, const VantorSpecs::Sleds& sleds);
void DrawSleds(const VantorSpecs::Sleds& sleds);
// A whole snapshot into the drawing buffer: bumpers, then pucks, then sleds, so that
// sleds and their trails lie on top. The viewer and the exporter both draw through it.
void DrawSnapshot(const VantorSpecs::Snapshot& snapshot);

// Makes the other buffer the drawing buffer and clears the field in it.
void SwapDrawingBuffers();
// Copies the field of the drawing buffer to the window (after the vertical blank).
void ShowNextFrame();
// The rectangle of buffer pixels that ShowNextFrame copies (window positions, y down).
SimpleGraphics::ScreenRect FieldRect();

// The raster port of the buffer being drawn (for what the viewer draws over the field),
// the game window itself (to tell its events from those of other windows), and its
// title; all need InitGameScreen first.
platform::RasterPort& DrawingPort();
const platform::Window* GameWindow();
void SetTitle(std::string_view title);

// The buffered screen, none before InitGameScreen; for tests and benchmarks that look
// at the buffers.
Obj::Object GameScreen();
Obj::Object GamePlot();
int32_t ActiveBuffer();

} // namespace VantorGraphics
