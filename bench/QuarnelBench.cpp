// The in-process benchmarks: counting a package tree's files, parsing a
// registry file, the display-name search over it, and discovery as a whole
// (the registry file read and the search) beside its floor.
//
// They run on the inputs that bench/GenerateInputs.py writes; the folder is
// named by QUARNEL_BENCH_DATA (scripts/bench sets it). Each benchmark checks
// that it saw the inputs it expects, so a figure never comes from an empty or
// missing folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/discovery/TargetSearch.h"
#include "installer/discovery/UninstallReader.h"
#include "installer/engine/EngineHelpers.h"
#include "installer/package/PackageSettings.h"
#include "installer/resources/ProgramResources.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/posix/RegistryFile.h"

namespace {

// What the generator makes; the benchmarks refuse other inputs.
constexpr int kTreeFiles = 10000 + 20;
constexpr std::size_t kUninstallEntries = 5000;

std::string DataFolder() {
    const char* folder = std::getenv("QUARNEL_BENCH_DATA");
    return folder ? std::string(folder) + "/" : std::string();
}

std::string TreeFolder() {
    return DataFolder() + "package/SRC/Tavorin/";
}
std::string RegistryFile() {
    return DataFolder() + "uninstall.reg";
}

// The export with `entries` Uninstall entries (GenerateInputs.py).
std::string RegistryFile(std::int64_t entries) {
    if (entries == static_cast<std::int64_t>(kUninstallEntries))
        return RegistryFile();
    return DataFolder() + "uninstall-" + std::to_string(entries / 1000) + "k.reg";
}

// The registry is read again when its file's path changes: two spellings of
// one path ("a/b" and "a//b") take turns, so every round reads and parses
// the file, as a run of the program does once.
class RegistryTurns {
public:
    explicit RegistryTurns(const std::string& path) : path(path) {
        const std::size_t slash = path.rfind('/');
        other = path.substr(0, slash) + "/" + path.substr(slash);
    }
    void Next() {
        first = !first;
        setenv("QUARNEL_REGISTRY", (first ? path : other).c_str(), 1);
    }

private:
    std::string path;
    std::string other;
    bool first = false;
};

// The searches' progress, without a window.
class CountingProgress : public ISearchProgress {
public:
    void SetRange(int, int upper) override { range = upper; }
    void SetPos(int value) override { pos = value; }
    int GetPos() const override { return pos; }
    int range = 0;
    int pos = 0;
};

// The bench package's Install.INI, or the benchmark fails.
bool LocatePackage(benchmark::State& state, CPackageSettings& settings) {
    if (LocateInstallIni(settings, DataFolder() + "package/"))
        return true;
    state.SkipWithError("no Install.INI in the package folder");
    return false;
}

// One display-name search from a fresh progress: the number of targets.
std::size_t SearchOnce(CPackageSettings& settings, CountingProgress& progress) {
    TargetList targets;
    progress = CountingProgress();
    SearchByDisplayName(settings, targets, progress);
    benchmark::DoNotOptimize(targets.data());
    return targets.size();
}

// A search's figure counts only if it stepped through every application and
// entry and found targets.
void ExpectSearched(benchmark::State& state, CPackageSettings& settings, std::int64_t entries,
                    const CountingProgress& progress, std::size_t found) {
    const std::int64_t pairs = settings.ReadAppCount() * entries;
    if (progress.pos != pairs || found == 0)
        state.SkipWithError(("stepped " + std::to_string(progress.pos) + " of " + std::to_string(pairs) +
                             " pairs, found " + std::to_string(found) + " targets")
                                .c_str());
    state.counters["targets"] = static_cast<double>(found);
}

void BM_CountFiles(benchmark::State& state) {
    const std::string tree = TreeFolder();
    std::int32_t count = 0;
    for (auto _ : state) {
        count = CountFiles(tree);
        benchmark::DoNotOptimize(count);
    }
    if (count != kTreeFiles)
        state.SkipWithError(("counted " + std::to_string(count) + " files in " + tree).c_str());
    state.counters["files"] = count;
}

// Reading the registry file and building its tree: what the first open of
// a key costs, and the reference for the search.
void BM_ParseRegistryFile(benchmark::State& state) {
    const std::string path = RegistryFile();
    std::size_t keys = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        platform::RegistryTree tree;
        if (!platform::ParseRegistryText(bytes, tree)) {
            state.SkipWithError(("no registry file at " + path).c_str());
            return;
        }
        keys = tree.KeyCount();
        benchmark::DoNotOptimize(keys);
    }
    state.counters["keys"] = static_cast<double>(keys);
}

// The whole display-name search: enumerating the Uninstall key, matching
// every entry against every application's lists, the duplicate and version
// rules, building the records. The registry file is loaded before timing
// starts, so this is the search alone; a settings read still checks that
// Install.INI is unchanged, as it does in the program.
void BM_SearchByDisplayName(benchmark::State& state) {
    setenv("QUARNEL_REGISTRY", RegistryFile().c_str(), 1);
    CPackageSettings settings;
    if (!LocatePackage(state, settings))
        return;
    {
        // The first open of a key reads and parses the registry file.
        CUninstallReader registry;
        if (!registry.Open()) {
            state.SkipWithError("no Uninstall key in the registry file");
            return;
        }
    }
    std::size_t found = 0;
    CountingProgress progress;
    for (auto _ : state)
        found = SearchOnce(settings, progress);
    ExpectSearched(state, settings, kUninstallEntries, progress, found);
}

// Discovery as the program runs it once: the first open of the Uninstall
// key reads and parses the registry file, then the search matches every
// entry against every application.
void BM_Discovery(benchmark::State& state) {
    const std::int64_t entries = state.range(0);
    RegistryTurns turns(RegistryFile(entries));
    CPackageSettings settings;
    if (!LocatePackage(state, settings))
        return;
    std::size_t found = 0;
    CountingProgress progress;
    for (auto _ : state) {
        turns.Next();
        found = SearchOnce(settings, progress);
    }
    ExpectSearched(state, settings, entries, progress, found);
}

// What discovery cannot do without: reading and parsing the registry file
// (the first open of a key) and, for every application and entry, the look
// at Install.INI that tells whether the settings changed.
void BM_DiscoveryFloor(benchmark::State& state) {
    const std::int64_t entries = state.range(0);
    RegistryTurns turns(RegistryFile(entries));
    CPackageSettings settings;
    if (!LocatePackage(state, settings))
        return;
    const std::int64_t pairs = settings.ReadAppCount() * entries;
    std::uint64_t sum = 0;
    bool opened = true;
    for (auto _ : state) {
        turns.Next();
        platform::RegistryKey key;
        opened = opened && key.OpenMachineKey(CUninstallReader::kUninstallPath);
        for (std::int64_t i = 0; i < pairs; ++i)
            sum += platform::ProfileGeneration(settings.Path());
        benchmark::DoNotOptimize(sum);
    }
    if (!opened || sum == 0)
        state.SkipWithError("no Uninstall key in the registry file, or no Install.INI");
}

} // namespace

BENCHMARK(BM_Discovery)->Arg(5000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiscoveryFloor)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CountFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRegistryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchByDisplayName)->Unit(benchmark::kMillisecond);

// The program's resources first, as its main hands them over: the settings'
// key names come from its string table.
int main(int argc, char** argv) {
    quarnel::UseProgramResources();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
