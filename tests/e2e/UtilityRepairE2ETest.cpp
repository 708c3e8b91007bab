// The real utility on data folders damaged by hand and by kills: a repair saves what a damaged
// directory still holds, a restore over a killed writer's journal gives the backup's rows, and a
// command killed at any moment leaves the next run clean.
#include "main/common/ProgramFiles.h"
#include "main/start/ProgramStart.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "tests/support/OlderVersionFixture.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/SqlRows.h"
#include "tests/support/TableFaults.h"
#include "utility/start/UtilityRunning.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Count rows numbered from 0; Full fills addresses and memos as a directory in use has them, so that
// a few rows take a page and the table's root stands over interior pages.
void MakeTable(const QString& Folder, TDataTable Which, int Count, bool Full = false)
{
    TDMVxRelvo16 Module(Folder, Folder);
    Which == TDataTable::RecvHis ? Module.CreateRecvHisTable() : Module.CreateMeiboTable();
    TTableUse Use(Module, Which);
    TTable& Table = *(Which == TDataTable::RecvHis ? RecvHisTable : MeiboTable);
    TTableTransaction Transaction(Table);
    for (int RecNo = 0; RecNo < Count; ++RecNo) {
        Table.Append();
        Table.FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo);
        Table.FieldByName(QStringLiteral("CorpKanji")).SetAsString(QStringLiteral("会社%1").arg(RecNo));
        if (Full)
            for (const char* Field : {"Adrs2", "Adrs3", "Memo1", "Memo2", "Memo3"})
                Table.FieldByName(QLatin1String(Field)).SetAsString(QString(45, u'住') + QString::number(RecNo));
        Table.Post();
    }
    Transaction.Commit();
}

QByteArray Bytes(const QString& File)
{
    QFile In(File);
    return In.open(QIODevice::ReadOnly) ? In.readAll() : QByteArray("<missing>");
}

// What the engine's check finds in a table of the data folder, and its rows; {"<unopened>"} when it
// does not open.
struct TTableState
{
    QStringList Problems;
    int Rows = -1;
};
TTableState State(const QString& File)
{
    DefaultSession().AddPassword(MasterPassword);
    TTableState Result;
    try {
        TTable Table;
        Table.SetDatabaseName(QFileInfo(File).absolutePath());
        Table.SetTableName(QFileInfo(File).fileName());
        Table.Open();
        Result.Problems = Table.IntegrityCheck();
        Result.Rows = Table.RecordCount();
    } catch (const EDatabaseError& Error) {
        Result.Problems << QStringLiteral("<unopened> ") + Error.Message();
    }
    return Result;
}

// The text of the first box that starts with Prefix, once it was logged.
QString WaitForBoxStarting(const TProgramHarness& Program, const QString& Prefix)
{
    QDeadlineTimer Deadline(TProgramHarness::Patience);
    while (!Deadline.hasExpired()) {
        for (const QJsonObject& Box : Program.Boxes())
            if (Box.value(QStringLiteral("text")).toString().startsWith(Prefix))
                return Box.value(QStringLiteral("text")).toString();
        QThread::msleep(50);
    }
    return {};
}

// A journal whose header was never written: SQLite neither rolls it back nor removes it.
bool DeadJournal(const QString& Path)
{
    if (!Path.endsWith(QStringLiteral("-journal")))
        return false;
    QFile In(Path);
    const QByteArray Magic = In.open(QIODevice::ReadOnly) ? In.read(8) : QByteArray("unread");
    return Magic.count('\0') == Magic.size();
}

// Files of ours a killed command may leave: tables under temporary names, staging folders, dead
// journals.
QStringList Leftovers(const QString& Folder)
{
    QStringList Found;
    QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QString Name = QFileInfo(Path).fileName();
        // A hot journal a killed writer left is SQLite's to roll back at the next open, not a leftover.
        if (Name.contains(QStringLiteral(".tmp-")) || (Name.startsWith(u'.') && QFileInfo(Path).isDir()) ||
            DeadJournal(Path))
            Found << QDir(Folder).relativeFilePath(Path);
    }
    return Found;
}

