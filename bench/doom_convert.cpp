// The whole program on the largest and the hardest Freedoom maps: E1M6 holds a
// sector of 2^48 combinations, E1M5 over a thousand sectors, MAP12 10,884
// linedefs. Each iteration is a complete run writing its .map file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "platform/console.h"
#include "support/temp_dir.h"

namespace {

void BM_ConvertDoomMap(benchmark::State& state, const char* wad, const char* map) {
    if (!std::filesystem::exists(wad)) {
        state.SkipWithError("freedoom is not installed");
        return;
    }
    TempDir dir(true);
    std::vector<std::string> args = {"brushforge", "-Replace", "-ResFile", wad,
                                     "-Level",     map,        "out"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        consoleCaptureBegin();
        const int status = runMain(static_cast<int>(args.size()), argv.data());
        consoleCaptureEnd();
        if (status != 0) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
}

BENCHMARK_CAPTURE(BM_ConvertDoomMap, E1M6, "/usr/share/games/doom/freedoom1.wad", "E1M6")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertDoomMap, E1M5, "/usr/share/games/doom/freedoom1.wad", "E1M5")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertDoomMap, MAP12, "/usr/share/games/doom/freedoom2.wad", "MAP12")
    ->Unit(benchmark::kMillisecond);

}  // namespace
