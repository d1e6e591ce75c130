#pragma once
// The player's drawing records as botcheck collects them (--debug-out). The player appends
// a turn's records to a file of botcheck's before it sends that turn's move; after each
// move the collector reads what was appended and feeds it to a BotDrawing::Reader, which
// keeps a line that is not ended yet for the next read. Each record is placed at the
// snapshot whose message carried its turn, the latest such message sent so far; a record
// whose turn no message carried is a problem. At the end the records go to a file of their
// own, ordered by snapshot, with the snapshot number as their first field.

#include "model/BotDrawing.h"
#include "tools/botcheck/Report.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Botcheck {

class DrawingCollector {
  public:
    explicit DrawingCollector(size_t turnBudget = BotDrawing::DefaultTurnBudget);
    DrawingCollector(const DrawingCollector&) = delete;
    DrawingCollector& operator=(const DrawingCollector&) = delete;
    ~DrawingCollector();

    // Makes the empty file the player is to append to, in `folder` (which the caller
    // removes), and opens it for reading. FALSE with `error` set when it cannot.
    bool Open(const std::string& folder, std::string& error);
    // The file the player appends to (its VANTOR_DEBUG_FILE).
    const std::string& path() const { return path_; }

    // A message that carried `turn` was sent for snapshot `snapshot` (from 1). A later
    // message with the same turn takes its place.
    void Sent(int32_t turn, int32_t snapshot);
    // Reads what the player appended since the last call and places its records.
    void Collect();
    // Reads the rest; the player writes no more. A last line without its line feed is a
    // problem.
    void Finish();

    // What was collected, for the report.
    DrawingNote Note() const;
    // Writes `comments` (each as a line after "# "), then the placed records ordered by
    // snapshot (in the order they came within a snapshot), each with its snapshot number
    // as the first field. FALSE with `error` set when the file cannot be written.
    bool Write(const std::string& path, const std::vector<std::string>& comments,
               std::string& error) const;

  private:
    // Looks up the snapshot of every record read since the last call.
    void Place();

    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    BotDrawing::Reader reader_;
    size_t budget_;
    std::string path_;
    std::unique_ptr<std::FILE, CloseFile> file_;
    std::vector<char> block_;
    std::unordered_map<int32_t, int32_t> snapshotOfTurn_;
    std::vector<BotDrawing::Record> records_; // the records placed, in the order they came
    std::vector<int32_t> snapshots_;          // the snapshot of each of them
    std::vector<BotDrawing::Problem> unsent_; // the first records whose turn was not sent
    int64_t unsentCount_ = 0;
};

} // namespace Botcheck
