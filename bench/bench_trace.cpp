// Reading trace files: GetNextState over a generated trace of 3600 snapshots with full
// trails, against a floor that reads the same file the least way the format allows
// (64 KB blocks into one buffer, each token converted as its kind with std::from_chars
// into one snapshot record, with the format's checks), and GetNextState with the match
// event finder fed every snapshot (its cost is the difference to the plain read), and the
// finder alone over the snapshots held in memory. The reads report bytes per second; at
// the end the medians of the reader and the floor are set side by side in MB/s, with the
// reader's share of the floor's speed. The repetitions of all of them run interleaved, so
// the reader and the floor see the same load.

#include "bench/Interleaved.h"
#include "model/MatchEvents.h"
#include "model/TraceFileIO.h"
#include "model/VantorSpecs.h"
#include "support/DynStr0.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace VantorSpecs;

namespace {

std::string tracePath;
std::uintmax_t traceSize = 0;

DynStr Name(const std::string& text) {
    DynStr name;
    DynStr0::dStrInC(text, name);
    return name;
}

// Writes a trace of 3600 snapshots, every sled trail full (175 points), through the
// writer, and notes its size.
void Generate() {
    tracePath = (std::filesystem::temp_directory_path() /
                 ("vantor-bench-" + std::to_string(getpid()) + ".trace"))
                    .string();
    TraceFileIO::Init();
    TraceFileIO::OpenOutFile(Name(tracePath));
    Snapshot s;
    for (int k = 0; k < NumSleds; ++k) {
        s.sleds[static_cast<std::size_t>(k)].trailNumPoints = TrailSize;
        s.sleds[static_cast<std::size_t>(k)].trailHeadPos = 0;
    }
    for (uint32_t n = 0; n < TraceFileIO::MaxSnapshots; ++n) {
        const float t = static_cast<float>(n);
        s.time = 40.0f * t;
        for (std::size_t i = 0; i < s.pucks.size(); ++i) {
            const float a = 0.01f * t + static_cast<float>(i);
            s.pucks[i] = {{400.0f + 390.0f * std::sin(a), 400.0f + 390.0f * std::cos(1.3f * a)},
                          static_cast<Color>((n / 50 + i) % 3)};
        }
        for (std::size_t i = 0; i < s.bumpers.size(); ++i)
            s.bumpers[i].pos = {200.0f + 100.0f * static_cast<float>(i), 300.0f + 0.01f * t};
        for (std::size_t k = 0; k < s.sleds.size(); ++k) {
            Sled& sled = s.sleds[k];
            const float a = 0.03f * t + 2.0f * static_cast<float>(k);
            sled.pos = {400.0f + 350.0f * std::cos(a), 400.0f + 350.0f * std::sin(1.7f * a)};
            sled.dir = a;
            sled.color = static_cast<Color>(k);
            sled.trailHeadPos = (sled.trailHeadPos + 1) % TrailSize;
            sled.trail[static_cast<std::size_t>(sled.trailHeadPos)] = sled.pos;
        }
        TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds);
    }
    TraceFileIO::CloseOutFile(); // Says "Writing Trace File ..." before the table.
    traceSize = std::filesystem::file_size(tracePath);
}

// The section counts of a snapshot as the floor read them.
struct FloorCounts {
    int32_t pucks = 0;
    int32_t bumpers = 0;
    int32_t sleds = 0;
};

// A digest of every value of a snapshot record, folded into `digest`, so that two passes
// can be compared snapshot by snapshot.
uint64_t Fold(uint64_t digest, const Snapshot& s) {
    const auto mix = [&digest](uint32_t v) { digest = (digest ^ v) * 1099511628211ull; };
    const auto bits = [&mix](float f) {
        uint32_t v = 0;
        std::memcpy(&v, &f, sizeof v);
        mix(v);
    };
    bits(s.time);
    for (const Puck& p : s.pucks) {
        bits(p.pos.x);
        bits(p.pos.y);
        mix(static_cast<uint32_t>(p.color));
    }
    for (const Bumper& b : s.bumpers) {
        bits(b.pos.x);
        bits(b.pos.y);
        mix(static_cast<uint32_t>(b.color));
    }
    for (const Sled& sled : s.sleds) {
        bits(sled.pos.x);
        bits(sled.pos.y);
        bits(sled.dir);
        mix(static_cast<uint32_t>(sled.color));
        mix(static_cast<uint32_t>(sled.trailHeadPos));
        mix(sled.trailNumPoints);
        for (const Point& p : sled.trail) {
            bits(p.x);
            bits(p.y);
        }
    }
    return digest;
}

