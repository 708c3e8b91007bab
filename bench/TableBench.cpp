// Figures of the table engine on tables of the size an office accumulates over years.
#include "bench/DirectoryRows.h"
#include "main/common/ProgramFiles.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Collation.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The directory gets a million rows and the history a hundred thousand, each filled once per run;
// PageRows is the length of one list page read by the paging benchmarks.
constexpr int MeiboRows = 1000000;
constexpr int RecvHisRows = 100000;
constexpr int PageRows = 200;

// Times are given as day numbers: converting a local QDateTime costs a time-zone look-up of the C
// library per call, which would drown what is measured here.
void AppendHistoryRow(TTable& Table, int RecNo, double BaseDays)
{
    Table.Append();
    Table.FieldByName("RecNo").SetAsInteger(RecNo);
    // RecNo * 37 is whole seconds, turned into days: each call is 37 s after the one before, e.g.
    // RecNo 100 gives 3,700 s, about 0.0428 days.
    Table.FieldByName("AxsDateTime").SetAsFloat(BaseDays + RecNo * 37 / 86400.0);
    // Several calls share one minute, so the page walks across ties.
    Table.FieldByName("RecvDateTime").SetAsFloat(BaseDays + (RecNo / 3) / 1440.0);
    // Days of the week cycle 1 to 7.
    Table.FieldByName("RecvWeek").SetAsInteger(RecNo % 7 + 1);
    // The value handed to Digits takes only 5,000 values, so each number repeats 20 times across
    // 100,000 rows; RecNo 5001 gives 7919, the same as RecNo 1.
    Table.FieldByName("SchTel").SetAsString(Digits(static_cast<quint64>(RecNo % 5000) * 7919, 10));
    Table.FieldByName("Tel").SetAsString(QStringLiteral("03-1234-5678"));
    // Companies cycle through 977 values, in both the kana and the kanji column.
    Table.FieldByName("CorpKana").SetAsString(QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ %1").arg(RecNo % 977));
    Table.FieldByName("CorpKanji").SetAsString(QStringLiteral("株式会社　見本%1").arg(RecNo % 977));
    Table.FieldByName("NameKana").SetAsString(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
    Table.FieldByName("NameKanji").SetAsString(QStringLiteral("山田　太郎"));
    Table.FieldByName("Division").SetAsString(QStringLiteral("1"));
    Table.FieldByName("SelItem1").SetAsString(QStringLiteral("問い合わせ"));
    Table.Post();
}

// The data folder with both tables filled once for the whole run.
struct TFixture
{
    // Folder is declared before Module, and members are built in declaration order, so the folder
    // exists by the time Module takes its path.
    QTemporaryDir Folder;
    TDMVxRelvo16 Module{Folder.path(), Folder.path()};

    // Creates both tables in the temporary folder and opens them. A failed open throws, so no
    // benchmark runs on a missing table.
    TFixture()
    {
        Module.CreateRecvHisTable();
        Module.CreateMeiboTable();
        if (!Module.OpenRecvHis() || !Module.OpenMeibo())
            throw EDatabaseError(QStringLiteral("cannot open the benchmark tables"));
    }

    void FillRecvHis()
    {
        // Every history benchmark calls this, so an already-filled table returns at once instead
        // of doubling its rows.
        if (RecvHisTable->RecordCount() > 0)
            return;
        const double Base = DateTimeToDays(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        // All 100,000 appends share one transaction, committed once at the end.
        TTableTransaction Transaction(*RecvHisTable);
        for (int RecNo = 0; RecNo < RecvHisRows; ++RecNo)
            AppendHistoryRow(*RecvHisTable, RecNo, Base);
        Transaction.Commit();
    }

    void FillMeibo()
    {
        if (MeiboTable->RecordCount() > 0)
            return;
        // The million directory rows likewise go in under a single transaction.
        TTableTransaction Transaction(*MeiboTable);
        for (int RecNo = 0; RecNo < MeiboRows; ++RecNo) {
            AppendDirectoryRow(*MeiboTable, RecNo, RecNo, MeiboRows);
        }
        Transaction.Commit();
    }
};

// The function-local static is built on first use and kept until exit. All benchmarks therefore
// share one folder, and the tables are made only if some benchmark asks for them.
TFixture& Fixture()
{
    static TFixture Instance;
    return Instance;
}

void FilledRecvHis()
{
    Fixture().FillRecvHis();
}

void FilledMeibo()
{
    Fixture().FillMeibo();
}

void BM_MeiboFindKeySchTel1(benchmark::State& State)
{
    FilledMeibo();
    // The index is chosen before FindKey. The generator is seeded with 7, so every run draws the
    // same keys.
    MeiboTable->SetIndexName("SchTel1");
    QRandomGenerator Random(7);
    int Found = 0;
    for (auto _ : State) {
        const QString Key = MeiboTel(static_cast<int>(Random.bounded(MeiboRows)));
        Found += MeiboTable->FindKey({Key}) ? 1 : 0;
    }
    // Every key comes from a row that was filled, so a single miss makes the whole run an error
    // instead of a figure.
    if (Found != State.iterations())
        State.SkipWithError("a key was not found");
}
BENCHMARK(BM_MeiboFindKeySchTel1)->Unit(benchmark::kMicrosecond);

// One page of the call-history list: the newest 200 calls, every column read.
void BM_RecvHisNewestPage(benchmark::State& State)
{
    FilledRecvHis();
    // Last then Prior walk back from the newest call; with 100,000 rows the page always reaches
    // 200 before Bof.
    RecvHisTable->SetIndexName("RecvDateTime");
    for (auto _ : State) {
        int Rows = 0;
        qsizetype Chars = 0;
        for (RecvHisTable->Last(); !RecvHisTable->Bof() && Rows < PageRows; RecvHisTable->Prior(), ++Rows)
            for (int I = 0; I < RecvHisTable->FieldCount(); ++I)
                Chars += RecvHisTable->Fields(I).AsString().size();
        benchmark::DoNotOptimize(Chars);
    }
}
BENCHMARK(BM_RecvHisNewestPage)->Unit(benchmark::kMillisecond);

// A page from the middle of the directory in reading order, where hundreds of records share one reading.
void BM_MeiboMiddlePageByNameKana(benchmark::State& State)
{
    FilledMeibo();
    MeiboTable->SetIndexName("NameKana");
    for (auto _ : State) {
        // FindKey lands on the first matching reading. MoveBy then steps 1,600 records on, so the
        // page of 200 is read from inside the run of equal keys.
        if (!MeiboTable->FindKey({QStringLiteral("ｽｽﾞｷ 150")}))
            State.SkipWithError("no such reading");
        MeiboTable->MoveBy(1600); // into the middle of the run of equal readings
        int Rows = 0;
        for (; !MeiboTable->Eof() && Rows < PageRows; MeiboTable->Next())
            ++Rows;
        benchmark::DoNotOptimize(Rows);
    }
}
BENCHMARK(BM_MeiboMiddlePageByNameKana)->Unit(benchmark::kMillisecond);

// Timed on its own, one RecordCount per iteration, on the filled history table.
void BM_RecvHisRecordCount(benchmark::State& State)
{
    FilledRecvHis();
    for (auto _ : State)
        benchmark::DoNotOptimize(RecvHisTable->RecordCount());
}
BENCHMARK(BM_RecvHisRecordCount)->Unit(benchmark::kMillisecond);

// An import: 100,000 history rows in one transaction into an empty table.
void BM_BulkAppend(benchmark::State& State)
{
    for (auto _ : State) {
        // Making the folder and the empty table is left out of the time; only the transaction and
        // its appends are measured.
        State.PauseTiming();
        QTemporaryDir Folder;
        TTable Table;
        Table.SetDatabaseName(Folder.path());
        Table.SetTableName(RecvHisFileName);
        Table.CreateTable(RecvHisTableDef());
        Table.Open();
        const double Base = DateTimeToDays(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        State.ResumeTiming();
        TTableTransaction Transaction(Table);
        for (int RecNo = 0; RecNo < RecvHisRows; ++RecNo)
            AppendHistoryRow(Table, RecNo, Base);
        Transaction.Commit();
    }
    State.SetItemsProcessed(State.iterations() * RecvHisRows);
}
BENCHMARK(BM_BulkAppend)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same rows straight through SQLite into a file the engine made: the floor under the figure
// above, so that the engine's own share can be read off on a machine of any speed.
void BM_BulkAppendPlainSqlite(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        QTemporaryDir Folder;
        {
            TTable Table;
            Table.SetDatabaseName(Folder.path());
            Table.SetTableName(RecvHisFileName);
            Table.CreateTable(RecvHisTableDef());
        }
        // The engine creates the file and its schema in the block above; this connection only
        // inserts into it.
        sqlite3* Db = nullptr;
        sqlite3_open(Folder.filePath(RecvHisFileName).toUtf8().constData(), &Db);
        // The program's collations are registered on the connection before the first statement
        // that could use them.
        RegisterCp932Collations(Db);
        // The settings are fixed here rather than left to defaults. A negative cache_size counts
        // KiB, so -32768 is 32 MiB of page cache.
        sqlite3_exec(Db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-32768", nullptr,
                     nullptr, nullptr);
        const double Base = DateTimeToDays(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        State.ResumeTiming();
        sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* Insert = nullptr;
        // One placeholder per column, bound by position; the values mirror AppendHistoryRow's
        // fields in the same order.
        sqlite3_prepare_v2(Db, "INSERT INTO RecvHis VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &Insert, nullptr);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because Utf8 is destroyed
        // when the lambda returns.
        auto Text = [&](int Position, const QString& Value) {
            const QByteArray Utf8 = Value.toUtf8();
            sqlite3_bind_text(Insert, Position, Utf8.constData(), static_cast<int>(Utf8.size()), SQLITE_TRANSIENT);
        };
        for (int RecNo = 0; RecNo < RecvHisRows; ++RecNo) {
            sqlite3_bind_int(Insert, 1, RecNo);
            sqlite3_bind_double(Insert, 2, Base + RecNo * 37 / 86400.0);
            sqlite3_bind_double(Insert, 3, Base + (RecNo / 3) / 1440.0);
            sqlite3_bind_int(Insert, 4, RecNo % 7 + 1);
            Text(5, Digits(static_cast<quint64>(RecNo % 5000) * 7919, 10));
            Text(6, QStringLiteral("03-1234-5678"));
            Text(7, QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ %1").arg(RecNo % 977));
            Text(8, QStringLiteral("株式会社　見本%1").arg(RecNo % 977));
            Text(9, QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
            Text(10, QStringLiteral("山田　太郎"));
            Text(11, QStringLiteral("1"));
            // Positions 12, 14 and 15 have no counterpart in AppendHistoryRow; here they get empty
            // text.
            Text(12, QString());
            Text(13, QStringLiteral("問い合わせ"));
            Text(14, QString());
            Text(15, QString());
            // A failed step marks the run as an error, but the loop still goes on and resets the
            // statement.
            if (sqlite3_step(Insert) != SQLITE_DONE)
                State.SkipWithError("insert failed");
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
        // Closing the connection is left out of the time; the commit stays inside it.
        State.PauseTiming();
        sqlite3_close(Db);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * RecvHisRows);
}
BENCHMARK(BM_BulkAppendPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
