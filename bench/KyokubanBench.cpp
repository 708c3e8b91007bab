// The utility's exchange-number change over 100,000 history rows and 1,000,000 directory rows, each
// with an old ten-digit mobile number, hyphenated through the stand-in of the program folder.
// KYOKUBAN_BENCH_ROWS=history,directory runs other counts (a profile wants a small table).
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/msg/CoreMessage.h"
#include "utility/fixes/KyokubanChange.h"
#include "utility/start/UtilFolders.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

int HistoryRows = 100000;
int DirectoryRows = 1000000;

// The variable must hold exactly two comma-separated non-negative integers, "1000,5000" giving
// 1,000 history and 5,000 directory rows; anything else, an unset variable included, leaves both
// defaults.
void ReadRowCounts()
{
    const QStringList Counts = qEnvironmentVariable("KYOKUBAN_BENCH_ROWS").split(QLatin1Char(','));
    if (Counts.size() != 2)
        return;
    bool HistoryOk = false;
    bool DirectoryOk = false;
    const int History = Counts[0].toInt(&HistoryOk);
    const int Directory = Counts[1].toInt(&DirectoryOk);
    if (HistoryOk && DirectoryOk && History >= 0 && Directory >= 0) {
        HistoryRows = History;
        DirectoryRows = Directory;
    }
}

QString OldMobile(int Row)
{
    // "010" followed by Row % 10000000 padded to seven digits, Row 42 giving "0100000042"; above
    // ten million rows the numbers repeat.
    return QStringLiteral("010%1").arg(Row % 10000000, 7, 10, QLatin1Char('0'));
}

// Each table is filled inside its own transaction; only RecNo and the number fields are set, and
// every directory row shares the same Tel2.
void Fill(const QString& Folder)
{
    TDMVxRelvo16 Module(Folder, Folder);
    Module.CreateRecvHisTable();
    Module.CreateMeiboTable();
    {
        TTableUse Use(Module, TDataTable::RecvHis);
        TTableTransaction Transaction(*RecvHisTable);
        for (int Row = 0; Row < HistoryRows; ++Row) {
            RecvHisTable->Append();
            RecvHisTable->FieldByName("RecNo").SetAsInteger(Row);
            RecvHisTable->FieldByName("Tel").SetAsString(OldMobile(Row));
            RecvHisTable->Post();
        }
        Transaction.Commit();
    }
    TTableUse Use(Module, TDataTable::Meibo);
    TTableTransaction Transaction(*MeiboTable);
    for (int Row = 0; Row < DirectoryRows; ++Row) {
        MeiboTable->Append();
        MeiboTable->FieldByName("RecNo").SetAsInteger(Row);
        MeiboTable->FieldByName("Tel1").SetAsString(OldMobile(Row));
        MeiboTable->FieldByName("Tel2").SetAsString(QStringLiteral("0312345678"));
        MeiboTable->Post();
    }
    Transaction.Commit();
}

void BM_KyokubanChange(benchmark::State& State)
{
    ReadRowCounts();
    // Every message box is answered yes, so the change runs without waiting on a question.
    SetCoreMessageBox([](const QString&, const QString&, unsigned) { return IDYES; });
    for (auto _ : State) {
        // A fresh folder is filled and the paths are set with the timer paused, so only the change
        // itself is timed.
        State.PauseTiming();
        QTemporaryDir Dir;
        Fill(Dir.path() + QStringLiteral("/"));
        Utility::DataPath = Dir.path() + QStringLiteral("/");
        ProgramPath = QStringLiteral(VX_BIN_DIR "/");
        State.ResumeTiming();
        if (!Utility::RunKyokubanChange())
            State.SkipWithError("the change did not run");
    }
    // A rate counter: rows of both tables times rounds, divided by the elapsed time, gives rows
    // per second.
    State.counters["rows/s"] = benchmark::Counter(double(HistoryRows + DirectoryRows) * double(State.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KyokubanChange)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