constexpr uint64_t DigestStart = 14695981039346656037ull;

// What one pass found: the number of snapshots, the last one with its completeness and the
// digest of all of them.
struct Pass {
    std::size_t snapshots = 0;
    Snapshot last;
    bool lastComplete = false;
    uint64_t digest = DigestStart;
};
Pass readerPass; // Taken before any timing.

void PassWithReader() {
    const DynStr name = Name(tracePath);
    TraceFileIO::OpenInFile(name);
    Snapshot& s = readerPass.last;
    while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds)) {
        ++readerPass.snapshots;
        readerPass.lastComplete = TraceFileIO::LastStateComplete();
        readerPass.digest = Fold(readerPass.digest, s);
    }
    TraceFileIO::CloseInFile();
}

std::array<int, 3> PucksPerSide(const Snapshot& s) {
    std::array<int, 3> sides{};
    for (const Puck& puck : s.pucks) ++sides[static_cast<std::size_t>(puck.color) % 3];
    return sides;
}

std::array<uint32_t, NumSleds> TrailCounts(const Snapshot& s) {
    std::array<uint32_t, NumSleds> counts{};
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] = s.sleds[k].trailNumPoints;
    return counts;
}

// Empty when the floor's pass found what the reader's did: as many snapshots; in the last
// one the same section counts, pucks per side and trail counts; and every value of every
// snapshot (by their digest). Otherwise what differs.
std::string CompareWithReader(const Pass& floor, const FloorCounts& counts) {
    const Pass& reader = readerPass;
    if (floor.snapshots != reader.snapshots)
        return "the floor read " + std::to_string(floor.snapshots) + " snapshots, the reader " +
               std::to_string(reader.snapshots);
    if ((counts.pucks == NumPucks && counts.bumpers == NumBumpers && counts.sleds == NumSleds) !=
        reader.lastComplete)
        return "the floor and the reader disagree on the last snapshot's section counts";
    if (PucksPerSide(floor.last) != PucksPerSide(reader.last))
        return "the floor and the reader count different pucks per side in the last snapshot";
    if (TrailCounts(floor.last) != TrailCounts(reader.last))
        return "the floor and the reader read different trail counts in the last snapshot";
    if (floor.digest != reader.digest)
        return "the floor and the reader read different values in some snapshot";
    return {};
}

void ReadWithGetNextState(benchmark::State& state) {
    const DynStr name = Name(tracePath);
    Snapshot s;
    std::size_t snapshots = 0;
    for (auto _ : state) {
        TraceFileIO::OpenInFile(name);
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds)) ++snapshots;
        TraceFileIO::CloseInFile();
        benchmark::DoNotOptimize(s);
    }
    if (snapshots != static_cast<std::size_t>(state.iterations()) * TraceFileIO::MaxSnapshots)
        state.SkipWithError("the reader did not read every snapshot");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traceSize));
}

// The same read with the event finder taking every snapshot, as the viewer's index does.
void ReadWithEvents(benchmark::State& state) {
    const DynStr name = Name(tracePath);
    Snapshot s;
    MatchEvents::Finder finder;
    std::size_t events = 0;
    for (auto _ : state) {
        finder.Clear();
        TraceFileIO::OpenInFile(name);
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds)) finder.Add(s);
        TraceFileIO::CloseInFile();
        events = finder.Events().size();
        benchmark::DoNotOptimize(events);
    }
    if (finder.Snapshots() != TraceFileIO::MaxSnapshots || events == 0)
        state.SkipWithError("the finder did not see every snapshot or found no event");
    state.counters["events"] = static_cast<double>(events);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traceSize));
}

