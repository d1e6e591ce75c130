// The compact form of a match (model/CompactTrace.h, model/CompactPack.h): its size and the
// time to make and read it, for the generated 3600-snapshot match whose sleds drag full
// trails of 175 points (bench/GeneratedMatch.h, written by the trace writer into a scratch
// file and read back by the trace reader, about 21.7 MB) and for samples/demo.trace.
//
// Encode, Decode: the compact form alone. Pack, Unpack: with zlib at level 9 around it, as a
// page carries it. DeflateTrace: the trace text deflated at level 9, for comparison.
// Counters (the same in every run): trace_bytes, encoded_bytes, deflated_bytes,
// trace_per_deflated (how many times smaller the page's data is than the trace),
// gzip9_bytes (the trace text deflated at level 9) and trace_per_gzip9. A decoded match
// that differs from the one read stops the program. The repetitions run interleaved
// (bench/Interleaved.h); --benchmark_repetitions=5 gives medians.

#include "bench/GeneratedMatch.h"
#include "bench/Interleaved.h"
#include "model/CompactPack.h"
#include "model/CompactTrace.h"
#include "model/TraceFileIO.h"
#include "model/TraceReader.h"
#include "model/VantorSpecs.h"
#include "support/DynStr0.h"
#include "tests/paths/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using VantorSpecs::Snapshot;

// A match as the reader gave it, its trace text and its compact forms.
struct Match {
    std::vector<Snapshot> snapshots;
    std::vector<std::uint8_t> text;
    std::vector<std::uint8_t> encoded;
    std::vector<std::uint8_t> packed;
    std::size_t gzip9 = 0;
};

Match generated;
Match demo;

[[noreturn]] void Stop(const std::string& why) {
    std::fprintf(stderr, "bench_compact: %s\n", why.c_str());
    std::exit(1);
}

// Writes the generated match through the trace writer, as an engine would.
void WriteGenerated(const std::string& path) {
    TraceFileIO::Init();
    DynStr name;
    DynStr0::dStrInC(path, name);
    TraceFileIO::OpenOutFile(name);
    for (int s = 0; s < GeneratedMatch::Snapshots; ++s) {
        const Snapshot snap = GeneratedMatch::SnapshotAt(s);
        TraceFileIO::PutNextState(snap.time, snap.pucks, snap.bumpers, snap.sleds);
    }
    TraceFileIO::CloseOutFile();
    TraceFileIO::Term();
}

bool SameBits(const std::vector<Snapshot>& a, const std::vector<Snapshot>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t n = 0; n < a.size(); ++n)
        if (!CompactTrace::SameBits(a[n], b[n])) return false;
    return true;
}

// Reads a trace file whole, its text and its snapshots, and makes its compact forms.
Match Load(const std::string& path) {
    Match m;
    std::ifstream in(path, std::ios::binary);
    m.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    TraceReader::Reader reader;
    if (const TraceReader::Opened opened = reader.Open(path); !opened.ok())
        Stop(opened.Message(path));
    Snapshot s{};
    TraceReader::Result result;
    while ((result = reader.Next(s)).IsSnapshot()) m.snapshots.push_back(s);
    if (result.IsMalformed()) Stop(TraceReader::Message(path, result.fault));
    m.encoded = CompactTrace::Encode(m.snapshots);
    m.packed = CompactPack::Pack(m.snapshots);
    m.gzip9 = CompactPack::Deflate(m.text).size();
    const CompactTrace::Decoded back = CompactPack::Unpack(m.packed);
    if (!back.ok()) Stop(path + ": " + back.error);
    if (!SameBits(back.snapshots, m.snapshots)) Stop(path + ": the decoded match differs");
    return m;
}

void Sizes(benchmark::State& state, const Match& m) {
    const auto text = static_cast<double>(m.text.size());
    state.counters["trace_bytes"] = text;
    state.counters["encoded_bytes"] = static_cast<double>(m.encoded.size());
    state.counters["deflated_bytes"] = static_cast<double>(m.packed.size());
    state.counters["trace_per_deflated"] = text / static_cast<double>(m.packed.size());
    state.counters["gzip9_bytes"] = static_cast<double>(m.gzip9);
    state.counters["trace_per_gzip9"] = text / static_cast<double>(m.gzip9);
    state.counters["snapshots"] = static_cast<double>(m.snapshots.size());
}

void Encode(benchmark::State& state, const Match* m) {
    for (auto _ : state) benchmark::DoNotOptimize(CompactTrace::Encode(m->snapshots));
    Sizes(state, *m);
}

void Decode(benchmark::State& state, const Match* m) {
    for (auto _ : state) {
        CompactTrace::Decoded d = CompactTrace::Decode(m->encoded);
        if (!d.ok()) state.SkipWithError(d.error.c_str());
        benchmark::DoNotOptimize(d);
    }
    Sizes(state, *m);
}

void Pack(benchmark::State& state, const Match* m) {
    for (auto _ : state) benchmark::DoNotOptimize(CompactPack::Pack(m->snapshots));
    Sizes(state, *m);
}

void Unpack(benchmark::State& state, const Match* m) {
    for (auto _ : state) {
        CompactTrace::Decoded d = CompactPack::Unpack(m->packed);
        if (!d.ok()) state.SkipWithError(d.error.c_str());
        benchmark::DoNotOptimize(d);
    }
    Sizes(state, *m);
}

void DeflateTrace(benchmark::State& state, const Match* m) {
    for (auto _ : state) benchmark::DoNotOptimize(CompactPack::Deflate(m->text));
    Sizes(state, *m);
}

void Register() {
    for (const auto& [name, m] : {std::pair{"Generated", &generated}, std::pair{"Demo", &demo}}) {
        const std::string n = name;
        benchmark::RegisterBenchmark(("Encode/" + n).c_str(), Encode, m)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Decode/" + n).c_str(), Decode, m)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Pack/" + n).c_str(), Pack, m)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Unpack/" + n).c_str(), Unpack, m)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DeflateTrace/" + n).c_str(), DeflateTrace, m)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!BenchSupport::InitializeInterleaved(argc, argv)) return 1;
    // The scratch trace goes at exit, also when a check stops the program.
    static const std::string path =
        (std::filesystem::temp_directory_path() /
         ("vantor-bench-compact-" + std::to_string(getpid()) + ".trace"))
            .string();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    });
    WriteGenerated(path);
    generated = Load(path);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    demo = Load(buildpaths::SourceDir() + "/samples/demo.trace");
    for (const auto& [name, m] : {std::pair{"generated", &generated}, std::pair{"demo", &demo}})
        std::printf("%-9s %5zu snapshots: trace %9zu B, encoded %9zu B, deflated %8zu B "
                    "(trace / %.1f), gzip -9 of the trace %8zu B (trace / %.1f)\n",
                    name, m->snapshots.size(), m->text.size(), m->encoded.size(), m->packed.size(),
                    static_cast<double>(m->text.size()) / static_cast<double>(m->packed.size()),
                    m->gzip9, static_cast<double>(m->text.size()) / static_cast<double>(m->gzip9));
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
