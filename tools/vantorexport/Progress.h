#pragma once
// The progress line of a long export: frames done of the total, the rate and the time
// left, rewritten in place at most five times a second. Only when the error output is a
// terminal; quiet otherwise.

#include <chrono>
#include <string>

namespace Progress {

class Line {
  public:
    Line(std::string label, long total);
    ~Line(); // Ends the line if one was shown.
    void Step(long done);

  private:
    std::string label_;
    long total_;
    bool shown_ = false;
    bool enabled_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace Progress
