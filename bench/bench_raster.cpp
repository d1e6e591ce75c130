// Speed of the raster operations the replay viewer uses every frame: filled discs
// (pucks of radius 5, bumpers of radius 8), short lines (sleds and trails), the clear
// of the 801 by 801 field and the copy of a buffer into the window.

#include "platform/RasterPort.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace platform;

namespace {

constexpr int Size = 811; // the viewer's window, borders included

// A raster port over a window-sized bitmap with the work buffer and temporary raster
// that the plot attaches for filled ellipses.
struct Fixture {
    Bitmap bitmap{Size, Size};
    RasterPort rp{&bitmap};
    AreaInfo info;
    uint8_t vertices[320] = {};
    std::vector<uint8_t> mask = std::vector<uint8_t>((802 * 801 + 7) / 8);
    TmpRas tmp;
    Fixture() {
        InitArea(info, vertices, sizeof vertices);
        InitTmpRas(tmp, mask.data(), mask.size());
        rp.SetAreaInfo(&info);
        rp.SetTmpRas(&tmp);
        rp.SetDrMd(DrawMode::Jam1);
    }
};

void Disc(benchmark::State& state) {
    Fixture f;
    const int radius = static_cast<int>(state.range(0));
    std::mt19937 random(1);
    std::uniform_int_distribution<int> position(5, 805);
    std::vector<std::pair<int, int>> centres(1024);
    for (auto& c : centres) c = {position(random), position(random)};
    size_t i = 0;
    for (auto _ : state) {
        const auto& c = centres[i++ & 1023];
        f.rp.SetAPen(static_cast<Pen>(i & 7));
        f.rp.AreaEllipse(c.first, c.second, radius, radius);
        benchmark::DoNotOptimize(f.rp.AreaEnd());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(Disc)->Arg(5)->Arg(8);

void Line(benchmark::State& state) {
    Fixture f;
    std::mt19937 random(2);
    std::uniform_int_distribution<int> position(60, 750);
    std::uniform_int_distribution<int> length(1, 50);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    struct Segment {
        int x0, y0, x1, y1;
    };
    std::vector<Segment> lines(1024);
    for (auto& l : lines) {
        const double a = angle(random);
        const int n = length(random);
        l.x0 = position(random);
        l.y0 = position(random);
        l.x1 = l.x0 + static_cast<int>(std::lround(n * std::cos(a)));
        l.y1 = l.y0 + static_cast<int>(std::lround(n * std::sin(a)));
    }
    size_t i = 0;
    for (auto _ : state) {
        const Segment& l = lines[i++ & 1023];
        f.rp.Move(l.x0, l.y0);
        f.rp.Draw(l.x1, l.y1);
    }
    benchmark::DoNotOptimize(f.bitmap.Data());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(Line);

void Clear801(benchmark::State& state) {
    Fixture f;
    f.rp.SetDrMd(static_cast<DrawMode>(state.range(0)));
    Pen pen = 0;
    for (auto _ : state) {
        f.rp.SetAPen(++pen);
        f.rp.RectFill(5, 5, 805, 805);
        benchmark::DoNotOptimize(f.bitmap.Data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(Clear801)->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);

void Copy801(benchmark::State& state) {
    Bitmap buffer(Size, Size), window(Size, Size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BltBitMap(buffer, 5, 5, window, 5, 5, 801, 801));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(Copy801);

} // namespace

BENCHMARK_MAIN();