void StartUtility(TProgramHarness& Program, const QString& Answers)
{
    // Each start reads its scripted answers from the first line: a run of its own gets a file of its own.
    static int Runs = 0;
    Program.Environment().insert(QStringLiteral("VX_DIALOG_ANSWERS"),
                                 Program.TempPath(QStringLiteral("dialogs-%1.jsonl").arg(++Runs)));
    Program.SetProgram(QStringLiteral("VxUtil16"), Utility::UTILITY_INSTANCE_NAME);
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), Answers);
    ASSERT_TRUE(Program.Start());
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
}

void CloseUtility(TProgramHarness& Program)
{
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("btnCancel"));
    QStringList Texts;
    for (const QJsonObject& Box : Program.Boxes())
        Texts << Box.value(QStringLiteral("text")).toString();
    ASSERT_TRUE(Program.Process().waitForFinished(TProgramHarness::Patience)) << Texts.join(u'|').toStdString();
}

TEST(UtilityRepairE2ETest, ARepairSavesWhatADamagedDirectoryStillHoldsAndKeepsTheDamagedFile)
{
    constexpr int Count = 20000;
    // What a case leaves to find: the rows on whole leaf pages, at least and at most (a page the cut
    // went through may still hold whole rows before it), and the rows lost when that can be known.
    struct TExpected
    {
        qint64 Least = Count;
        qint64 Most = Count;
        QString Lost = QStringLiteral("0 件");
        // No row of the directory is in the file: it is named as no table of ours and stays.
        bool Refused = false;
    };
    // Another program's table, rubbish, nothing: what a copy or a disk may leave under the name.
    const auto Replaced = [](const QString& File, const QByteArray& Content) {
        QFile Out(File);
        EXPECT_TRUE(Out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Out.write(Content);
        TExpected Expected;
        Expected.Refused = true;
        return Expected;
    };
    QByteArray Rubbish(100000, '\0');
    for (int I = 0; I < Rubbish.size(); ++I)
        Rubbish[I] = char((I * 7919) >> 3);
    const auto Cut = [](const QString& File, qint64 Size) {
        const qint64 Page = 8192;
        const TExpected Expected{
            TableFaults::RowsWithin(File, QStringLiteral("Meibo"), Size),
            TableFaults::RowsWithin(File, QStringLiteral("Meibo"), (Size + Page - 1) / Page * Page),
            QStringLiteral("不明")};
        EXPECT_TRUE(QFile::resize(File, Size));
        return Expected;
    };
    const auto Overwritten = [](const QString& File, int Page, const QString& Lost = QStringLiteral("0 件")) {
        EXPECT_GT(Page, 0);
        EXPECT_TRUE(TableFaults::OverwritePage(File, Page, '\x5a'));
        return TExpected{Count, Count, Lost};
    };
    struct TCase
    {
        const char* Name;
        std::function<TExpected(const QString& File)> Damage;
    };
    const std::vector<TCase> Cases = {
        {"a leaf page overwritten",
         [](const QString& File) {
             const QList<int> Leaves = TableFaults::Pages(File, QStringLiteral("Meibo"));
             const int Leaf = Leaves.value(Leaves.size() / 2);
             const qint64 Gone = TableFaults::CellsOn(File, Leaf);
             EXPECT_TRUE(TableFaults::OverwritePage(File, Leaf, '\x5a'));
             return TExpected{Count - Gone, Count - Gone, QStringLiteral("%1 件").arg(Gone)};
         }},
        {"the root page overwritten",
         [&](const QString& File) { return Overwritten(File, TableFaults::RootPage(File, QStringLiteral("Meibo"))); }},
        {"an interior page overwritten",
         [&](const QString& File) {
             const int Root = TableFaults::RootPage(File, QStringLiteral("Meibo"));
             QList<int> Interior = TableFaults::Pages(File, QStringLiteral("Meibo"), "internal");
             Interior.removeAll(Root);
             return Overwritten(File, Interior.value(0));
         }},
        {"the first page overwritten",
         [&](const QString& File) { return Overwritten(File, 1, QStringLiteral("不明")); }},
        {"the definition's page overwritten",
         [&](const QString& File) { return Overwritten(File, TableFaults::RootPage(File, QStringLiteral("_meta"))); }},
        {"cut to nine tenths", [&](const QString& File) { return Cut(File, QFileInfo(File).size() * 9 / 10); }},
        {"cut to four fifths", [&](const QString& File) { return Cut(File, QFileInfo(File).size() * 4 / 5 + 77); }},
        {"cut to a half", [&](const QString& File) { return Cut(File, QFileInfo(File).size() / 2 + 1000); }},
        {"an index dropped",
         [](const QString& File) {
             EXPECT_TRUE(TableFaults::EditSchema(File, QStringLiteral("DROP INDEX Meibo_SchTel1")));
             return TExpected{};
         }},
        {"an empty file", [&](const QString& File) { return Replaced(File, QByteArray()); }},
        {"rubbish", [&](const QString& File) { return Replaced(File, Rubbish); }},
        {"another program's table",
         [&](const QString& File) {
             QFile::remove(File);
             sqlite3* Db = nullptr;
             EXPECT_EQ(sqlite3_open(QFile::encodeName(File).constData(), &Db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(Db,
                                    "CREATE TABLE Calls (Id INTEGER PRIMARY KEY, Tel TEXT); "
                                    "INSERT INTO Calls VALUES (1, '03')",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(Db);
             return Replaced(File, Bytes(File));
         }},
    };
    // One directory for every case: each damages a copy of it.
    const QTemporaryDir Made;
    MakeTable(Made.path() + u'/', TDataTable::Meibo, Count, true);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TProgramHarness Program;
        const QString File = Program.DataFolder() + MeiboFileName;
        ASSERT_TRUE(QFile::copy(Made.filePath(MeiboFileName), File));
        const QStringList Indexes = SqlIndexNames(File);
        const TExpected Expected = Case.Damage(File);
        const QByteArray Damaged = Bytes(File);

        StartUtility(Program, QStringLiteral("Yes,OK"));
        Program.AnswerDialog(QStringLiteral("MainForm"), {{QStringLiteral("cbxRepair"), QStringLiteral("登録名簿")}},
                             QStringLiteral("bbtnRepairIndex"));
        const QString Copy = Program.DataFolder() + QStringLiteral("backup.rep/") + MeiboFileName;
        if (Expected.Refused) {
            EXPECT_FALSE(WaitForBoxStarting(Program, QStringLiteral("「Meibo.DB」は Tolvane１６ のテーブルとして"
                                                                    "認識できないため、修復できませんでした  "))
                             .isEmpty());
            CloseUtility(Program);
            EXPECT_EQ(Bytes(File), Damaged);
            EXPECT_EQ(Bytes(Copy), Damaged);
            EXPECT_EQ(Leftovers(Program.DataFolder()), QStringList());
            continue;
        }
        const QString End = WaitForBoxStarting(Program, QStringLiteral("修復が終了しました  "));
        CloseUtility(Program);

        const TTableState After = State(File);
        EXPECT_TRUE(After.Problems.isEmpty()) << After.Problems.join(u'\n').toStdString();
        EXPECT_GE(After.Rows, Expected.Least);
        EXPECT_LE(After.Rows, Expected.Most);
        EXPECT_EQ(End,
                  QStringLiteral("修復が終了しました  \r\n\r\n保存できたレコード：%1 件  \r\n失われたレコード：%2  "
                                 "\r\n\r\n修復前のファイルは「%3」に保存してあります  ")
                      .arg(After.Rows)
                      .arg(Expected.Lost, Copy));
        EXPECT_EQ(SqlIndexNames(File), Indexes);
        EXPECT_EQ(Bytes(Copy), Damaged);
        EXPECT_EQ(Leftovers(Program.DataFolder()), QStringList());
    }
}

TEST(UtilityRepairE2ETest, ARestoreOverAKilledWritersJournalGivesTheBackupsRowsAndCallsAreRecordedAfter)
{
    TProgramHarness Program;
    const QString Backup = Program.TempPath(QStringLiteral("backup/"));
    QDir().mkpath(Backup);
    MakeTable(Backup, TDataTable::RecvHis, 40);
    MakeTable(Program.DataFolder(), TDataTable::RecvHis, 400);
    const QString File = Program.DataFolder() + RecvHisFileName;
    TableFaults::KillWriterMidway(
        File, "UPDATE RecvHis SET SelItem1 = hex(randomblob(30)); DELETE FROM RecvHis WHERE RecNo % 3 = 0");
    ASSERT_TRUE(QFile::exists(File + QStringLiteral("-journal")));

    StartUtility(Program, QStringLiteral("Yes"));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("bbtnRestore"));
    Program.AnswerDialog(QStringLiteral("RestoreData"), {{QStringLiteral("edtSrc"), Backup}},
                         QStringLiteral("btnRestore"));
    Program.AnswerDialog(QStringLiteral("RestoreData"), {}, QStringLiteral("btnclose"));
    CloseUtility(Program);

    const TTableState After = State(File);
    EXPECT_TRUE(After.Problems.isEmpty()) << After.Problems.join(u'\n').toStdString();
    EXPECT_EQ(After.Rows, 40);
    EXPECT_EQ(Leftovers(Program.DataFolder()), QStringList());

    // The main program records the next call into the restored table.
    Program.SetProgram(QStringLiteral("VxRelvo16"), MAIN_INSTANCE_NAME);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
    EXPECT_TRUE(Program.WaitForRows(41));
    ASSERT_TRUE(Program.Terminate());
    EXPECT_TRUE(State(File).Problems.isEmpty());
}

// A version-15 data folder with Rows calls and as many directory entries, each entry a number of
// its own, and full pick lists: a conversion long enough to be killed in any of its steps.
QString WriteVersion15(const QString& Folder, int Rows)
{
    const OlderFixture::TDataFolder Source(15, Folder);
    QList<OlderFixture::TRow> History;
    QList<OlderFixture::TRow> Directory;
    for (int I = 0; I < Rows; ++I) {
        const QString Tel = QStringLiteral("03%1").arg(I, 8, 10, QLatin1Char('0'));
        History.append(
            {{QStringLiteral("SchTel"), Tel}, {QStringLiteral("CorpKanji"), QStringLiteral("会社%1").arg(I)}});
        Directory.append(
            {{QStringLiteral("SchTel1"), Tel}, {QStringLiteral("NameKanji"), QStringLiteral("氏名%1").arg(I)}});
    }
    Source.WriteRecvHis(History);
    Source.WriteMeibo(Directory);
    QStringList Items;
    for (int I = 0; I < 50; ++I)
        Items << QStringLiteral("項目%1").arg(I);
    for (int I = 0; I < 3; ++I)
        Source.WriteSelItems(I, Items);
    Source.WriteRank(Items);
    return Source.Folder();
}

// Killed at a random moment of the command, the utility leaves the table whole (as before or as
// after), and its next start takes away what the command left.
TEST(UtilityRepairE2ETest, ACommandKilledAtAnyMomentLeavesTheNextRunClean)
{
    constexpr int Count = 15000;
    constexpr int Converted = 6000;
    // The source is only read: one for every round.
    const QTemporaryDir Older;
    ASSERT_TRUE(Older.isValid());
    const QString Version15 = WriteVersion15(Older.path(), Converted);
    struct TCommand
    {
        const char* Name;
        QString Answers;
        std::function<void(TProgramHarness&, const QString& Backup)> Start;
        // The directory's rows once the command ran whole.
        int After;
        // The kill comes within this many milliseconds, while the command is likely still at work.
        int Within = 1500;
        // And not before this many: a row aimed at one step of the command.
        int From = 50;
        // The next start is the main program's rather than the utility's.
        bool MainStartsNext = false;
    };
    const auto Repair = [](TProgramHarness& Program, const QString&) {
        Program.AnswerDialog(QStringLiteral("MainForm"), {{QStringLiteral("cbxRepair"), QStringLiteral("登録名簿")}},
                             QStringLiteral("bbtnRepairIndex"));
    };
    const auto Convert = [&Version15](TProgramHarness& Program, const QString&) {
        Program.AnswerDialog(QStringLiteral("MainForm"),
                             {{QStringLiteral("cbxSrc"), QStringLiteral("Tolvane１５")},
                              {QStringLiteral("edtSrcDataPath"), Version15},
                              {QStringLiteral("edtDestDataPath"), Program.DataFolder()}},
                             QStringLiteral("bbtnConvert"));
    };
    const std::vector<TCommand> Commands = {
        {"optimise", QStringLiteral("Yes"),
         [](TProgramHarness& Program, const QString&) {
             Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("bbtnOptimize"));
         },
         Count},
        {"repair", QStringLiteral("Yes"), Repair, Count},
        // The steps that build a table's indexes in place, where a kill before the journal's first
        // sync leaves a journal SQLite never rolls back nor removes (on this machine: repair 390 to
        // 530 ms, conversion 170 to 320 ms).
        {"repair in its index check", QStringLiteral("Yes"), Repair, Count, 530, 380},
        {"convert in its index build", QStringLiteral("Yes"), Convert, Count + Converted, 330, 160},
        {"convert in its index build, the main program next", QStringLiteral("Yes"), Convert, Count + Converted, 330,
         160, true},
        {"restore", QStringLiteral("Yes"),
         [](TProgramHarness& Program, const QString& Backup) {
             Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("bbtnRestore"));
             Program.AnswerDialog(QStringLiteral("RestoreData"), {{QStringLiteral("edtSrc"), Backup}},
                                  QStringLiteral("btnRestore"));
         },
         Count / 2},
        {"convert", QStringLiteral("Yes"), Convert, Count + Converted, 700},
    };
    for (const TCommand& Command : Commands) {
        for (int Round = 0; Round < 3; ++Round) {
            const int Delay = QRandomGenerator::global()->bounded(Command.From, Command.Within);
            SCOPED_TRACE(QStringLiteral("%1 killed after %2 ms")
                             .arg(QString::fromLatin1(Command.Name))
                             .arg(Delay)
                             .toStdString());
            TProgramHarness Program;
            const QString Backup = Program.TempPath(QStringLiteral("backup/"));
            QDir().mkpath(Backup);
            MakeTable(Backup, TDataTable::Meibo, Count / 2);
            MakeTable(Program.DataFolder(), TDataTable::Meibo, Count);
            StartUtility(Program, Command.Answers);
            Command.Start(Program, Backup);
            QThread::msleep(static_cast<unsigned long>(Delay));
            Program.Kill();

            // The next start, a moment later, cleans up before it shows its window.
            QThread::msleep(300);
            if (Command.MainStartsNext) {
                // A conversion hands the older version's adapter over (a modem on COM1 here); the test's
                // line is the simulated one.
                Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Adapter"), QStringLiteral("3"));
                Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Port"), QStringLiteral("USB"));
                Program.SetProgram(QStringLiteral("VxRelvo16"), MAIN_INSTANCE_NAME);
                ASSERT_TRUE(Program.StartAndWaitForLine());
                ASSERT_TRUE(Program.Terminate());
            } else {
                StartUtility(Program, QString());
                CloseUtility(Program);
            }
            const TTableState After = State(Program.DataFolder() + MeiboFileName);
            EXPECT_TRUE(After.Problems.isEmpty()) << After.Problems.join(u'\n').toStdString();
            EXPECT_TRUE(After.Rows == Count || After.Rows == Command.After) << After.Rows;
            // A conversion's history is there whole or not at all.
            if (const QString History = Program.DataFolder() + RecvHisFileName; QFileInfo::exists(History)) {
                const TTableState Calls = State(History);
                EXPECT_TRUE(Calls.Problems.isEmpty()) << Calls.Problems.join(u'\n').toStdString();
                EXPECT_TRUE(Calls.Rows == 0 || Calls.Rows == Converted) << Calls.Rows;
            }
            EXPECT_EQ(Leftovers(Program.DataFolder()), QStringList());
            EXPECT_EQ(Leftovers(Program.SettingsFolder()), QStringList());
            // A restore stages its copies inside the data folder, never beside it.
            EXPECT_EQ(Leftovers(QFileInfo(QDir::cleanPath(Program.DataFolder())).absolutePath())
                          .filter(QStringLiteral(".tables-")),
                      QStringList());
        }
    }
}

} // namespace

