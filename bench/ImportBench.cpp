// The text import at 100,000 rows: the table work of each row (the directory's look-ups of both
// numbers, the append, a savepoint per row, one transaction) through the table engine against the
// same statements straight through SQLite, and the whole run of a CSV with the hyphenation library.
#include "directory/Dashrule.h"
#include "main/tables/DBInfo.h"
#include "main/tables/HisInfo.h"
#include "platform/db/Collation.h"
#include "platform/db/Table.h"
#include "platform/text/Cp932.h"
#include "tests/support/DataModuleFolder.h"
#include "transfer/import/ImportRun.h"
#include "transfer/import/ImportStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Rows = 100000;

// Builds a ten-digit number from "0", a second digit (3 when Which is 0, otherwise 6) and 10000000
// + Row padded to eight digits; Row 5 with Which 0 gives "0310000005" and with Which 1 gives
// "0610000005". Every Row below 90,000,000 gives a distinct pair, and the two columns never share
// a value because their second digits differ.
QString Number(int Row, int Which)
{
    return QStringLiteral("0%1%2").arg(Which == 0 ? 3 : 6).arg(10000000 + Row, 8, 10, QLatin1Char('0'));
}

// Item values of one line: directory numbers and a name, or a call's date, time and number.
QStringList Line(TImportDest Dest, int Row)
{
    // The list is sized to the item count so every item index can be assigned directly; items not
    // set here stay empty strings.
    if (Dest == TImportDest::Meibo) {
        QStringList Values(MeiboItem::Last + 1);
        Values[MeiboItem::Tel1] = Number(Row, 0);
        Values[MeiboItem::Tel2] = Number(Row, 1);
        Values[MeiboItem::NameKanji] = QStringLiteral("山田　太郎%1").arg(Row % 977);
        Values[MeiboItem::AddDate] = QStringLiteral("20200101");
        Values[MeiboItem::AddTime] = QStringLiteral("080000");
        return Values;
    }
    QStringList Values(HisItem::Last + 1);
    Values[HisItem::RecvDate] = QStringLiteral("20200101");
    // Hour digits come from (Row % 86400) / 3600 and the last two digits from Row % 60, with the
    // middle two always 00; Row 3661 gives 1 * 10000 + 1 = 10001, padded to "010001".
    Values[HisItem::RecvTime] =
        QStringLiteral("%1").arg(Row % 86400 / 3600 * 10000 + Row % 60, 6, 10, QLatin1Char('0'));
    // Row % 5000 gives only 5,000 distinct numbers, so over 100,000 rows each number appears 20
    // times in the history.
    Values[HisItem::Tel] = Number(Row % 5000, 0);
    Values[HisItem::CorpKanji] = QStringLiteral("株式会社　見本%1").arg(Row % 977);
    return Values;
}

using TDataFolder = TDataModuleFolder;