// The finder alone over the same snapshots read once into memory beforehand: its own cost
// per file without the reader's noise, to set against ReadWithGetNextState's time.
void FinderAlone(benchmark::State& state) {
    std::vector<Snapshot> snapshots;
    {
        const DynStr name = Name(tracePath);
        Snapshot s;
        TraceFileIO::OpenInFile(name);
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds))
            snapshots.push_back(s);
        TraceFileIO::CloseInFile();
    }
    MatchEvents::Finder finder;
    for (auto _ : state) {
        finder.Clear();
        for (const Snapshot& s : snapshots) finder.Add(s);
        benchmark::DoNotOptimize(finder.Events().data());
    }
    if (finder.Snapshots() != TraceFileIO::MaxSnapshots)
        state.SkipWithError("the finder did not see every snapshot");
    state.counters["events"] = static_cast<double>(finder.Events().size());
}

// The floor: the least a streaming reader of the format has to do. The file is read in
// 64 KB blocks into one buffer; a line that a block cuts off is moved to the front before
// the next read, so that it survives the refill (the buffer grows only for a line longer
// than a block). Each token is converted as its kind with std::from_chars into one
// snapshot record, with the format's checks.
class FloorReader {
  public:
    static constexpr std::size_t BlockSize = std::size_t{64} * 1024;
    static constexpr std::size_t LongestLine = 1000000;

    enum class Result { Snapshot, End, Malformed };

    explicit FloorReader(const std::string& path)
        : file_(std::fopen(path.c_str(), "rb")), buffer_(2 * BlockSize) {}
    FloorReader(const FloorReader&) = delete;
    FloorReader& operator=(const FloorReader&) = delete;
    ~FloorReader() {
        if (file_ != nullptr) std::fclose(file_);
    }
    bool IsOpen() const { return file_ != nullptr; }

    // Reads the next snapshot into `s`; `counts` gets the section counts it gave.
    Result Next(Snapshot& s, FloorCounts& counts) {
        std::string_view line;
        do {
            if (!ReadLine(line)) return Result::End;
        } while (!IsSnapshotLine(line));
        Cursor c = Start(line);
        while (c.at != c.end && !IsBlank(*c.at)) ++c.at; // The keyword.
        if (!Real(c, s.time)) return Result::Malformed;
        if (!Pieces(s.pucks, counts.pucks) || !Pieces(s.bumpers, counts.bumpers) ||
            !Sleds(s.sleds, counts))
            return Result::Malformed;
        return Result::Snapshot;
    }

  private:
    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t next_ = 0;    // First unread character.
    std::size_t end_ = 0;     // End of the characters read.
    std::size_t scanned_ = 0; // Characters after next_ known to hold no line feed.
    bool ended_ = false;

    // The next line, in place in the buffer, without its line feed. False at the end of
    // the input (text after the last line feed is not a line) and for an overlong line.
    bool ReadLine(std::string_view& line) {
        for (;;) {
            const char* start = buffer_.data() + next_;
            const auto* mark = static_cast<const char*>(
                std::memchr(start + scanned_, '\n', end_ - next_ - scanned_));
            if (mark != nullptr) {
                line = {start, static_cast<std::size_t>(mark - start)};
                next_ += line.size() + 1;
                scanned_ = 0;
                return true;
            }
            const std::size_t kept = end_ - next_;
            if (ended_ || kept > LongestLine) return false;
            std::memmove(buffer_.data(), start, kept);
            next_ = 0;
            end_ = scanned_ = kept;
            if (buffer_.size() - end_ < BlockSize) buffer_.resize(end_ + BlockSize);
            const std::size_t got = std::fread(buffer_.data() + end_, 1, BlockSize, file_);
            ended_ = got == 0;
            end_ += got;
        }
    }