// A table another program is writing to is no damaged table: every command that would copy, rebuild
// or replace it says so at once and leaves it alone, and the writer's rollback finds it whole.
TEST(UtilityRepairE2ETest, ACommandOnATableAnotherProgramWritesToIsRefusedAndChangesNothing)
{
    constexpr int Count = 20000;
    const QTemporaryDir Made;
    MakeTable(Made.path() + u'/', TDataTable::Meibo, Count);
    const QString Backup = Made.path() + QStringLiteral("/backup/");
    ASSERT_TRUE(QDir().mkpath(Backup) && QDir().mkpath(Made.path() + QStringLiteral("/older")));
    MakeTable(Backup, TDataTable::Meibo, 10);
    const QString Version15 = WriteVersion15(Made.path() + QStringLiteral("/older"), 10);
    struct TCommand
    {
        const char* Name;
        QString Refusal;
        std::function<void(TProgramHarness&, const QString& Backup)> Start;
    };
    const QString InUse = QStringLiteral("「Meibo.DB」は他のプログラムが使用しているため、%1できませんでした  \r\n"
                                         "そのプログラムを終了してから、もう一度実行してください  ");
    const std::vector<TCommand> Commands = {
        {"repair", InUse.arg(QStringLiteral("修復")),
         [](TProgramHarness& Program, const QString&) {
             Program.AnswerDialog(QStringLiteral("MainForm"),
                                  {{QStringLiteral("cbxRepair"), QStringLiteral("登録名簿")}},
                                  QStringLiteral("bbtnRepairIndex"));
         }},
        {"optimise", InUse.arg(QStringLiteral("最適化")),
         [](TProgramHarness& Program, const QString&) {
             Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("bbtnOptimize"));
         }},
        {"restore", InUse.arg(QStringLiteral("復元")),
         [](TProgramHarness& Program, const QString& Backup) {
             Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("bbtnRestore"));
             Program.AnswerDialog(QStringLiteral("RestoreData"), {{QStringLiteral("edtSrc"), Backup}},
                                  QStringLiteral("btnRestore"));
             Program.AnswerDialog(QStringLiteral("RestoreData"), {}, QStringLiteral("btnCancel"));
         }},
        {"convert", InUse.arg(QStringLiteral("コンバート")),
         [&Version15](TProgramHarness& Program, const QString&) {
             Program.AnswerDialog(QStringLiteral("MainForm"),
                                  {{QStringLiteral("cbxSrc"), QStringLiteral("Tolvane１５")},
                                   {QStringLiteral("edtSrcDataPath"), Version15},
                                   {QStringLiteral("edtDestDataPath"), Program.DataFolder()}},
                                  QStringLiteral("bbtnConvert"));
         }},
    };
    for (const TCommand& Command : Commands) {
        SCOPED_TRACE(Command.Name);
        TProgramHarness Program;
        const QString File = Program.DataFolder() + MeiboFileName;
        ASSERT_TRUE(QFile::copy(Made.filePath(MeiboFileName), File));
        // Another program's write transaction: a cache of two pages puts its insert in the file
        // long before it ends, and the journal beside the table is that program's.
        sqlite3* Db = nullptr;
        sqlite3_open(QFile::encodeName(File).constData(), &Db);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> Writer(Db, sqlite3_close);
        RegisterCp932Collations(Db);
        ASSERT_EQ(sqlite3_exec(Db,
                               "PRAGMA cache_size=2; BEGIN IMMEDIATE; INSERT INTO Meibo (RecNo, CorpKanji) "
                               "SELECT RecNo + 1000000, CorpKanji FROM Meibo",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(QFile::exists(File + QStringLiteral("-journal")));

        StartUtility(Program, QStringLiteral("Yes,OK"));
        Command.Start(Program, Backup);
        EXPECT_EQ(WaitForBoxStarting(Program, QStringLiteral("「Meibo.DB」は他のプログラム")), Command.Refusal);
        CloseUtility(Program);
        EXPECT_TRUE(QFile::exists(File + QStringLiteral("-journal")));
        EXPECT_FALSE(QFile::exists(Program.DataFolder() + QStringLiteral("backup.rep/") + MeiboFileName));

        ASSERT_EQ(sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        const TTableState After = State(File);
        EXPECT_TRUE(After.Problems.isEmpty()) << After.Problems.join(u'\n').toStdString();
        EXPECT_EQ(After.Rows, Count);
        EXPECT_EQ(Leftovers(Program.DataFolder()), QStringList());
    }
}
