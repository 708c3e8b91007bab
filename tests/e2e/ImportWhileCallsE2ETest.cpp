// A long text import or list print in the running program: calls that ring meanwhile are taken at
// once with their ring times, and a log-out in the middle of an import ends the program at once, the
// table whole.
#include "platform/text/Cp932.h"
#include "tests/support/CupsFixture.h"
#include "tests/support/HistoryIntegrity.h"
#include "tests/support/ManyCalls.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TransferWindows.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace {

constexpr double MSecsPerDay = 86400000.0;

double DaysOf(qint64 MSecs)
{
    const QDateTime At = QDateTime::fromMSecsSinceEpoch(MSecs);
    return double(QDate(1899, 12, 30).daysTo(At.date())) + double(At.time().msecsSinceStartOfDay()) / MSecsPerDay;
}

// A directory file of Count entries, each with its own number and company.
void WriteEntries(const QString& Name, int Count)
{
    QByteArray Text = Cp932Encode(QStringLiteral("電話番号１,会社名\r\n"));
    for (int I = 0; I < Count; ++I)
        Text += Cp932Encode(QStringLiteral("06%1,会社%2\r\n").arg(20000000 + I).arg(I));
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text);
}

// The shell has no busy timeout: while a batch commits it is turned away, and asks again.
QStringList RowsWhenFree(TProgramHarness& Program, const QString& Sql,
                         const QString& TableFile = QStringLiteral("RecvHis.DB"))
{
    QElapsedTimer Waited;
    Waited.start();
    QStringList Rows = Program.Rows(Sql, TableFile);
    while (Rows == QStringList{QStringLiteral("sqlite3 failed")} && Waited.elapsed() < TProgramHarness::Patience) {
        QThread::msleep(10);
        Rows = Program.Rows(Sql, TableFile);
    }
    return Rows;
}