    bool ReadNonEmptyLine(std::string_view& line) {
        do {
            if (!ReadLine(line)) return false;
        } while (line.empty());
        return true;
    }

    static bool IsSnapshotLine(std::string_view line) {
        constexpr std::string_view keyword = "snapshot";
        if (line.size() < keyword.size()) return false;
        for (std::size_t i = 0; i < keyword.size(); ++i)
            if ((line[i] | 0x20) != keyword[i]) return false;
        return true;
    }

    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // A line being read: the next character and the line's end.
    struct Cursor {
        const char* at;
        const char* end;
    };

    static Cursor Start(std::string_view line) { return {line.data(), line.data() + line.size()}; }

    static const char* SkipBlanks(Cursor c) {
        while (c.at != c.end && IsBlank(*c.at)) ++c.at;
        return c.at;
    }

    // A conversion took the whole token when it stopped at a blank, a tab or the line's
    // end; std::from_chars finds the token's end, so no token is scanned twice.
    static bool Finish(Cursor& c, std::from_chars_result converted) {
        if (converted.ec != std::errc() || (converted.ptr != c.end && !IsBlank(*converted.ptr)))
            return false;
        c.at = converted.ptr;
        return true;
    }

    // A leading plus sign, which std::from_chars does not take, may not be followed by
    // another sign.
    static bool DropPlus(const char*& first, const char* last) {
        if (first != last && *first == '+') {
            ++first;
            if (first != last && (*first == '+' || *first == '-')) return false;
        }
        return true;
    }

    static bool Int(Cursor& c, int32_t& value) {
        const char* first = SkipBlanks(c);
        return DropPlus(first, c.end) && Finish(c, std::from_chars(first, c.end, value));
    }

    // Decimal reals only: a digit or a point follows the sign (no "inf", "nan").
    static bool Real(Cursor& c, float& value) {
        const char* first = SkipBlanks(c);
        if (!DropPlus(first, c.end)) return false;
        const char* body = first != c.end && *first == '-' ? first + 1 : first;
        if (body == c.end || !(IsDigit(*body) || *body == '.')) return false;
        return Finish(c, std::from_chars(first, c.end, value, std::chars_format::general));
    }

    // Plain digits (the unsigned conversion takes no sign), at most 2.
    static bool Colour(Cursor& c, Color& value) {
        uint32_t n = 0;
        if (!Finish(c, std::from_chars(SkipBlanks(c), c.end, n)) || n > 2) return false;
        value = static_cast<Color>(n);
        return true;
    }

    bool Count(int32_t& n) {
        std::string_view line;
        if (!ReadNonEmptyLine(line)) return false;
        Cursor c = Start(line);
        return Int(c, n);
    }

    template <typename Piece, std::size_t Capacity>
    bool Pieces(std::array<Piece, Capacity>& pieces, int32_t& n) {
        if (!Count(n) || n > static_cast<int32_t>(Capacity)) return false;
        for (int32_t i = 0; i < n; ++i) {
            Piece& piece = pieces[static_cast<std::size_t>(i)];
            std::string_view line;
            if (!ReadNonEmptyLine(line)) return false;
            Cursor c = Start(line);
            if (!Real(c, piece.pos.x) || !Real(c, piece.pos.y) || !Colour(c, piece.color))
                return false;
        }
        return true;
    }

    bool Sleds(VantorSpecs::Sleds& sleds, FloorCounts& counts) {
        if (!Count(counts.sleds) || counts.sleds > NumSleds) return false;
        for (int32_t i = 0; i < counts.sleds; ++i) {
            Sled& sled = sleds[static_cast<std::size_t>(i)];
            std::string_view line;
            if (!ReadNonEmptyLine(line)) return false;
            Cursor c = Start(line);
            if (!Real(c, sled.pos.x) || !Real(c, sled.pos.y) || !Real(c, sled.dir) ||
                !Colour(c, sled.color))
                return false;
            int32_t m = 0;
            if (!ReadNonEmptyLine(line)) return false;
            c = Start(line);
            if (!Int(c, m) || m < 0 || m > TrailSize) return false;
            for (int32_t j = 0; j < m; ++j) {
                Point& p = sled.trail[static_cast<std::size_t>(j)];
                if (!Real(c, p.x) || !Real(c, p.y)) return false;
            }
            sled.trailNumPoints = static_cast<uint32_t>(m);
            sled.trailHeadPos = m - 1;
        }
        return true;
    }
};

