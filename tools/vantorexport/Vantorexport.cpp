/*
 * Turns a recorded trace into a PNG, a numbered run of PNGs, a sheet of captioned pictures, a GIF
 * or a video. Run parses the options, loads any drawings, scans the whole trace for its times,
 * settles the range and hands over to one export function. That function takes its snapshot
 * numbers mostly from Schedule and its pictures from a Frames object, which reads the trace a
 * second time and only forward, so requests must come in rising order. Output is built under a
 * temporary path and committed once it is complete.
 */
#include "tools/vantorexport/Vantorexport.h"

#include "platform/Display.h"
#include "platform/GifWriter.h"
#include "platform/PngWriter.h"
#include "platform/Process.h"
#include "platform/ProgramPipe.h"
#include "platform/Requester.h"
#include "platform/TaskSignals.h"
#include "support/Break.h"
#include "tools/vantorexport/ExportOptions.h"
#include "tools/vantorexport/FieldCamera.h"
#include "tools/vantorexport/OutputFile.h"
#include "tools/vantorexport/Progress.h"
#include "tools/vantorexport/Schedule.h"
#include "tools/vantorexport/TraceScan.h"
#include "viewer/DrawingLayers.h"
#include "viewer/EventMarks.h"
#include "viewer/FrameComposer.h"
#include "viewer/StatusOverlay.h"

#include <cstdio>
#include <string_view>

namespace Vantorexport {

namespace {

using ExportOptions::Kind;
using ExportOptions::Options;

constexpr platform::Rgb SheetBackground{0xAA, 0xAA, 0xAA};
constexpr platform::Rgb CaptionInk{0x00, 0x00, 0x00};

// Prints the message and gives exit status 1, so that callers can report and leave in one return
// statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vantorexport: %s\n", message.c_str());
    return 1;
}

// A break (Ctrl-C, SIGTERM or SIGHUP) between two frames ends the export; the pending
// output removes itself as the exception unwinds, and the exit status names the signal
// as the shell would.
void CheckBreak(const std::string& out) {
    if (!Break::TstBreak()) return;
    const int status = platform::BreakExitStatus();
    // Status 130 is the shell's 128 plus 2, the number of SIGINT; other signals are called by
    // name. The leading newline steps off a progress line that may be showing.
    std::fprintf(stderr, "\nvantorexport: stopped by %s; %s was not written\n",
                 status == 130 ? "a break" : platform::BreakSignalName(), out.c_str());
    throw platform::ProgramExit{status};
}

// What the frames are drawn from besides the snapshots themselves.
struct Match {
    std::vector<float> times; // Every snapshot's time, for the overlay's total and timeline.
    // Fed during the scan of the trace only with -Event or -Overlay.
    MatchEvents::Finder events;
    DrawingLayers::Index drawings; // -Debug
    int layerChoice = 0;           // -Layer, as DrawingLayers counts the choices
};

// Renders snapshots in file order, reading the trace once.
class Frames {
  public:
    // Scaling is judged by the rounded width, not by the factor: 1.001 on a width of 320 still
    // gives 320, so the drawn picture is used as it is. The Match is kept by reference and must
    // outlive this object.
    Frames(const Options& options, const Match& match)
        : stream_(options.trace), scale_(options.scale),
          scaled_(Picture::ScaledLength(FrameComposer::FieldWidth(), options.scale) !=
                  FrameComposer::FieldWidth()),
          overlaid_(options.overlay), speed_(options.speed), match_(match) {}
    // The picture of snapshot `index` (at or after the last one asked for), valid until
    // the next call; null with a message when the trace ends first or refuses a snapshot.
    const Picture::Image* Get(long index, std::string& error) {
        // The stream refuses to go back, even to the snapshot it has just read, so a repeated
        // request is answered from the picture already held. current_ moves only after the read
        // succeeded.
        if (index != current_) {
            if (!stream_.ReadUpTo(index, snapshot_, error)) return nullptr;
            // OverlayFor takes the time and the pucks from snapshot_, so it has to follow the
            // read.
            FieldCamera::Take(snapshot_, drawn_, OverlayFor(index));
            if (scaled_) image_ = Picture::Scale(drawn_, scale_);
            current_ = index;
        }
        return scaled_ ? &image_ : &drawn_;
    }
    // The renderer's pens for snapshot `index` (scale 1 only), as Get.
    const std::vector<uint8_t>* GetPens(long index, std::string& error) {
        // Get and GetPens share current_ but fill different buffers. One Frames object must
        // therefore stay with one of the two, or a repeated index would return a buffer that was
        // not filled for it; ExportGif decides by Unscaled(), which does not change.
        if (index != current_) {
            if (!stream_.ReadUpTo(index, snapshot_, error)) return nullptr;
            FieldCamera::TakePens(snapshot_, pens_, OverlayFor(index));
            current_ = index;
        }
        return &pens_;
    }
    // True when pictures are the field's own size (pens can stand for them).
    bool Unscaled() const { return !scaled_; }

