// The result list's exports over hundreds of thousands of rows: "Ergebnisliste speichern..."
// (the CSV text) and "Kopieren" of every row (the tab-separated text and the clipboard).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QTableView>

#include <string>

#include "search_window/result_actions.h"
#include "search_window/result_model.h"

namespace {

// Times the CSV text and the copying of all rows over a result model filled with generated rows.
// Each benchmark builds its fixture before the timed loop, so filling the model is not measured,
// and the actions work on that fixture's view and model. The view is a widget, so main creates the
// QApplication before it runs the benchmarks.
struct Fixture {
    explicit Fixture(int rows) {
        model.startRun({"Urlaub 1998", "Treiber-CD"});
        for (int i = 0; i < rows; ++i) {
            // The folder changes every 100 rows: row 250 lies in ORDNER2, and 400,000 rows make
            // 4,000 folders.
            const std::string folder = "D:\\FOTOS\\ORDNER" + std::to_string(i / 100) + "\\";
            model.addRow(static_cast<std::uint32_t>(i % 2), "strand" + std::to_string(i) + ".jpg",
                         folder);
        }
        model.publishRows();
        view.setModel(&model);
    }
    korvanex::ResultModel model;
    QTableView view;
    korvanex::ResultActions actions{&view, &model,
                                    [](std::uint32_t) { return korvanex::DiscWanted{}; }};
};

void BM_SaveCsv(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string csv = fixture.actions.csvText();
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveCsv)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_CopyAllRows(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    // Selected once, outside the timing; the loop copies the same selection each time.
    fixture.view.selectAll();
    for (auto _ : state)
        fixture.actions.copySelectedRows();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyAllRows)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin when constructed;
    // offscreen needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
