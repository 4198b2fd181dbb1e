// Sorting the result list by a column's caption over a million rows, through the search
// window's model as a click on the caption does (keys, order, persistent indexes).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

#include "search_window/result_model.h"

namespace {

using korvanex::ResultModel;

// Names as discs hold them: numbered parts, German words with umlauts in both encodings, a
// few hundred folders and discs.
void fill(ResultModel& model, int rows) {
    std::vector<std::string> discs;
    for (int d = 0; d < 200; ++d)
        discs.push_back("Sicherung " + std::to_string(d));
    model.startRun(discs);
    const char* stems[] = {"modell_",
                           "\xC3\x9C"
                           "bersicht ",
                           "bild",
                           "\xE4nderung-",
                           "readme",
                           "Kapitel "};
    for (int i = 0; i < rows; ++i) {
        const std::string name =
            stems[i % 6] + std::to_string((i * 7919) % 100000) + (i % 3 == 0 ? ".txt" : ".jpg");
        const std::string folder = "D:\\DATEN\\ORDNER" + std::to_string((i / 50) % 5000) + "\\";
        model.addRow(static_cast<std::uint32_t>(i % 200), name, folder);
    }
    model.publishRows();
}

void BM_SortColumn(benchmark::State& state) {
    ResultModel model;
    fill(model, static_cast<int>(state.range(0)));
    const int column = static_cast<int>(state.range(1));
    bool descending = false;
    for (auto _ : state) {
        model.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortColumn)
    ->ArgNames({"rows", "column"})
    ->Args({1000000, ResultModel::NameColumn})
    ->Args({1000000, ResultModel::CatalogueColumn})
    ->Args({1000000, ResultModel::FolderColumn})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
