// Name matcher and catalogue reader benchmarks.
//
// With KORVANEX_SEARCH_FILE set the program instead runs one search over that catalogue (pattern
// from KORVANEX_SEARCH_PATTERN, default "*.txt") and prints the number of hits; with
// KORVANEX_MAKE_CATALOGUE=PATH it writes a generated catalogue of KORVANEX_CATALOGUE_LINES lines
// (default 2000000). compare_reader.sh uses both modes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalogue/format.h"
#include "catalogue/matcher.h"
#include "catalogue/reader.h"

namespace {

using namespace korvanex;

// A disc's worth of lines: nested folders, typical file names, now and then an archive with
// members in sub-folders of its own.
void writeCatalogue(const std::string& path, long lineCount) {
    static const char* const kStems[] = {
        "readme", "setup",   "install", "liesmich", "kapitel", "bild",   "img_",    "dsc",
        "daten",  "archiv",  "brief",   "rechnung", "treiber", "update", "hilfe",   "lizenz",
        "track",  "sound",   "video",   "demo",     "patch",   "config", "vorlage", "tabelle",
        "paket",  "projekt", "notiz",   "handbuch", "spiel",   "level",  "karte",   "font"};
    static const char* const kExtensions[] = {".txt", ".exe", ".dll", ".jpg", ".bmp", ".doc",
                                              ".htm", ".wav", ".ini", ".hlp", ".pdf", ".dat",
                                              ".cab", ".mid", ".gif", ".xls", ""};
    static const char* const kFolders[] = {"PROGRAMM", "DATEN",  "BILDER", "TREIBER", "SETUP",
                                           "HILFE",    "SOUNDS", "VIDEO",  "DEMO",    "DOKU",
                                           "2019",     "ARCHIV", "SYSTEM", "EXTRAS",  "TOOLS"};
    // The fixed seed makes each run write the same catalogue, so timings stay comparable. One draw
    // more or less shifts all that follow it.
    std::mt19937 random(1234);
    // Takes the list by reference so that it stays an array and sizeof gives its length; by value
    // it would decay to a pointer.
    auto pick = [&](auto& list) { return list[random() % (sizeof(list) / sizeof(list[0]))]; };
    auto fileName = [&]() {
        std::string name = pick(kStems);
        if (random() % 3 != 0)
            name += std::to_string(random() % 1000);
        name += pick(kExtensions);
        return name;
    };

    std::ofstream out(path, std::ios::binary);
    std::string buffer;
    long lines = 0;
    // Lines collect in the buffer and go out in pieces of just over 1 MiB. Each one is counted,
    // archive members included, and the loops below end by that count.
    auto put = [&](char marker, const std::string& text) {
        buffer += makeLine(marker, text);
        buffer += "\r\n";
        ++lines;
        if (buffer.size() > (1 << 20)) {
            out << buffer;
            buffer.clear();
        }
    };
    // lineCount is the least number written, not the exact one: the files loop checks it, the
    // members loop does not. With one line to go, a ZIP line and its 32 members can still follow,
    // 32 beyond the count. A count of 0 leaves an empty file.
    while (lines < lineCount) {
        std::string folder = "D:\\";
        // 0 to 3 levels; at 0 the files lie in the root itself.
        const int depth = static_cast<int>(random() % 4);
        for (int i = 0; i < depth; ++i)
            folder += std::string(pick(kFolders)) + "\\";
        put(kFolderLine, folder);
        const int files = 5 + static_cast<int>(random() % 40);
        for (int i = 0; i < files && lines < lineCount; ++i) {
            if (random() % 50 == 0) {
                put(kZipLine, std::string(pick(kStems)) + ".zip");
                const int members = 3 + static_cast<int>(random() % 30);
                for (int m = 0; m < members; ++m) {
                    put(kMemberLine, (m % 4 == 0 ? "doc/" : "") + fileName());
                }
            } else {
                put(kFileLine, fileName());
            }
        }
    }
    // The rest below the 1 MiB mark; without this the tail of the catalogue, or all of a small
    // one, would be lost.
    out << buffer;
}

// Counts the rows; keeps nothing.
class CountingSink : public SearchSink {
public:
    bool row(std::size_t, const SearchRow&) override {
        ++rows;
        return true;
    }
    long rows = 0;
};

const char* const kNames[] = {"readme.txt",    "setup.exe",        "liesmich.txt",   "img_0042.jpg",
                              "kapitel12.doc", "paket.zip",        "treiber.dll",    "install.ini",
                              "track07.wav",   "doc/handbuch.pdf", "a.txt",          "bilder/b.bmp",
                              "x.dat",         "rechnung.xls",     "update2019.cab", "lizenz"};

// Hands over the pattern as text for each name, so reading it is part of every timed call;
// matchCompiled is the counterpart.
void matchNames(benchmark::State& state, const std::string& pattern) {
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const char* name : kNames)
            hits += MatchName(name, pattern);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * std::size(kNames));
}

