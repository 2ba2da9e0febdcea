// How the declaration table and the explorer tree scale: posting one record, opening a
// project, the nine passes of a rebuild and the rebuild itself, at a project's sizes.
#include "support/Probe.h"
#include "support/ProjectFixture.h"

#include "platform/Table.h"
#include "wizard/frmKiv.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Fills a table with `count` declarations spread over the four section folders (Keys 6 to 9).
void Fill(TTable& table, int count) {
    for (int i = 0; i < count; ++i) {
        table.Insert();
        table.FieldByName(QStringLiteral("Parent")).SetAsInteger(6 + i % 4);
        table.FieldByName(QStringLiteral("ParentKey")).SetAsInteger(0);
        table.FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(13);
        table.FieldByName(QStringLiteral("DeclareType")).SetAsInteger(7);
        table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Method%1").arg(i));
        table.FieldByName(QStringLiteral("Desc")).SetAsString(QStringLiteral("Method%1;").arg(i));
        table.FieldByName(QStringLiteral("Declaration"))
            .SetAsString(QStringLiteral("procedure Method%1;").arg(i));
        table.FieldByName(QStringLiteral("Code"))
            .SetAsString(QStringLiteral("procedure TMyEdit.Method%1;\r\nbegin\r\nend;\r\n").arg(i));
        table.Post();
    }
}

std::unique_ptr<TTable> NewTable(const QTemporaryDir& dir) {
    auto table = std::make_unique<TTable>();
    table->SetDatabaseName(dir.path() + QLatin1Char('/'));
    table->SetTableName(QStringLiteral("Bench.DB"));
    table->CreateTable();
    table->SetIndexName(QStringLiteral("Parent"));
    table->Open();
    return table;
}

void BM_Post(benchmark::State& state) {
    QTemporaryDir dir;
    auto table = NewTable(dir);
    for (auto _ : state)
        Fill(*table, 1);
}
BENCHMARK(BM_Post)->Unit(benchmark::kMicrosecond);

void BM_Open(benchmark::State& state) {
    QTemporaryDir dir;
    Fill(*NewTable(dir), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TTable table;
        table.SetDatabaseName(dir.path() + QLatin1Char('/'));
        table.SetTableName(QStringLiteral("Bench.DB"));
        table.Open();
        table.SetIndexName(QStringLiteral("Parent"));
        benchmark::DoNotOptimize(table.RecordCount());
    }
}
BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NinePasses(benchmark::State& state) {
    QTemporaryDir dir;
    auto table = NewTable(dir);
    Fill(*table, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int seen = 0;
        for (int pass = 0; pass < 9; ++pass) {
            for (table->First(); !table->Eof(); table->Next())
                seen += table->FieldByName(QStringLiteral("Parent")).AsInteger() == 7 ? 1 : 0;
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_NinePasses)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RestoreTree(benchmark::State& state) {
    ProjectFixture project;
    Fill(*TfrmMainProbe{project.Form}.FTable(), static_cast<int>(state.range(0)));
    for (auto _ : state)
        project.Form.RestoreTree();
}
BENCHMARK(BM_RestoreTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    setenv("KIV2_CONFIG_DIR", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
