#pragma once
// Trace files: the reader that the replay viewer uses and the writer for recording
// programs. A trace file is text: snapshots, each introduced by a line that begins with
// "snapshot" and its time, followed by the puck, bumper and sled sections
// (docs/TRACE_FORMAT.md). One reader and one writer per program; not reentrant.

#include "model/VantorSpecs.h"
#include "support/DynStr0.h"

#include <cstdint>

namespace TraceFileIO {

// Lifecycle: Init marks both channels closed, empties the writer's cache and creates the
// reader's buffers; Term writes a pending output trace (CloseOutFile), then closes the
// input (CloseInFile) and frees the buffers.
void Init();
void Term();

// --- Reader ---

// Opens the named existing file as the input; a file already open is closed first.
// Fails the assertion "TraceFileIO: unable to open input file" if it cannot be opened.
bool OpenInFile(const DynStr& name);

// Closes the input if one is open. Always true.
bool CloseInFile();

// Reads the next snapshot in place. False when no further snapshot line follows (and on
// every call after that). Entries beyond a section's count keep what they held. A
// malformed snapshot fails the assertion with its section's message:
// "TraceFileIO: ReadTime() FAILED", "... ReadPucks() ...", "... ReadBumpers() ...",
// "... ReadSleds() ..."; counts above the capacity and trail counts outside 0..175 are
// malformed.
bool GetNextState(float& time, VantorSpecs::Pucks& pucks, VantorSpecs::Bumpers& bumpers,
                  VantorSpecs::Sleds& sleds);

// Where the snapshot that GetNextState read last begins: the byte offset of its snapshot
// line (or of the empty lines just before it).
uint64_t LastStateOffset();
// Whether the snapshot read last gave all 112 pucks, 4 bumpers and 2 sleds, so that none
// of its pieces kept a value from the snapshots before it.
bool LastStateComplete();
// Goes back (or ahead) to a byte offset of the input, typically a LastStateOffset: the
// next GetNextState reads from there, even after one returned false. False when no input
// is open or the offset cannot be reached.
bool SeekInFile(uint64_t offset);

// Token readers: each skips blanks and tabs from `position`, takes the following run of
// other characters as the token (the position moves past it) and converts the whole
// token. False for an empty token or one that does not convert: NextInt wants a 32-bit
// signed integer, NextReal a real in the range of a float, NextColor plain digits with a
// value of at most 2. NextPoint reads two reals.
bool NextInt(const DynStr& line, int32_t& position, int32_t& value);
bool NextReal(const DynStr& line, int32_t& position, float& value);
bool NextColor(const DynStr& line, int32_t& position, VantorSpecs::Color& value);
bool NextPoint(const DynStr& line, int32_t& position, VantorSpecs::Point& value);

// --- Writer ---

// Most snapshots one trace file holds.
inline constexpr uint32_t MaxSnapshots = 3600;

// Opens the output: allocates the cache for MaxSnapshots snapshots and creates (or
// replaces) the named file. Failures: "TraceFileIO: Cache not NIL in OpenOutFile",
// "TraceFileIO: Cache out of memory in OpenOutFile",
// "TraceFileIO: unable to create output file".
bool OpenOutFile(const DynStr& name);

// Appends a copy of the snapshot (time in milliseconds) to the cache. Fails with
// "Too many snapshots in trace file" for the 3601st, and with
// "TraceFileIO: no output file in PutNextState" when no output is open.
bool PutNextState(float time, const VantorSpecs::Pucks& pucks, const VantorSpecs::Bumpers& bumpers,
                  const VantorSpecs::Sleds& sleds);

// If an output is open: writes every cached snapshot and the line "end" to it, frees the
// cache and closes the file, announcing "Writing Trace File ..." on the standard output.
// Otherwise nothing. Always true.
bool CloseOutFile();

} // namespace TraceFileIO