// The secondary indexes the table file holds.
int CountIndexes(TProgramHarness& Program)
{
    const QStringList Rows = RowsWhenFree(
        Program, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    return Rows.size() == 1 ? Rows[0].toInt() : -1;
}

int CountRows(TProgramHarness& Program, const QString& Table = QStringLiteral("RecvHis"))
{
    // The shell would make a table file not there yet, an empty one the program could not open.
    if (!QFile::exists(Program.DataFolder() + Table + QStringLiteral(".DB")))
        return 0;
    // The shell knows none of the program's orders: no index of one of them is to count the rows.
    const QStringList Rows = RowsWhenFree(Program, QStringLiteral("SELECT COUNT(*) FROM %1 NOT INDEXED").arg(Table),
                                          Table + QStringLiteral(".DB"));
    return Rows.size() == 1 ? Rows[0].toInt() : -1;
}

// What was written before (by the tests before, or by a test's own files and tables) goes to the
// disk first: while the system writes back its cache every flush waits, a call's line too, and the
// waits measured are to be the program's own. Once as a test starts, for what the tests before
// left, and again before its first call, for the little the test wrote itself.
void SettleDisk()
{
    ::sync();
}

struct TCall
{
    QString Number;
    qint64 Before = 0;
    qint64 After = 0;
};

// The longest waits of the calls rung, in ms: until the line answered (the program has the call on
// disk), and until the call's row is in the table too, which the program writes as it pops the call
// up, at the window thread's next turn.
struct TWaits
{
    qint64 Answer = 0;
    qint64 Written = 0;
};

// The program as it is run answers a call and writes its row within 200 ms. A build with the
// sanitizers runs several times slower, its long runs' steps between two turns of the window's
// thread and the flushes beside them too: it is held to three times that.
constexpr qint64 Within = TProgramHarness::Sanitized ? 600 : 200;

// A call every 100 ms until Done; with Written each waits for its row as well.
QList<TCall> RingUntil(TProgramHarness& Program, const std::function<bool()>& Done, TWaits& Longest,
                       bool Written = false)
{
    QList<TCall> Calls;
    Longest = {};
    SettleDisk();
    QElapsedTimer Running;
    Running.start();
    while (!Done() && Running.elapsed() < TProgramHarness::Patience) {
        TCall Call{QStringLiteral("04598%1").arg(Calls.size(), 5, 10, QLatin1Char('0')),
                   QDateTime::currentMSecsSinceEpoch()};
        QElapsedTimer Waited;
        Waited.start();
        EXPECT_EQ(Program.RingOnLine(Call.Number), "OK");
        Longest.Answer = std::max(Longest.Answer, Waited.elapsed());
        const QString Row =
            QStringLiteral("SELECT COUNT(*) FROM RecvHis WHERE hex(SchTel) = hex('%1')").arg(Call.Number);
        while (Written && RowsWhenFree(Program, Row) != QStringList{QStringLiteral("1")} &&
               Waited.elapsed() < TProgramHarness::Patience)
            QThread::msleep(5);
        if (Written)
            Longest.Written = std::max(Longest.Written, Waited.elapsed());
        Call.After = QDateTime::currentMSecsSinceEpoch();
        Calls.append(Call);
        QThread::msleep(100);
    }
    return Calls;
}

bool HasBox(TProgramHarness& Program, const QString& Text)
{
    for (const QJsonObject& Box : Program.Boxes())
        if (Box.value(QStringLiteral("text")).toString() == Text)
            return true;
    return false;
}

// Starts the import of Csv into the table of the window's choice Dest (none: the history) and waits
// until its first batches are in Table.
void StartImport(TProgramHarness& Program, const QString& Dest = {}, const QString& Table = QStringLiteral("RecvHis"))
{
    RunImportWindow(Program, Dest);
    if (::testing::Test::HasFatalFailure())
        return;
    QElapsedTimer Waited;
    Waited.start();
    while (CountRows(Program, Table) <= 0 && Waited.elapsed() < TProgramHarness::Patience)
        QThread::msleep(20);
    ASSERT_GT(CountRows(Program, Table), 0);
}

// An import the calls ring beside: into which table, its lines, and the fields of its numbers.
struct TImportCase
{
    const char* Name;
    QString Dest; // the window's choice; none: the history
    QString Table, Tel, SchTel;
    int Lines;
    void (*Write)(const QString&, int);
};

void PrintTo(const TImportCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class ImportBesideCallsE2ETest : public ::testing::TestWithParam<TImportCase>
{
};

// The history's file long enough to be still running a moment in, on a fast machine too, and short
// of the record numbers' limit with the calls; the directory's as long as a directory is.
const TImportCase ImportCases[] = {
    {"History",
     {},
     QStringLiteral("RecvHis"),
     QStringLiteral("Tel"),
     QStringLiteral("SchTel"),
     99000,
     WriteImportCalls},
    {"Directory", QStringLiteral("rbAddMeibo"), QStringLiteral("Meibo"), QStringLiteral("Tel1"),
     QStringLiteral("SchTel1"), 100000, WriteEntries},
};

TEST_P(ImportBesideCallsE2ETest, CallsAreAnsweredAtOnceAndWrittenOnceWithTheirRingTimes)
{
    const TImportCase& Case = GetParam();
    SettleDisk();
    TProgramHarness Program;
    const QString Csv = Program.TempPath(QStringLiteral("lines.csv"));
    Case.Write(Csv, Case.Lines);
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Csv);
    // The notice that no CD drive is there, the automatic mapping, the confirmation; then whatever
    // the call brings up.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,Yes"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    StartImport(Program, Case.Dest, Case.Table);
    const QString Done =
        QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : %1 件\r\n登録件数 : %1 件")
            .arg(Case.Lines);
    // A call every 100 ms from the first batches to the summary, the index build at the end included.
    TWaits Longest;
    const QList<TCall> Calls = RingUntil(
        Program, [&] { return HasBox(Program, Done); }, Longest);
    EXPECT_GE(Calls.size(), 2) << "the import ended before the calls: the file is too short to tell";
    EXPECT_LT(Longest.Answer, Within);

    ASSERT_TRUE(Program.WaitForBox(Done));
    const int Imported = Case.Table == QStringLiteral("RecvHis") ? Case.Lines : 0;
    QElapsedTimer Written;
    Written.start();
    while (CountRows(Program) < Imported + Calls.size() && Written.elapsed() < TProgramHarness::Patience)
        QThread::msleep(50);
    EXPECT_EQ(CountRows(Program), Imported + Calls.size());
    EXPECT_EQ(CountRows(Program, Case.Table), Case.Lines + (Imported > 0 ? Calls.size() : 0));
    for (const TCall& Call : Calls) {
        const QStringList Rang = Program.Rows(
            QStringLiteral("SELECT RecvDateTime FROM RecvHis WHERE hex(SchTel) = hex('%1')").arg(Call.Number));
        ASSERT_EQ(Rang.size(), 1) << qPrintable(Call.Number);
        EXPECT_GE(Rang[0].toDouble(), DaysOf(Call.Before) - 1.0 / MSecsPerDay) << qPrintable(Call.Number);
        EXPECT_LE(Rang[0].toDouble(), DaysOf(Call.After) + 1.0 / MSecsPerDay) << qPrintable(Call.Number);
    }
    // Nothing went wrong, so nothing says so: a table without the indexes the run took away is no
    // damaged one.
    QStringList Stops;
    for (const QJsonObject& Box : Program.Boxes())
        if (Box.value(QStringLiteral("icon")).toString() == QStringLiteral("Stop"))
            Stops << Box.value(QStringLiteral("text")).toString();
    EXPECT_EQ(Stops, QStringList());
    // No imported line was refused for a number a call took.
    EXPECT_FALSE(QFile::exists(Program.DataFolder() + QStringLiteral("InError.txt")));
    // Every line's number hyphenated, prepared beside the calls' own numbers being hyphenated.
    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT COUNT(*) FROM %1 NOT INDEXED WHERE %2 LIKE '0_2%' AND hex(%3) = "
                                          "hex(substr(%2, 1, 2) || '-' || substr(%2, 3, 4) || '-' || substr(%2, 7))")
                               .arg(Case.Table, Case.SchTel, Case.Tel),
                           Case.Table + QStringLiteral(".DB")),
              QStringList{QString::number(Case.Lines)});
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportBesideCallsE2ETest, ::testing::ValuesIn(ImportCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An export of 99,000 calls: the walk gives the event loop its turns between its batches, so each
// call is taken at once, and the calls written meanwhile are no lines of the file.
TEST(ImportWhileCallsE2ETest, CallsDuringALongExportAreAnsweredAtOnce)
{
    SettleDisk();
    TProgramHarness Program;
    constexpr int Rows = 99000;
    WriteManyCalls(Program.DataFolder(), Rows);
    const QString Target = Program.TempPath(QStringLiteral("rireki.txt"));
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Target);
    // The start-up's notice that no CD drive is there, then "export all?".
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    OpenHistoryExportList(Program, QStringLiteral("rbAll"));
    if (HasFatalFailure())
        return;
    Program.AnswerDialog(QStringLiteral("RecvHisFileExportList"), {}, QStringLiteral("btnExport"));

    // The count asked about; a call taken while the question was open is a row of the walk too.
    const QString Done =
        QStringLiteral("テキストファイル出力が完了しました  \r\n\r\n対象件数 = 99000件\r\n出力件数 = ");
    QString Box;
    const auto Ended = [&] {
        for (const QJsonObject& Line : Program.Boxes())
            if (const QString Text = Line.value(QStringLiteral("text")).toString(); Text.startsWith(Done))
                Box = Text;
        return !Box.isEmpty();
    };
    TWaits Longest;
    const QList<TCall> Calls = RingUntil(Program, Ended, Longest, true);
    EXPECT_GE(Calls.size(), 2) << "the export ended before the calls: too short to tell";
    EXPECT_LT(Longest.Answer, Within);
    EXPECT_LT(Longest.Written, Within);
    ASSERT_TRUE(Ended());
    const int Written = Box.mid(Done.size()).section(u'件', 0, 0).toInt();
    EXPECT_GE(Written, Rows);
    EXPECT_LT(Written, Rows + Calls.size()) << "the calls taken during the walk are no lines of it";
    EXPECT_TRUE(Program.WaitForRows(Rows + static_cast<int>(Calls.size())));
    QFile File(Target);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll().count("\r\n"), Written + 1) << "the header and the lines the box counts";
    std::cout << "longest wait for a call during the export: " << Longest.Answer << " ms, for its row "
              << Longest.Written << " ms, of " << Calls.size() << std::endl;
}

