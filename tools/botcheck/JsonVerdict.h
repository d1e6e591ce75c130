#pragma once
// The verdict as one JSON object, for a bot author's own scripts; the fields are described
// in docs/botcheck-verdict.schema.json. The object is written while the match runs: first
// the entry of every message as soon as it is complete, then, once the match has ended, the
// verdict, the budget, the faults and the violations. So its size in memory does not grow
// with the number of turns.

#include "tools/botcheck/Engine.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Botcheck {

class VerdictWriter {
  public:
    VerdictWriter() = default;
    VerdictWriter(const VerdictWriter&) = delete;
    VerdictWriter& operator=(const VerdictWriter&) = delete;

    // Starts the object in `path` (made anew); FALSE when the file cannot be written, which
    // Finish then reports.
    bool Open(const std::string& path);
    // Closes and removes the file begun by Open (a run that never started).
    void Discard();
    // Writes the entry of one message.
    void AddTurn(const TurnNote& note);
    // Writes the rest of the object and closes the file; FALSE with `error` set when any of
    // it could not be written.
    bool Finish(const Report& report, std::string& error);

  private:
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    void Put(const std::string& text);

    std::string path_;
    std::unique_ptr<std::FILE, CloseFile> file_;
    bool failed_ = false;
    bool firstTurn_ = true;
};

} // namespace Botcheck
