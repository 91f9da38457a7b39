// bridgeClean on a grid of square rooms that share their walls with their
// neighbours, every other room with a pillar: state.range(0) walls or so.

#include "loops/bridge_clean.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include "support/map_fixtures.h"

namespace {

MapData roomGrid(int64_t walls) {
    // Half the rooms hold a pillar (4 walls of hole, 4 of the pillar sector):
    // 8 walls a room on average.
    const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(walls / 8.0)));
    MapFixture fixture;
    for (int32_t row = 0; row < side; ++row) {
        for (int32_t column = 0; column < side; ++column) {
            const int32_t x = column * 256, y = row * 256;
            if ((row + column) % 2 == 0) {
                fixture.sector({squareLoop(x, y, 256), holeLoop(x + 64, y + 64, 64)},
                               (row % 3) * 128, -4096);
                // The pillar's own sector, linked to the hole's walls.
                fixture.sector({squareLoop(x + 64, y + 64, 64)}, -1024, -4096);
            } else {
                fixture.sector({squareLoop(x, y, 256)}, (column % 3) * 128, -4096);
            }
        }
    }
    return fixture.take();
}

void BM_BridgeClean(benchmark::State& state) {
    const MapData loaded = roomGrid(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MapData map = loaded;
        state.ResumeTiming();
        bridgeClean(map);
        benchmark::DoNotOptimize(map.walls.data());
    }
    state.counters["walls"] = loaded.numWalls;
}
BENCHMARK(BM_BridgeClean)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_LinkWalls(benchmark::State& state) {
    MapData map = roomGrid(state.range(0));
    for (auto _ : state) {
        linkWalls(map, true);
        linkWalls(map, false);
        benchmark::DoNotOptimize(map.walls.data());
    }
    state.counters["walls"] = map.numWalls;
}
BENCHMARK(BM_LinkWalls)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