  private:
    // What goes over the pieces of snapshot `index` (just read): the player's drawings,
    // and with -Overlay the viewer's status box and timeline as the window shows them
    // while playing with the whole file known and every kind of event marked; null when
    // there is nothing.
    const FieldCamera::Overlay* OverlayFor(long index) {
        const std::size_t number = static_cast<std::size_t>(index);
        overlay_.drawings = match_.drawings.ShapesAt(number);
        overlay_.layerChoice = match_.layerChoice;
        // Without -Overlay only the drawings can be shown. With none for this snapshot either,
        // null tells the camera that nothing goes on top.
        if (!overlaid_) return overlay_.drawings.records.empty() ? nullptr : &overlay_;
        const std::vector<float>& times = match_.times;
        StatusOverlay::Status& status = overlay_.box;
        status.timeMs = snapshot_.time;
        status.number = number + 1;
        status.count = times.size();
        // The times are not empty here, because Run refuses a trace without snapshots before any
        // Frames object is made.
        status.lastTimeMs = times.back();
        status.speed = static_cast<float>(speed_);
        status.paused = false;
        const StatusOverlay::Sides sides = StatusOverlay::CountPucks(snapshot_.pucks);
        status.red = sides.red;
        status.blue = sides.blue;
        status.drawings = match_.drawings.ChoiceText(match_.layerChoice);
        status.log = match_.drawings.LogAt(number);
        overlay_.status = true;
        overlay_.fraction = StatusOverlay::SnapshotFraction(number, times.size());
        FrameComposer::AddEvents(overlay_, match_.events, number, times.size(),
                                 EventMarks::KindsOf(0));
        return &overlay_;
    }

    TraceScan::Stream stream_;
    double scale_;
    bool scaled_;
    bool overlaid_;
    double speed_;
    const Match& match_;
    // Kept as a member because OverlayFor returns a pointer to it; the next call overwrites it.
    FieldCamera::Overlay overlay_;
    // No snapshot has this number, so the first request always reads from the trace.
    long current_ = -1;
    VantorSpecs::Snapshot snapshot_;
    // drawn_ has the field's own size; image_ is filled only when scaled_ is set.
    Picture::Image drawn_, image_;
    std::vector<uint8_t> pens_;
};

// -Debug FILE, read once before the trace: its lines that do not read are warnings; a file
// that cannot be read, or a -Layer it does not hold, is refused as a bad command line.
// The exit status for that, 0 when the drawings are in `match`.
int LoadDrawings(const Options& options, Match& match) {
    std::vector<std::string> warnings;
    std::string error;
    if (!DrawingLayers::Load(options.debug, match.drawings, warnings, error)) {
        std::fprintf(stderr, "vantorexport: -Debug: %s\n", error.c_str());
        return 2;
    }
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "vantorexport: -Debug %s: %s\n", options.debug.c_str(),
                     warning.c_str());
    // Without -Layer the choice keeps its default of 0.
    if (options.layer.empty()) return 0;
    match.layerChoice = match.drawings.ChoiceOf(options.layer);
    // Only a choice above 0 counts as a layer that was found; otherwise the message lists the
    // names the file does hold.
    if (match.layerChoice > 0) return 0;
    std::string layers;
    for (const std::string& name : match.drawings.Layers())
        layers += (layers.empty() ? "its layers: " : ", ") + name;
    if (layers.empty()) layers = "it has none";
    std::fprintf(stderr, "vantorexport: -Layer %s: %s has no such layer (%s)\n",
                 options.layer.c_str(), options.debug.c_str(), layers.c_str());
    return 2;
}

