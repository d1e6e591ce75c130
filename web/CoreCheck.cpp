// web_core_check TRACE [FRAME...]: the replay's portable core alone, as a web page runs it,
// with nothing of the desktop or the OS services: the session's cursor reads the trace to
// its end, then each FRAME (counted from 1; by default the first and the last) is drawn by
// the frame composer with the status box, the timeline and every kind of event marked, in
// the off-screen game window, and one line tells the frame, its time, the events found and
// an FNV-1a hash of the field's pens. scripts/web.sh builds it for WebAssembly and compares
// its lines with those of the native build.
#include "graphics/SimpleGraphics.h"
#include "model/VantorSpecs.h"
#include "platform/RasterPort.h"
#include "support/Lifecycle.h"
#include "viewer/FrameComposer.h"
#include "viewer/ReplaySession.h"
#include "viewer/VantorGraphics.h"
#include "viewer/ViewerModules.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A fixed wall time, so that every run draws alike.
constexpr ReplayTime::SysTime Now{1000, 0};

// The field's pens in the drawing buffer, hashed row by row.
uint64_t FieldHash() {
    const platform::Bitmap& bitmap = *VantorGraphics::DrawingPort().GetBitMap();
    const SimpleGraphics::ScreenRect r = VantorGraphics::FieldRect();
    uint64_t hash = 0xcbf29ce484222325u;
    for (int y = r.y0; y <= r.y1; ++y) {
        const platform::Pen* row = bitmap.Row(y);
        for (int x = r.x0; x <= r.x1; ++x) hash = (hash ^ row[x]) * 0x100000001b3u;
    }
    return hash;
}

// The frames named on the command line, from 1; none or one that is no number gives an
// empty list and the usage.
bool ReadFrames(int argc, char** argv, std::size_t last, std::vector<std::size_t>& frames) {
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(argv[i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || n < 1 || n > last) return false;
        frames.push_back(n);
    }
    if (frames.empty()) frames = {1, last};
    return true;
}

int Check(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: web_core_check TRACE [FRAME...]\n");
        return 2;
    }
    ReplaySession::Session session;
    SnapshotIndex::Cursor& cursor = session.Cursor();
    const TraceReader::Opened opened = cursor.Open(argv[1]);
    if (!opened.ok()) {
        std::fprintf(stderr, "web_core_check: %s\n", opened.Message(argv[1]).c_str());
        return 1;
    }
    VantorGraphics::InitGameScreen();
    if (!session.Start() || !cursor.GotoEnd() || cursor.Fault()) {
        std::fprintf(stderr, "web_core_check: %s holds no whole match\n", argv[1]);
        return 1;
    }
    session.BeginPlay(1.0f, Now);
    const std::size_t count = cursor.Entries().Count();
    std::vector<std::size_t> frames;
    if (!ReadFrames(argc, argv, count, frames)) {
        std::fprintf(stderr, "web_core_check: frames are numbers from 1 to %zu\n", count);
        return 2;
    }
    constexpr unsigned AllKinds = ~0u;
    bool first = true;
    for (const std::size_t frame : frames) {
        if (!cursor.Goto(frame - 1)) return 1;
        const VantorSpecs::Snapshot& s = cursor.Current();
        FrameComposer::Overlay overlay;
        overlay.status = true;
        overlay.box = session.StatusFor(s, frame - 1);
        overlay.fraction = session.TimelineFraction(frame - 1);
        FrameComposer::AddEvents(overlay, cursor.Events(), frame - 1, count, AllKinds);
        // As the window draws: the first frame into the buffer the screen was cleared in.
        if (!first) VantorGraphics::SwapDrawingBuffers();
        first = false;
        FrameComposer::Compose(s, overlay);
        std::printf("frame %zu of %zu at %.2f s: %zu events, %zu ticks, field %016" PRIx64 "\n",
                    frame, count, static_cast<double>(s.time) / 1000.0,
                    cursor.Events().Events().size(), overlay.ticks.size(), FieldHash());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const Lifecycle::Scope drawing(ViewerModules::Drawing());
    return Check(argc, argv);
}