// A list print of over a thousand sheets on a queue of a private print server: a sheet at a time,
// with the calls between, each taken at once; the job's walk is its own, so the calls written
// meanwhile cut the document short by no page, and the queue prints it whole.
TEST(ImportWhileCallsE2ETest, CallsDuringALongListPrintAreAnsweredAtOnce)
{
    TCupsServer Cups;
    if (!Cups.Error().isEmpty())
        GTEST_SKIP() << "no private print server: " << Cups.Error().toStdString();
    const TCupsServer::TQueue Queue{QStringLiteral("VxLong"), {{QStringLiteral("A4"), 595, 842, 12, 12, 583, 830}}};
    ASSERT_TRUE(Cups.AddQueue(Queue)) << Cups.Error().toStdString();
    SettleDisk();
    TProgramHarness Program;
    Program.Environment().insert(QStringLiteral("CUPS_SERVER"), Cups.Socket());
    // The start-up's notice, the question before printing, the completion.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,OK"));
    // Every record, three lines a record: some fifteen records a sheet.
    for (const auto& [Key, Value] : {std::pair("DataSelect", "2"), std::pair("iRowCount", "2")})
        Program.SetSetting(QStringLiteral("LIST PRINT"), QLatin1String(Key), QLatin1String(Value));
    Program.SetSetting(QStringLiteral("LIST PRINT LAYOUT RECVHIS"), QStringLiteral("ItemNo"),
                       QStringLiteral("1,2,3,4"));
    Program.SetSetting(QStringLiteral("LIST PRINT LAYOUT RECVHIS"), QStringLiteral("ItemSize"),
                       QStringLiteral("5,10,8,13"));
    constexpr int Records = 16000;
    WriteManyCalls(Program.DataFolder(), Records);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_TRUE(Program.WaitForRows(Records));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmListPrint"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("ListPrint")));
    Program.AnswerDialog(QStringLiteral("ListPrint"), {}, QStringLiteral("btnPrinterSetup"));
    Program.AnswerDialog(QStringLiteral("PrinterSetup"), {{QStringLiteral("cbxPrinter"), Queue.Name}},
                         QStringLiteral("btnOk"));
    Program.AnswerDialog(QStringLiteral("ListPrint"), {}, QStringLiteral("btnList"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("RecvHisListPrintList")));
    Program.AnswerDialog(QStringLiteral("RecvHisListPrintList"), {}, QStringLiteral("btnPrint"));

    const QString Done = QStringLiteral("一覧表の印刷が完了しました  ");
    TWaits Longest;
    const QList<TCall> Calls = RingUntil(
        Program, [&] { return HasBox(Program, Done); }, Longest, true);
    EXPECT_GE(Calls.size(), 10) << "the print ended before the calls: too short to tell";
    EXPECT_LT(Longest.Answer, Within);
    EXPECT_LT(Longest.Written, Within);
    ASSERT_TRUE(Program.WaitForBox(Done));
    EXPECT_TRUE(Program.WaitForRows(Records + static_cast<int>(Calls.size())));
    ASSERT_TRUE(Cups.WaitForOutput(Queue.Name, 300)) << Cups.ErrorLog().toStdString();
    EXPECT_GE(PdfPages(Cups.Output(Queue.Name)), 1000);
}

