// Loading a resource set: freedoom2.wad (3,649 directory entries) plus a
// current directory of loose files. Name lookups go through indexes, so the
// cost grows linearly with the number of lumps; the loose-file counts below
// show the growth.

#include <benchmark/benchmark.h>

#include <string>

#include "base/run_state.h"
#include "platform/filesystem.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "support/temp_dir.h"

namespace {

const char* const kIwad = "/usr/share/games/doom/freedoom2.wad";

void loadWadAndLooseFiles(benchmark::State& state) {
    if (!ordinaryFileExists(kIwad)) {
        state.SkipWithError("freedoom2.wad is not installed");
        return;
    }
    resetRunState();
    runState().settings.verbosity = -1;  // keep resLoad's block off the console
    TempDir dir(/*enter=*/true);
    const int64_t looseFiles = state.range(0);
    for (int64_t i = 0; i < looseFiles; ++i) {
        dir.write("loose" + std::to_string(i) + ".dat", std::string("x"));
    }
    StringPool resources;
    poolAdd(resources, kIwad);

    uint32_t lumps = 0;
    for (auto _ : state) {
        ResourceSet set;
        resLoad(set, resources);
        lumps = set.numLumps;
        benchmark::DoNotOptimize(set.lumps.data());
        releaseResources(set);
    }
    state.counters["lumps"] = lumps;
    state.SetItemsProcessed(state.iterations() * lumps);
    resetRunState();
}

BENCHMARK(loadWadAndLooseFiles)
    ->Arg(0)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