// Passes of the floor over the file, then one more that takes the digest of every
// snapshot, checked against the reader's pass.
void Floor(benchmark::State& state) {
    Snapshot s;
    FloorCounts counts;
    for (auto _ : state) {
        FloorReader floor(tracePath);
        if (!floor.IsOpen()) {
            state.SkipWithError("the floor could not open the trace");
            return;
        }
        FloorReader::Result result;
        std::size_t snapshots = 0;
        while ((result = floor.Next(s, counts)) == FloorReader::Result::Snapshot) ++snapshots;
        benchmark::DoNotOptimize(snapshots);
        if (result == FloorReader::Result::Malformed) {
            state.SkipWithError("the floor found a malformed snapshot in the generated trace");
            return;
        }
        benchmark::DoNotOptimize(s);
    }
    Pass pass;
    FloorReader floor(tracePath);
    while (floor.Next(pass.last, counts) == FloorReader::Result::Snapshot) {
        ++pass.snapshots;
        pass.digest = Fold(pass.digest, pass.last);
    }
    const std::string differs = CompareWithReader(pass, counts);
    if (!differs.empty()) state.SkipWithError(differs.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traceSize));
}

// The reader and the floor, whose ratio is the figure that matters, run more often than
// the rest, so that their medians hold still on a noisy machine.
constexpr int ReadRepetitions = 9;

BENCHMARK(ReadWithGetNextState)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(ReadRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(ReadWithEvents)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(FinderAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Floor)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(ReadRepetitions)
    ->ReportAggregatesOnly(true);

// Passes everything to the console and keeps the median (or the one run without
// repetitions) of each read's speed, by CPU time (the rate the table shows) and by wall
// time.
class SpeedReporter : public benchmark::ConsoleReporter {
  public:
    struct Speeds {
        double cpu = 0; // MB/s.
        double wall = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                errors.insert(run.run_name.function_name + ": " + run.error_message);
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end() || run.GetAdjustedRealTime() <= 0) continue;
            if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") ||
                (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                median[run.run_name.function_name] = {
                    rate->second.value / 1e6, static_cast<double>(traceSize) / seconds / 1e6};
            }
        }
    }
    std::map<std::string, Speeds> median;
    std::set<std::string> errors; // Each once, however many repetitions met it.
};

} // namespace

int main(int argc, char** argv) {
    if (!BenchSupport::InitializeInterleaved(argc, argv)) return 1;
    Generate();
    PassWithReader();
    SpeedReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto reader = reporter.median.find("ReadWithGetNextState");
    const auto floor = reporter.median.find("Floor");
    if (reader != reporter.median.end() && floor != reporter.median.end()) {
        std::printf("%-8s %12s %12s\n", "", "MB/s (CPU)", "MB/s (wall)");
        std::printf("%-8s %12.1f %12.1f\n", "reader", reader->second.cpu, reader->second.wall);
        std::printf("%-8s %12.1f %12.1f\n", "floor", floor->second.cpu, floor->second.wall);
        std::printf("%-8s %12.3f %12.3f\n", "ratio", reader->second.cpu / floor->second.cpu,
                    reader->second.wall / floor->second.wall);
    }
    benchmark::Shutdown();
    TraceFileIO::Term();
    std::filesystem::remove(tracePath);
    // A benchmark that stopped with an error (the floor finding other values than the
    // reader, say) fails the program, naming what went wrong.
    for (const std::string& error : reporter.errors)
        std::fprintf(stderr, "bench_trace: %s\n", error.c_str());
    return reporter.errors.empty() ? 0 : 1;
}