TEST(ImportWhileCallsE2ETest, ALogOutDuringAnImportEndsTheProgramAndTheNextStartSaysSo)
{
    TProgramHarness Program;
    const QString Csv = Program.TempPath(QStringLiteral("calls.csv"));
    WriteImportCalls(Csv, 100000);
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Csv);
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,Yes"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    StartImport(Program);

    QElapsedTimer Ending;
    Ending.start();
    ASSERT_TRUE(Program.Terminate());
    EXPECT_LT(Ending.elapsed(), 3000);
    EXPECT_EQ(Program.ExitCode(), 0);
    const int Kept = CountRows(Program);
    EXPECT_GT(Kept, 0);
    EXPECT_LT(Kept, 100000);
    EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());
    EXPECT_FALSE(QFile::exists(Program.DataFolder() + QStringLiteral("RecvHis.DB-journal")));
    EXPECT_TRUE(QFile::exists(Program.DataFolder() + QStringLiteral("backupRH.imp/RecvHis.DB")));
    // The run builds the indexes after its rows: it ended before that.
    EXPECT_EQ(CountIndexes(Program), 0);

    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,OK"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    QElapsedTimer Told;
    Told.start();
    bool Notice = false;
    while (!Notice && Told.elapsed() < TProgramHarness::Patience) {
        for (const QJsonObject& Box : Program.Boxes())
            Notice =
                Notice ||
                Box.value(QStringLiteral("text")).toString().contains(QStringLiteral("最後まで行われませんでした"));
        QThread::msleep(50);
    }
    EXPECT_TRUE(Notice);
    EXPECT_EQ(CountRows(Program), Kept);
    // The start has built them again from the table's definition.
    EXPECT_EQ(CountIndexes(Program), 7);
    EXPECT_EQ(HistoryIntegrityProblems(Program.DataFolder()), QStringList());
}

} // namespace