// Saves under the pending file's temporary path and commits last, so a failed save never reaches
// the final name. SavePngRgb reports through its returned text, where empty means success.
bool WritePng(const Picture::Image& image, const std::string& out, std::string& error) {
    OutputFile::Pending pending;
    if (!pending.Create(out, error)) return false;
    error =
        platform::SavePngRgb(image.rgb.data(), image.width, image.height, pending.TemporaryPath());
    if (!error.empty()) return false;
    return pending.Commit(error);
}

// A choice past the match's last snapshot is refused as a bad command line, naming the
// end, by the same rule the viewer applies to -Start.
int PastTheEnd(const std::string& choice, const std::vector<float>& times) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "vantorexport: %s: past the end of the match (last snapshot %zu at %.2f s)\n",
                  choice.c_str(), times.size(), times.back() / 1000.0);
    std::fputs(text, stderr);
    return 2;
}

// A number of seconds as a person would type it back (12.5, 99).
std::string Seconds(double seconds) {
    char text[64];
    // %g drops trailing zeros and keeps six significant digits, so 1234.567 reads 1234.57.
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// Exports a single snapshot: the one numbered by -Frame, else the one shown at -At, else the last
// of the match. An -Event choice arrives here as a frame number, set by ChooseEvent.
int ExportPng(const Options& options, const Match& match) {
    const std::vector<float>& times = match.times;
    long index = static_cast<long>(times.size()) - 1;
    if (options.frame) {
        // Snapshot numbers count from 1, as the viewer's status box shows them.
        if (*options.frame > static_cast<long>(times.size()))
            return PastTheEnd("-Frame " + std::to_string(*options.frame), times);
        index = *options.frame - 1;
    } else if (options.at) {
        // Has to come before SnapshotAt, which would answer a time past the end with the last
        // snapshot instead of refusing it.
        if (Schedule::PastTheEnd(times, *options.at))
            return PastTheEnd("-At " + Seconds(*options.at), times);
        const std::optional<long> at = Schedule::SnapshotAt(times, *options.at);
        // Nothing is found when the time lies before every snapshot, so the message gives the
        // first one's time as a guide.
        if (!at) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "no snapshot at or before %.3f s: the first is at %.3f s", *options.at,
                          times[0] / 1000.0);
            return Fail(text);
        }
        index = *at;
    }
    Frames frames(options, match);
    std::string error;
    const Picture::Image* image = frames.Get(index, error);
    if (image == nullptr || !WritePng(*image, options.out, error)) return Fail(error);
    return 0;
}

// Writes one file per snapshot. Each is committed on its own, so files finished before an error or
// a break stay on disk.
int ExportSequence(const Options& options, const Match& match, long first, long last) {
    Frames frames(options, match);
    Progress::Line progress("vantorexport", last - first + 1);
    std::string error;
    for (long i = first; i <= last; ++i) {
        // Files are numbered by snapshot from 1, as the viewer's status box counts.
        const std::string name = ExportOptions::NumberedName(options.out, i + 1);
        const Picture::Image* image = frames.Get(i, error);
        if (image == nullptr) return Fail(error);
        // The folder is made once, and only after the first picture could be drawn, so a failure
        // up to that point leaves no new folder behind.
        if (i == first && !OutputFile::MakeFolderFor(name, error)) return Fail(error);
        if (!WritePng(*image, name, error)) return Fail(error);
        progress.Step(i - first + 1);
        CheckBreak(ExportOptions::NumberedName(options.out, i + 2));
    }
    return 0;
}