// The table work of each line as the store does it, the values already converted: the directory's
// look-ups of both numbers in SchTel1, then SchTel2, the append and post, a savepoint a line, one
// transaction. The conversion of the values is timed with the whole run below.
void TableWork(benchmark::State& State, TImportDest Dest)
{
    const bool Directory = Dest == TImportDest::Meibo;
    for (auto _ : State) {
        // A new data folder and the converted lines are made each round with the timer paused, so
        // every round starts from an empty table and only the table calls are measured.
        State.PauseTiming();
        TDataFolder Data;
        std::vector<QStringList> Lines;
        for (int Row = 0; Row < Rows; ++Row)
            Lines.push_back(Line(Dest, Row));
        const TDataTable Which = Directory ? TDataTable::Meibo : TDataTable::RecvHis;
        TTableUse Use(*DMVxRelvo16, Which);
        TTable& Table = Directory ? *MeiboTable : *RecvHisTable;
        // RecNo and AxsDateTime are looked up once per round; the other fields are found by name
        // inside the timed loop for every line.
        TField& RecNo = Table.FieldByName(QStringLiteral("RecNo"));
        TField& Axs = Table.FieldByName(QStringLiteral("AxsDateTime"));
        State.ResumeTiming();
        // All lines go into one transaction, and each line runs between its own savepoint and its
        // release.
        Table.StartTransaction();
        // RecNo counts from 0 each round because every round writes into a fresh folder.
        int Next = 0;
        for (const QStringList& Values : Lines) {
            Table.Savepoint(QStringLiteral("ImportLine"));
            if (Directory) {
                // Four look-ups per line, each number in both search indexes; since every
                // generated number is distinct, any hit means the table was not empty or the
                // numbers collided, and the run is marked skipped.
                for (const int Item : {MeiboItem::Tel1, MeiboItem::Tel2})
                    for (const char* Index : {"SchTel1", "SchTel2"})
                        if (Table.LookupKey(QLatin1String(Index), {Values[Item]}, QStringLiteral("RecNo")).isValid())
                            State.SkipWithError("a number was there already");
                Table.Append();
                RecNo.SetAsInteger(Next++);
                Axs.SetAsFloat(45000.5);
                Table.FieldByName(QStringLiteral("SchTel1")).SetAsString(Values[MeiboItem::Tel1]);
                Table.FieldByName(QStringLiteral("SchTel2")).SetAsString(Values[MeiboItem::Tel2]);
                Table.FieldByName(QStringLiteral("Tel1")).SetAsString(Values[MeiboItem::Tel1]);
                Table.FieldByName(QStringLiteral("Tel2")).SetAsString(Values[MeiboItem::Tel2]);
                Table.FieldByName(QStringLiteral("NameKanji")).SetAsString(Values[MeiboItem::NameKanji]);
                Table.FieldByName(QStringLiteral("PrivCorp")).SetAsString(QStringLiteral("0"));
                Table.FieldByName(QStringLiteral("AddDateTime")).SetAsFloat(43831.3);
                Table.FieldByName(QStringLiteral("UpdDateTime")).SetAsFloat(45000.5);
            } else {
                Table.Append();
                RecNo.SetAsInteger(Next++);
                Axs.SetAsFloat(45000.5);
                Table.FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(43831.3);
                Table.FieldByName(QStringLiteral("RecvWeek")).SetAsInteger(4);
                Table.FieldByName(QStringLiteral("SchTel")).SetAsString(Values[HisItem::Tel]);
                Table.FieldByName(QStringLiteral("Tel")).SetAsString(Values[HisItem::Tel]);
                Table.FieldByName(QStringLiteral("CorpKanji")).SetAsString(Values[HisItem::CorpKanji]);
                Table.FieldByName(QStringLiteral("Division")).SetAsString(QStringLiteral("0"));
            }
            // The post comes before the release, so the savepoint covers the appended row.
            Table.Post();
            Table.ReleaseSavepoint(QStringLiteral("ImportLine"));
        }
        Table.Commit();
    }
    // Items per second are reported as rows written: two rounds at 100,000 lines count as 200,000
    // items.
    State.SetItemsProcessed(State.iterations() * Rows);
}
void BM_TableWorkMeibo(benchmark::State& State)
{
    TableWork(State, TImportDest::Meibo);
}
void BM_TableWorkRecvHis(benchmark::State& State)
{
    TableWork(State, TImportDest::RecvHis);
}
BENCHMARK(BM_TableWorkMeibo)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TableWorkRecvHis)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same statements straight through SQLite, prepared once, into a file the engine made.
void PlainSqlite(benchmark::State& State, TImportDest Dest)
{
    const bool Directory = Dest == TImportDest::Meibo;
    for (auto _ : State) {
        State.PauseTiming();
        QTemporaryDir Folder;
        const QString FileName = Directory ? MeiboFileName : RecvHisFileName;
        {
            // The engine creates the file and its schema; the inner scope destroys this table
            // object before SQLite opens the same file directly.
            TTable Table;
            Table.SetDatabaseName(Folder.path());
            Table.SetTableName(FileName);
            Table.CreateTable(Directory ? MeiboTableDef() : RecvHisTableDef());
        }
        sqlite3* Db = nullptr;
        sqlite3_open(Folder.filePath(FileName).toUtf8().constData(), &Db);
        // The collations are registered on this connection before any statement is prepared or
        // run.
        RegisterCp932Collations(Db);
        // A negative cache_size is in KiB, so -32768 asks for 32 MiB of page cache;
        // synchronous=FULL and the rollback journal make each commit wait for the disk.
        sqlite3_exec(Db,
                     "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-32768; "
                     "PRAGMA temp_store=MEMORY",
                     nullptr, nullptr, nullptr);
        // When a statement fails to prepare, the benchmark is marked skipped and a null statement
        // is returned.
        auto Prepare = [&](const char* Sql) {
            sqlite3_stmt* Statement = nullptr;
            if (sqlite3_prepare_v2(Db, Sql, -1, &Statement, nullptr) != SQLITE_OK)
                State.SkipWithError(sqlite3_errmsg(Db));
            return Statement;
        };
        // History rows have no look-ups, so both statements stay null; sqlite3_finalize accepts a
        // null statement as a no-op.
        sqlite3_stmt* Find1 = Directory ? Prepare("SELECT RecNo FROM Meibo WHERE SchTel1 = ? LIMIT 1") : nullptr;
        sqlite3_stmt* Find2 = Directory ? Prepare("SELECT RecNo FROM Meibo WHERE SchTel2 = ? LIMIT 1") : nullptr;
        // The engine's own insert: every field of the row, the ones the line leaves blank included.
        const TTableDef Def = Directory ? MeiboTableDef() : RecvHisTableDef();
        // One placeholder per field in definition order, so the VALUES list depends on the
        // definition's field order matching the table's columns; with 8 fields this is seven "?,"
        // and a closing "?".
        const QByteArray InsertSql = "INSERT INTO " + QByteArray(Directory ? "Meibo" : "RecvHis") + " VALUES (" +
                                     QByteArray("?,").repeated(Def.Fields.size() - 1) + "?)";
        sqlite3_stmt* Insert = Prepare(InsertSql.constData());
        sqlite3_stmt* Save = Prepare("SAVEPOINT ImportLine");
        sqlite3_stmt* Release = Prepare("RELEASE ImportLine");
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because Utf8 is destroyed
        // when the lambda returns.
        auto Text = [](sqlite3_stmt* Statement, int Position, const QString& Value) {
            const QByteArray Utf8 = Value.toUtf8();
            sqlite3_bind_text(Statement, Position, Utf8.constData(), static_cast<int>(Utf8.size()), SQLITE_TRANSIENT);
        };
        // Steps until no row remains and discards the results, then resets the statement so it can
        // be bound and run again on the next line.
        auto Run = [](sqlite3_stmt* Statement) {
            while (sqlite3_step(Statement) == SQLITE_ROW) {
            }
            sqlite3_reset(Statement);
        };
        std::vector<QStringList> Lines;
        for (int Row = 0; Row < Rows; ++Row)
            Lines.push_back(Line(Dest, Row));
        // The values of every field as the engine binds them, blanks included, made beforehand: the
        // floor binds and steps only.
        std::vector<std::vector<QVariant>> Bound;
        // Each row's values are built outside the timed part, so the timed loop only binds and
        // steps.
        for (int Row = 0; Row < Rows; ++Row) {
            const QStringList& Values = Lines[static_cast<size_t>(Row)];
            QHash<QString, QVariant> Given;
            if (Directory)
                Given = {{"RecNo", Row},
                         {"AxsDateTime", 45000.5},
                         {"SchTel1", Values[MeiboItem::Tel1]},
                         {"SchTel2", Values[MeiboItem::Tel2]},
                         {"Tel1", Values[MeiboItem::Tel1]},
                         {"Tel2", Values[MeiboItem::Tel2]},
                         {"NameKanji", Values[MeiboItem::NameKanji]},
                         {"PrivCorp", QStringLiteral("0")},
                         {"AddDateTime", 43831.3},
                         {"UpdDateTime", 45000.5}};
            else
                Given = {{"RecNo", Row},
                         {"AxsDateTime", 45000.5},
                         {"RecvDateTime", 43831.3},
                         {"RecvWeek", 4},
                         {"SchTel", Values[HisItem::Tel]},
                         {"Tel", Values[HisItem::Tel]},
                         {"CorpKanji", Values[HisItem::CorpKanji]},
                         {"Division", QStringLiteral("0")}};
            std::vector<QVariant> Fields;
            for (const TFieldDef& Each : Def.Fields) {
                // A field the line leaves out gets a blank of its type: an empty string for text,
                // 0.0 for a date-time, 0 otherwise.
                const bool IsText = Each.Type == TFieldType::String || Each.Type == TFieldType::Memo;
                Fields.push_back(Given.value(Each.Name, IsText                              ? QVariant(QString())
                                                        : Each.Type == TFieldType::DateTime ? QVariant(0.0)
                                                                                            : QVariant(0)));
                // Text fields are turned into strings here so that they take the text binding
                // below, whatever variant type the given value had.
                if (IsText)
                    Fields.back() = Fields.back().toString();
            }
            Bound.push_back(std::move(Fields));
        }
        State.ResumeTiming();
        // IMMEDIATE takes the write lock when the transaction begins instead of at the first
        // insert.
        sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        int RecNo = 0;
        for (const QStringList& Values : Lines) {
            Run(Save);
            if (Directory)
                for (const int Item : {MeiboItem::Tel1, MeiboItem::Tel2})
                    for (sqlite3_stmt* Find : {Find1, Find2}) {
                        Text(Find, 1, Values[Item]);
                        Run(Find);
                    }
            // Lines and Bound were built in the same order, so the running counter picks the
            // values of the current line.
            const std::vector<QVariant>& Row = Bound[static_cast<size_t>(RecNo++)];
            for (int Field = 0; Field < Def.Fields.size(); ++Field) {
                const QVariant& Value = Row[static_cast<size_t>(Field)];
                // The variant's type chooses the binding: strings as UTF-8 text, doubles as reals,
                // and every other type, including the int RecNo and RecvWeek, as a 64-bit integer.
                if (Value.typeId() == QMetaType::QString)
                    Text(Insert, Field + 1, Value.toString());
                else if (Value.typeId() == QMetaType::Double)
                    sqlite3_bind_double(Insert, Field + 1, Value.toDouble());
                else
                    sqlite3_bind_int64(Insert, Field + 1, Value.toLongLong());
            }
            // A failed insert marks the benchmark skipped; the reset still runs so the statement
            // can be reused.
            if (sqlite3_step(Insert) != SQLITE_DONE)
                State.SkipWithError("insert failed");
            sqlite3_reset(Insert);
            Run(Release);
        }
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
        // Finalizing and closing are left out of the timing, matching the table engine round,
        // which does not time tearing down its folder.
        State.PauseTiming();
        for (sqlite3_stmt* Statement : {Find1, Find2, Insert, Save, Release})
            sqlite3_finalize(Statement);
        sqlite3_close(Db);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}
void BM_PlainSqliteMeibo(benchmark::State& State)
{
    PlainSqlite(State, TImportDest::Meibo);
}
void BM_PlainSqliteRecvHis(benchmark::State& State)
{
    PlainSqlite(State, TImportDest::RecvHis);
}
BENCHMARK(BM_PlainSqliteMeibo)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainSqliteRecvHis)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole run of a directory CSV, hyphenation through Dashrule.so included; the counter
// "hyphenation" is the time the same numbers take in FormatTelHyphen alone.
void BM_RunImportMeibo(benchmark::State& State)
{
    const QString Bin = QStringLiteral(VX_BIN_DIR "/");
    // A non-zero return from the loader means the library or its dictionary folder is missing, and
    // the benchmark stops before any round.
    if (LoadHyphenLibrary(Bin, Bin + QStringLiteral("Dic/")) != 0) {
        State.SkipWithError("Dashrule.so is not built");
        return;
    }
    double Hyphenation = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TDataFolder Data;
        QByteArray Csv;
        for (int Row = 0; Row < Rows; ++Row)
            Csv += (Number(Row, 0) + u',' + Number(Row, 1) + QStringLiteral(",山田　太郎\r\n")).toUtf8();
        const QString Input = Data.Dir.filePath(QStringLiteral("in.csv"));
        QFile File(Input);
        File.open(QIODevice::WriteOnly);
        File.write(Cp932Encode(QString::fromUtf8(Csv)));
        File.close();
        TImportRun Run(*DMVxRelvo16);
        Run.FileName = Input;
        Run.DataPath = Data.Dir.path() + QLatin1Char('/');
        // SourceCount matches the three columns of each CSV line.
        Run.SourceCount = 3;
        Run.Options.Dest = TImportDest::Meibo;
        Run.Options.NotAutoSupplement = true;
        // Each item maps to exactly one source column: column 0 to Tel1, column 1 to Tel2, column
        // 2 to NameKanji; all other items get no source.
        Run.Mapping = TImportMapping(MeiboItem::Last + 1);
        Run.Mapping[MeiboItem::Tel1] = {FieldPiece(0, {})};
        Run.Mapping[MeiboItem::Tel2] = {FieldPiece(1, {})};
        Run.Mapping[MeiboItem::NameKanji] = {FieldPiece(2, {})};
        State.ResumeTiming();
        // Every line holds distinct numbers, so every row is expected to be stored; a lower count
        // marks the run skipped.
        if (Run.RunImport().StoredCount != Rows)
            State.SkipWithError("rows were refused");
        State.PauseTiming();
        // With the timer paused, both numbers of every row go through FormatTelHyphen alone,
        // 200,000 calls, and the elapsed nanoseconds are added up in milliseconds.
        QElapsedTimer Timer;
        Timer.start();
        for (int Row = 0; Row < Rows; ++Row)
            for (int Which = 0; Which < 2; ++Which)
                benchmark::DoNotOptimize(FormatTelHyphen(Number(Row, Which)));
        Hyphenation += Timer.nsecsElapsed() / 1e6;
        State.ResumeTiming();
    }
    FreeHyphenLibrary();
    // The total is divided by the number of rounds, so the counter gives milliseconds per round.
    State.counters["hyphenation_ms"] = Hyphenation / static_cast<double>(State.iterations());
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_RunImportMeibo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
