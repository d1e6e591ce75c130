#pragma once
// Another program run as a helper, fed through a pipe on its standard input (an encoder
// that takes raw frames, for example). Its standard output and error output are this
// program's. It runs in a process group of its own, so a Ctrl-C on the terminal reaches
// only this program, which then decides what happens to the helper.

#include "platform/Subprocess.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The full path of an executable program of that name in the PATH folders, or "" when
// there is none. A name with a "/" is taken as it stands.
std::string FindProgram(std::string_view name);

class ProgramPipe {
  public:
    // Starts argv[0] (a path) with the arguments. Null on failure, with the message in
    // `error`. From then on SIGPIPE is ignored by this program, so a helper that ends early
    // makes Write fail instead of ending this program.
    static std::unique_ptr<ProgramPipe> Start(const std::vector<std::string>& argv,
                                              std::string& error);
    // Stops the helper (Stop) if Finish was not called.
    ~ProgramPipe();
    ProgramPipe(const ProgramPipe&) = delete;
    ProgramPipe& operator=(const ProgramPipe&) = delete;

    // Writes all of `data` to the helper's input (interrupted writes go on). False when the
    // helper does not take it (it ended), with the message.
    bool Write(const void* data, size_t size, std::string& error);
    // Ends the input and waits for the helper: its exit status, or 128 + the signal that
    // ended it.
    int Finish();
    // Ends the input, ends the helper (SIGTERM) and waits for it.
    void Stop();

  private:
    ProgramPipe(Subprocess helper, std::string name);
    Subprocess helper_;
    std::string name_;
    bool finished_ = false;
};

} // namespace platform
