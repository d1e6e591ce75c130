/*
 * Rewrites one line on the error output as a long job advances: Step works out the rate and the
 * time left from the time since construction, and the destructor ends the line.
 */
#include "tools/vantorexport/Progress.h"

#include "platform/Process.h"

#include <cstdio>

namespace Progress {

Line::Line(std::string label, long total)
    : label_(std::move(label)), total_(total),
      enabled_(total > 1 && platform::ErrorOutputIsTerminal()),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

Line::~Line() {
    if (shown_) std::fprintf(stderr, "\n");
}

void Line::Step(long done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The last step passes whatever the time, so the line finishes on the full count.
    if (done < total_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? done / seconds : 0.0;
    const double left = rate > 0 ? (total_ - done) / rate : 0.0;
    std::fprintf(stderr, "\r%s: %ld/%ld frames, %.1f frames/s, %.0f s left   ", label_.c_str(),
                 done, total_, rate, left);
    std::fflush(stderr);
    shown_ = true;
}

} // namespace Progress