int ExportSheet(const Options& options, const Match& match, long first, long last) {
    const std::vector<float>& times = match.times;
    const int columns = options.sheetColumns;
    const int rows = options.sheetRows;
    // Widening columns to long before the multiplication keeps the product from being worked out
    // in int. A short range gives fewer picks than cells.
    const std::vector<long> picks = Schedule::SheetPicks(first, last, long{columns} * rows);
    Frames frames(options, match);
    const int cellWidth = Picture::ScaledLength(FrameComposer::FieldWidth(), options.scale);
    const int cellHeight = Picture::ScaledLength(FrameComposer::FieldHeight(), options.scale);
    // The sheet has room for the full grid whatever the number of picks, and cells without a
    // picture keep the background colour. There is one gap more than there are columns or rows, so
    // the outer edges get a gap as well.
    Picture::Image sheet(columns * cellWidth + (columns + 1) * SheetGap,
                         rows * (cellHeight + CaptionHeight) + (rows + 1) * SheetGap,
                         SheetBackground);
    Progress::Line progress("vantorexport", static_cast<long>(picks.size()));
    std::string error;
    for (size_t k = 0; k < picks.size(); ++k) {
        const Picture::Image* image = frames.Get(picks[k], error);
        if (image == nullptr) return Fail(error);
        // Cells fill row by row: with 4 columns, pick 6 goes to column 2 of row 1, both counted
        // from 0.
        const int x = SheetGap + static_cast<int>(k % columns) * (cellWidth + SheetGap);
        const int y =
            SheetGap + static_cast<int>(k / columns) * (cellHeight + CaptionHeight + SheetGap);
        Picture::Place(*image, sheet, x, y);
        // The caption goes into the strip of CaptionHeight below the picture, and its snapshot
        // number counts from 1.
        Picture::Caption(sheet, x + 1, y + cellHeight + 2,
                         CellCaption(times[static_cast<size_t>(picks[k])], picks[k] + 1),
                         CaptionInk);
        progress.Step(static_cast<long>(k) + 1);
        CheckBreak(options.out);
    }
    if (!WritePng(sheet, options.out, error)) return Fail(error);
    return 0;
}

// Writes the snapshots planned by GifFrames, each with its own delay. Run has already found a
// range with at least one snapshot, so the plan is not empty; snapshots the plan leaves out are
// still read, but not drawn.
int ExportGif(const Options& options, const Match& match, long first, long last) {
    const std::vector<Schedule::GifFrame> plan =
        Schedule::GifFrames(match.times, first, last, options.speed);
    OutputFile::Pending pending;
    std::string error;
    if (!pending.Create(options.out, error)) return Fail(error);
    const std::vector<platform::Rgb> palette = FieldCamera::Palette();
    PaletteMapper mapper(palette);
    Frames frames(options, match);
    Progress::Line progress("vantorexport", static_cast<long>(plan.size()));
    // At scale 1 every pixel is a pen of the renderer, mapped through a table; scaled
    // pictures are mapped colour by colour.
    std::array<uint8_t, 256> penIndex{};
    const std::array<platform::Rgb, 256> penColours = FieldCamera::PenColours();
    // The colour search is done once for each of the 256 pens, which leaves a plain table lookup
    // per pixel in the frame loop.
    for (size_t pen = 0; pen < penIndex.size(); ++pen)
        penIndex[pen] = mapper.Index(penColours[pen]);
    const int width = Picture::ScaledLength(FrameComposer::FieldWidth(), options.scale);
    const int height = Picture::ScaledLength(FrameComposer::FieldHeight(), options.scale);
    // The size given here must be that of the pictures Frames delivers, because AddFrame receives
    // only the indices and no size.
    std::unique_ptr<platform::GifWriter> gif =
        platform::GifWriter::Create(pending.TemporaryPath(), width, height, palette, error);
    if (!gif) return Fail(error);
    std::vector<uint8_t> indices;
    for (size_t k = 0; k < plan.size(); ++k) {
        if (frames.Unscaled()) {
            const std::vector<uint8_t>* pens = frames.GetPens(plan[k].index, error);
            if (pens == nullptr) return Fail(error);
            indices.resize(pens->size());
            for (size_t i = 0; i < pens->size(); ++i) indices[i] = penIndex[(*pens)[i]];
        } else {
            const Picture::Image* image = frames.Get(plan[k].index, error);
            if (image == nullptr) return Fail(error);
            mapper.Map(*image, indices);
        }
        if (!gif->AddFrame(indices.data(), plan[k].delay, error)) return Fail(error);
        progress.Step(static_cast<long>(k) + 1);
        CheckBreak(options.out);
    }
    // Close comes first so that the file is finished before it takes its final name; if it fails,
    // Commit is not tried.
    if (!gif->Close(error) || !pending.Commit(error)) return Fail(error);
    return 0;
}

