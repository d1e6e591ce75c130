#pragma once
// A record of a match on disk, for reading turns back and replaying them. The folder holds
// one file per message, named by its number so that the names sort by turn
// ("000001.turn"), and an index with one line per message. A turn file holds the state
// message as it was written to the state pipe and the bytes read back from the command
// pipe, each after a line that gives its length, so that both come back byte for byte:
//
//   botcheck turn
//   message 3 turn 3 ms 0.412 status answered
//   state 4521
//   <the 4521 bytes of the state message>
//   received 25
//   <the 25 bytes read, the line feed included>
//
// Index lines read "000003.turn message 3 turn 3 ms 0.412 answered", a failed turn adds
// "FAILED: <cause>"; the last line is "result PASS" or "result FAIL".

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace Botcheck {

struct TurnNote;

struct RecordedTurn {
    int message = 0;
    int turn = 0;
    double ms = -1.0;
    std::string status;
    std::string state;    // the state message sent
    std::string received; // the bytes the player answered with
};

class Record {
  public:
    Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record();

    // Makes the folder when needed and starts its index; FALSE with `error` set when it
    // cannot, or when the folder already holds a record.
    bool Open(const std::string& dir, std::string& error);
    // Writes the file of one message and its index line, at once on disk.
    void Add(const TurnNote& note, const std::string& state);
    // The result line of the index.
    void Close(bool passed);

  private:
    std::string dir_;
    std::FILE* index_ = nullptr;
};

// The name of a record's index file inside its folder.
inline constexpr const char* RecordIndexName = "index";

// The file name of message `message` ("000003.turn").
std::string TurnFileName(int message);

// Reads one turn file's bytes; FALSE when they are not a whole turn file.
bool ParseTurnFile(std::string_view text, RecordedTurn& turn);

// Reads the turns of a record in order; FALSE with `error` set (naming the file) when a file
// is missing or malformed.
bool ReadRecord(const std::string& dir, std::vector<RecordedTurn>& turns, std::string& error);

} // namespace Botcheck