void matchCompiled(benchmark::State& state, const std::string& pattern) {
    // Built before the timed loop, so only matches() is measured, not the cost of preparing the
    // pattern.
    const NamePattern compiled(pattern);
    std::size_t hits = 0;
    for (auto _ : state) {
        for (const char* name : kNames)
            hits += compiled.matches(name);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * std::size(kNames));
}

// Sixty times "*a" and a final b, 121 characters. In a name made only of a's the b never matches,
// and a matcher that retried every star would go through a vast number of ways to share out the
// a's before giving up.
std::string manyStars() {
    std::string pattern;
    for (int i = 0; i < 60; ++i)
        pattern += "*a";
    return pattern + "b";
}

void matchWorstCase(benchmark::State& state) {
    const std::string name(255, 'a');
    const std::string pattern = manyStars();
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchName(name, pattern));
}

std::string g_catalogue;  // made on first use, removed at the end

void searchWholeCatalogue(benchmark::State& state, const std::string& pattern) {
    // Done once and before the timed loop; later calls, also the library's own repeats of a
    // benchmark, find the name set and reuse the file.
    if (g_catalogue.empty()) {
        // A writable array, since mkstemp puts the chosen name in place of the X's. It also
        // creates the file, which writeCatalogue then opens by name.
        char name[] = "/tmp/korvanex-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        writeCatalogue(name, 200000);
        g_catalogue = name;
    }
    const std::string& path = g_catalogue;
    // Must stay equal to the count given to writeCatalogue above and to the 200k in the benchmark
    // names.
    const long lines = 200000;
    for (auto _ : state) {
        CountingSink sink;
        searchCatalogue(path, SearchRequest{pattern, true}, sink);
        benchmark::DoNotOptimize(sink.rows);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

int runMode(const char* file) {
    const char* pattern = std::getenv("KORVANEX_SEARCH_PATTERN");
    CountingSink sink;
    const auto start = std::chrono::steady_clock::now();
    searchCatalogue(file, SearchRequest{pattern ? pattern : "*.txt", true}, sink);
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%ld\n", sink.rows);
    // Any value turns the timing on. It goes to stderr so that stdout holds the hit count alone.
    if (std::getenv("KORVANEX_SEARCH_TIME") != nullptr) {
        std::fprintf(stderr, "search %.2f ms\n",
                     std::chrono::duration<double, std::milli>(took).count());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested first, so it wins when both modes are set. A count that is no number becomes 0
    // through atol and gives an empty catalogue.
    if (const char* target = std::getenv("KORVANEX_MAKE_CATALOGUE")) {
        const char* lines = std::getenv("KORVANEX_CATALOGUE_LINES");
        writeCatalogue(target, lines ? std::atol(lines) : 2000000);
        return 0;
    }
    if (const char* file = std::getenv("KORVANEX_SEARCH_FILE"))
        return runMode(file);

    for (const char* pattern : {"*.*", "readme", "*.txt", "r*.txt", "*paket*", "a?z", "*a*b.t?t"}) {
        benchmark::RegisterBenchmark((std::string("MatchName/") + pattern).c_str(), matchNames,
                                     std::string(pattern));
        benchmark::RegisterBenchmark((std::string("NamePattern/") + pattern).c_str(), matchCompiled,
                                     std::string(pattern));
    }
    benchmark::RegisterBenchmark("MatchName/WorstCase_60Stars_255Bytes", matchWorstCase);
    for (const char* pattern : {"*.txt", "readme", "*paket*", "*"}) {
        benchmark::RegisterBenchmark((std::string("SearchCatalogue200k/") + pattern).c_str(),
                                     searchWholeCatalogue, std::string(pattern))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Still empty when a filter on the command line left out the searches: then no file was made.
    if (!g_catalogue.empty())
        unlink(g_catalogue.c_str());
    return 0;
}