// Pipes raw frames into ffmpeg, which encodes them into the temporary file. The output is
// committed only when ffmpeg ends with status 0.
int ExportVideo(const Options& options, const Match& match, long first, long last,
                const std::string& ffmpeg) {
    const std::vector<long> plan =
        Schedule::VideoFrames(match.times, first, last, options.fps, options.speed);
    OutputFile::Pending pending;
    std::string error;
    if (!pending.Create(options.out, error)) return Fail(error);
    // Frames go to ffmpeg as 4:2:0 pictures with even sides, the form the usual players
    // want: converted here through integer tables, half the bytes of RGB, and no colour
    // conversion left for ffmpeg.
    const int width =
        Picture::EvenLength(Picture::ScaledLength(FrameComposer::FieldWidth(), options.scale));
    // Raw video carries no header, so ffmpeg cuts the stream into frames by the size it is told.
    // Both sides must be rounded as ToYuv420 rounds them: a 321 by 201 picture becomes 322 by 202,
    // or 97566 bytes a frame.
    const int height =
        Picture::EvenLength(Picture::ScaledLength(FrameComposer::FieldHeight(), options.scale));
    const bool webm = options.extension == ".webm";
    // The order matters to ffmpeg: options before -i describe the raw input, those after it the
    // output. The lone dash makes it read from its standard input.
    std::vector<std::string> command = {ffmpeg,
                                        "-hide_banner",
                                        "-loglevel",
                                        "error",
                                        "-nostats",
                                        "-f",
                                        "rawvideo",
                                        "-pix_fmt",
                                        "yuv420p",
                                        "-video_size",
                                        std::to_string(width) + "x" + std::to_string(height),
                                        "-framerate",
                                        std::to_string(options.fps),
                                        "-i",
                                        "-",
                                        "-an",
                                        "-pix_fmt",
                                        "yuv420p"};
    // Each branch names the container with -f, so the choice does not hang on the ending of the
    // temporary path. For VP9 a bit rate of 0 lets -crf alone set the quality; +faststart puts the
    // MP4 index at the front, so playback can begin before the whole file has arrived.
    if (webm) {
        for (const char* a : {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                              "-crf", "32", "-b:v", "0", "-f", "webm"})
            command.emplace_back(a);
    } else {
        for (const char* a : {"-c:v", "libx264", "-preset", "superfast", "-crf", "20", "-movflags",
                              "+faststart", "-f", "mp4"})
            command.emplace_back(a);
    }
    // Without -y ffmpeg would ask before overwriting an existing file, and its standard input is
    // taken up by the frames.
    command.emplace_back("-y");
    command.push_back(pending.TemporaryPath());
    Frames frames(options, match);
    std::unique_ptr<platform::ProgramPipe> encoder = platform::ProgramPipe::Start(command, error);
    if (!encoder) return Fail(error);
    Progress::Line progress("vantorexport", static_cast<long>(plan.size()));
    std::vector<uint8_t> planes;
    // No snapshot has number -1, so the first frame is always converted.
    long converted = -1;
    for (size_t k = 0; k < plan.size(); ++k) {
        // A snapshot shown for several frames is converted once.
        if (plan[k] != converted) {
            const Picture::Image* image = frames.Get(plan[k], error);
            if (image == nullptr) return Fail(error);
            Picture::ToYuv420(*image, planes);
            converted = plan[k];
        }
        // The planes are sent again for a repeated snapshot, since the stream has a fixed rate and
        // each frame of the plan must be present in it.
        if (!encoder->Write(planes.data(), planes.size(), error)) return Fail(error);
        progress.Step(static_cast<long>(k) + 1);
        CheckBreak(options.out);
    }
    // Frames accepted by the pipe do not prove that the encoding worked; that shows only in the
    // exit status.
    const int status = encoder->Finish();
    if (status != 0)
        return Fail("ffmpeg failed (exit status " + std::to_string(status) + "); " + options.out +
                    " was not written");
    if (!pending.Commit(error)) return Fail(error);
    return 0;
}

} // namespace

