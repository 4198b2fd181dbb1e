// The desktop search over a large register, one call as GNOME Shell or KRunner makes it while
// the user types: the search (best 30 hits) and the metas of the first five. Runs over the
// register at KORVANEX_BENCH_REGISTER (default: the 1,000-catalogue collection that
// bench/make_collection.sh builds at /work/bench-collection/1000). Before the timings it builds
// the name index once and prints how long that took and how large it is; the timed calls then
// answer from it, one case with a catalogue the index does not hold yet (read directly).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/name_index.h"
#include "platform/fs/file_io.h"
#include "register/archive_register.h"
#include "search_provider/offline_search.h"

namespace {

namespace fs = std::filesystem;
using namespace korvanex;

std::string g_register;  // the register searched
std::string g_changed;   // the same with one catalogue more, not in the index
std::string g_index;     // the index file
std::string g_workFolder;

void searchCall(benchmark::State& state, const std::string& settings,
                std::vector<std::string> terms) {
    OfflineSearch search(settings, g_index);
    // The index stays as built, also where it is outdated, so every call costs the same.
    search.setAutomaticBuild(false);
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::vector<OfflineSearch::Hit> found = search.search(terms, 30);
        for (std::size_t i = 0; i < found.size() && i < 5; ++i)
            benchmark::DoNotOptimize(search.describe(found[i].id));
        hits = found.size();
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["read_directly"] = static_cast<double>(search.lastOutcome().readDirectly);
}

}  // namespace

int main(int argc, char** argv) {
    const char* given = std::getenv("KORVANEX_BENCH_REGISTER");
    g_register = given != nullptr ? given : "/work/bench-collection/1000/CDArchiv.ini";
    if (!fs::exists(g_register)) {
        std::fprintf(stderr,
                     "no register at %s: build the collection with bench/make_collection.sh\n",
                     g_register.c_str());
        return 0;
    }
    g_workFolder =
        fs::temp_directory_path() / ("korvanex-desktop-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_workFolder);
    g_index = g_workFolder + "/names.idx";

    const std::vector<RegisterEntry> entries = ArchiveRegister(g_register).LoadArchiveRegister();
    std::vector<std::string> paths;
    std::uintmax_t bytes = 0;
    for (const RegisterEntry& entry : entries) {
        paths.push_back(entry.CatalogPath);
        std::error_code error;
        bytes += fs::file_size(entry.CatalogPath, error);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string index = buildNameIndex(paths, /*threads=*/4);
    const auto built = std::chrono::steady_clock::now();
    replaceFileAtomically(g_index, index);
    const auto written = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::printf("catalogues %zu, %.2f GB; index %.1f MB built in %.0f ms, written in %.0f ms\n",
                paths.size(), static_cast<double>(bytes) / 1e9,
                static_cast<double>(index.size()) / 1e6, ms(start, built), ms(built, written));

    // The register with one more catalogue (a copy of the first under a new name).
    g_changed = g_workFolder + "/CDArchiv.ini";
    {
        std::ifstream in(g_register, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string copy = g_workFolder + "/NEU.QMV";
        fs::copy_file(paths.front(), copy);
        // After each section's line (the collection's register has CR LF line ends).
        auto afterLine = [&text](const char* section) {
            const std::size_t at = text.find(section);
            return at == std::string::npos ? at : text.find('\n', at) + 1;
        };
        const std::size_t archives = afterLine("[CDArchives]");
        if (archives != std::string::npos)
            text.insert(archives, "CDArchive9999=" + copy + "\r\n");
        const std::size_t names = afterLine("[CDNames]");
        if (names != std::string::npos)
            text.insert(names, "CDName9999=Neue CD\r\n");
        std::ofstream(g_changed, std::ios::binary) << text;
    }

    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"one_hit_last_catalogue", {"einzelstueck"}},
        {"many_hits", {"file_9"}},
        {"one_letter", {"e"}},
        {"two_words", {"file", "42"}},
        {"umlaut", {"\xc3\xa4"}},
        {"no_hit", {"nirgendwo-zu-finden"}},
    };
    for (const auto& [name, terms] : cases) {
        benchmark::RegisterBenchmark((std::string("DesktopSearch/") + name).c_str(), searchCall,
                                     g_register, terms)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("DesktopSearch/one_catalogue_not_indexed", searchCall, g_changed,
                                 std::vector<std::string>{"file_9"})
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_workFolder);
    return 0;
}