// Fills the lookup with the palette's own colours, so that these map exactly and without a search.
PaletteMapper::PaletteMapper(const std::vector<platform::Rgb>& palette) : palette_(palette) {
    // Indices are single bytes, so entries past 256 could not be addressed.
    if (palette_.size() > 256) palette_.resize(256);
    // Running backwards lets the lowest index win for a repeated colour: if entries 3 and 7 are
    // equal, 7 is stored first and then replaced by 3.
    for (int i = static_cast<int>(palette_.size()) - 1; i >= 0; --i) {
        const platform::Rgb c = palette_[static_cast<size_t>(i)];
        known_[(uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b] = static_cast<uint8_t>(i);
    }
}

// Finds the entry with the smallest squared distance in red, green and blue. For 0x102030, black
// is 3584 away and 0x202020 only 512, so the second is taken. The strict comparison keeps the
// lower index on a tie, and an empty palette gives 0.
uint8_t PaletteMapper::Nearest(uint32_t colour) const {
    const int r = static_cast<int>(colour >> 16), g = static_cast<int>((colour >> 8) & 0xFF),
              b = static_cast<int>(colour & 0xFF);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < static_cast<int>(palette_.size()); ++i) {
        const platform::Rgb c = palette_[static_cast<size_t>(i)];
        const long dr = c.r - r, dg = c.g - g, db = c.b - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t PaletteMapper::Index(platform::Rgb c) {
    const uint32_t colour = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    auto found = known_.find(colour);
    // A colour is searched for once and then remembered, so later pixels and frames find it in the
    // table.
    if (found == known_.end()) found = known_.emplace(colour, Nearest(colour)).first;
    return found->second;
}

void PaletteMapper::Map(const Picture::Image& image, std::vector<uint8_t>& indices) {
    // One index per pixel, row after row as in the picture; what the vector held before is
    // overwritten.
    indices.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    const uint8_t* p = image.rgb.data();
    // Fields are mostly long runs of one colour: only a change of colour is looked up.
    uint32_t lastColour = 0xFFFFFFFF;
    // lastColour starts above 0xFFFFFF, a value three bytes cannot form, so the first pixel is
    // always looked up and this 0 is never written out unchecked.
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < indices.size(); ++i, p += 3) {
        const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        if (colour != lastColour) {
            auto found = known_.find(colour);
            if (found == known_.end()) found = known_.emplace(colour, Nearest(colour)).first;
            lastColour = colour;
            lastIndex = found->second;
        }
        indices[i] = lastIndex;
    }
}

// Translates -Event into the options the exports already understand, a frame for a single PNG and
// a time range for the other kinds, replacing what those options held.
bool ChooseEvent(const MatchEvents::Finder& events, ExportOptions::Options& options,
                 std::string& error) {
    const std::vector<MatchEvents::Event>& all = events.Events();
    const long k = options.event.value_or(0);
    // Events are numbered from 1 on the command line. An unset option reads as 0 and is refused
    // here like any other number out of range.
    if (k < 1 || k > static_cast<long>(all.size())) {
        error = "-Event " + std::to_string(k) + " is past the end: " + options.trace + " has " +
                std::to_string(all.size()) + " events";
        return false;
    }
    const MatchEvents::Event& e = all[static_cast<size_t>(k - 1)];
    if (options.kind == Kind::Png) {
        // The event's snapshot counts from 0, while -Frame counts from 1.
        options.frame = static_cast<long>(e.snapshot) + 1;
        return true;
    }
    const double seconds = e.time / 1000.0;
    const double around = options.around.value_or(0.0);
    // The start is held at 0: an event at 2 s with 3 s around it gives 0 to 5 s, one at 12.5 s
    // gives 9.5 to 15.5 s. The end needs no limit, because Range accepts a time past the last
    // snapshot.
    options.from = seconds > around ? seconds - around : 0.0;
    options.to = seconds + around;
    return true;
}

std::string CellCaption(float timeMs, long number) {
    char text[64];
    // Snapshot 57 at 12340 ms reads "12.34 s  #57".
    std::snprintf(text, sizeof text, "%.2f s  #%ld", timeMs / 1000.0, number);
    return text;
}

int Run() {
    // A batch tool: no window on a display, no requester waiting for a person.
    platform::ForgoDisplay();
    platform::AnswerRequestersAlone();
    // `timeout` and a closing terminal stop an export as Ctrl-C does.
    platform::InstallStopHandlers();
    const auto args = platform::Arguments();
    if (args.size() == 1 &&
        (std::string_view(args[0]) == "?" || std::string_view(args[0]) == "--help")) {
        std::fputs(ExportOptions::Usage().c_str(), stdout);
        return 0;
    }
    Options options;
    std::string error;
    if (!ExportOptions::Parse(args, options, error)) {
        std::fprintf(stderr, "vantorexport: %s\nTry vantorexport --help\n", error.c_str());
        return 2;
    }
    std::string ffmpeg;
    // Looked up before the trace is read, so that a missing encoder is reported without waiting
    // for a long scan.
    if (options.kind == Kind::Video) {
        ffmpeg = platform::FindProgram("ffmpeg");
        if (ffmpeg.empty()) {
            std::fprintf(stderr,
                         "vantorexport: %s needs the ffmpeg program; install the Debian "
                         "package ffmpeg (apt-get install ffmpeg)\n",
                         options.extension.c_str());
            return 2;
        }
    }
    Match match;
    if (!options.debug.empty()) {
        const int status = LoadDrawings(options, match);
        if (status != 0) return status;
    }
    std::vector<float>& times = match.times;
    // This pass reads the whole trace, so a malformed snapshot ends the run before an output file
    // is begun. Events are gathered only when an option needs them.
    if (!TraceScan::ReadTimes(options.trace, times, error,
                              options.event || options.overlay ? &match.events : nullptr))
        return Fail(error);
    // The code below relies on this check wherever it takes the first or last time.
    if (times.empty()) return Fail(options.trace + " holds no snapshot");
    // Must come before Range, which reads the from and to set here.
    if (options.event && !ChooseEvent(match.events, options, error)) return Fail(error);
    long first = 0, last = 0;
    // A single PNG picks its own snapshot in ExportPng and makes no use of first and last.
    if (options.kind != Kind::Png &&
        !Schedule::Range(times, options.from, options.to, first, last)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "no snapshot between %.3f s and %.3f s (the match runs "
                      "from %.3f s to %.3f s)",
                      options.from.value_or(0.0), options.to.value_or(times.back() / 1000.0),
                      times.front() / 1000.0, times.back() / 1000.0);
        return Fail(text);
    }
    // Left until the trace and the range have been accepted, and done before any export function
    // asks for a picture.
    FieldCamera::Start();
    switch (options.kind) {
    case Kind::Png: return ExportPng(options, match);
    case Kind::PngSequence: return ExportSequence(options, match, first, last);
    case Kind::Sheet: return ExportSheet(options, match, first, last);
    case Kind::Gif: return ExportGif(options, match, first, last);
    case Kind::Video: return ExportVideo(options, match, first, last, ffmpeg);
    }
    return 1;
}

} // namespace Vantorexport
