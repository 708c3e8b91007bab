// The text import in the running program: the menu command opens the window, the file prompt is
// answered from outside, and the calls of the file reach the call history.
#include "platform/text/Cp932.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TransferWindows.h"
#include "tests/support/XDesktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileImportE2ETest, TheMenuCommandImportsAFileChosenInTheFilePrompt)
{
    TProgramHarness Program;
    const QString Csv = Program.TempPath(QStringLiteral("calls.csv"));
    {
        QFile File(Csv);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Cp932Encode(QStringLiteral("着信日付,着信時刻,電話番号,会社名\r\n"
                                              "2026/12/01,09:00:00,0312345678,\"山田,商店\"\r\n"
                                              "2026/12/02,10:30:00,匿名着信,\r\n")));
    }
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Csv);
    // The start-up's notice that no CD drive is there, the automatic mapping, the confirmation.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,Yes"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    RunImportWindow(Program);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Program.WaitForBox(
        QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : 2 件\r\n登録件数 : 2 件")));

    QList<QJsonObject> Prompts;
    for (const QJsonObject& Line : Program.Boxes())
        if (Line.contains(QStringLiteral("kind")))
            Prompts.append(Line);
    ASSERT_EQ(Prompts.size(), 1);
    EXPECT_EQ(Prompts[0].value(QStringLiteral("kind")).toString(), QStringLiteral("open"));
    EXPECT_EQ(Prompts[0].value(QStringLiteral("title")).toString(), QStringLiteral("ファイルを開く"));
    EXPECT_EQ(Prompts[0].value(QStringLiteral("folder")).toString(), Program.SettingsFolder());
    EXPECT_EQ(Prompts[0].value(QStringLiteral("filter")).toString(),
              QStringLiteral("テキストファイル (*.txt);;ＣＳＶファイル (*.csv);;すべてのファイル (*)"));

    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT RecNo, Tel, SchTel, CorpKanji FROM RecvHis ORDER BY RecNo")),
              QStringList({"0|03-1234-5678|0312345678|山田,商店", "1|P|P|"}));
    // The window keeps its choices once the box that ends the import is answered, a moment after it.
    QElapsedTimer Kept;
    Kept.start();
    while (Program.Setting(QStringLiteral("FILE IMPORT"), QStringLiteral("File")) != Csv &&
           Kept.elapsed() < TProgramHarness::Patience)
        QThread::msleep(50);
    EXPECT_EQ(Program.Setting(QStringLiteral("FILE IMPORT"), QStringLiteral("File")), Csv);
    EXPECT_EQ(Program.Setting(QStringLiteral("FILE IMPORT"), QStringLiteral("SkipRecord")), QStringLiteral("1"));
    EXPECT_EQ(Program.Process().state(), QProcess::Running);
}

// A FIFO named in the window, typed with real keys or chosen in the prompt, is refused alike at once,
// and the program goes on: its open would wait for a writer for ever.
TEST(FileImportE2ETest, AFifoTypedOrChosenIsRefusedAlike)
{
    if (const QString Missing = TXDesktop::Missing(true, true); !Missing.isEmpty())
        GTEST_SKIP() << Missing.toStdString();
    TProgramHarness Program;
    TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
    ASSERT_TRUE(Desktop.Ready);
    Desktop.Host(Program);
    const QString Fifo = Program.TempPath(QStringLiteral("calls.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Fifo);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmImportFile"));
    const qulonglong Window = Desktop.WaitForWindow(QStringLiteral("テキストファイル取り込み"));
    ASSERT_NE(Window, 0u);
    const QString Refusal = QStringLiteral("「%1」は通常のファイルではないため  \r\n読み込めません  ").arg(Fifo);
    const auto Refusals = [&] {
        qsizetype Count = 0;
        for (const QJsonObject& Box : Program.Boxes())
            Count += Box.value(QStringLiteral("text")).toString() == Refusal ? 1 : 0;
        return Count;
    };
    for (const bool Typed : {true, false}) {
        const qsizetype Before = Refusals();
        if (Typed) {
            Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("FileImport")},
                                {QStringLiteral("fields"), QJsonObject{{QStringLiteral("edtFile"), Fifo}}},
                                {QStringLiteral("focus"), QStringLiteral("edtFile")}});
            // The window takes its script lines ten times a second.
            QThread::msleep(300);
            Desktop.KeyIn(Window, QStringLiteral("Return"));
        } else {
            Program.AnswerDialog(QStringLiteral("FileImport"), {}, QStringLiteral("bbtnBrowseFile"));
        }
        QElapsedTimer Clock;
        Clock.start();
        while (Refusals() == Before && Clock.elapsed() < TProgramHarness::Patience)
            QThread::msleep(50);
        EXPECT_EQ(Refusals(), Before + 1) << (Typed ? "typed" : "chosen");
    }
    EXPECT_EQ(Program.Process().state(), QProcess::Running);
}

// A file an office may hand the import: what the program says of it, and what it stores.
struct TOddFile
{
    const char* Name;
    QByteArray (*Bytes)();
    QString Answers;              // the boxes' answers after the CD drive's notice
    QString Said;                 // the box that tells of the file ("%1" its path)
    QStringList Stored;           // the companies of the history's rows, the call's none
    bool CutDuringTheRun = false; // the file loses its lines once the first are stored
};

QByteArray HistoryLines(int Count, const QString& Company, bool Utf8 = false)
{
    const QString Head = QStringLiteral("着信日付,着信時刻,電話番号,会社名\r\n");
    QByteArray Bytes = Utf8 ? Head.toUtf8() : Cp932Encode(Head);
    for (int I = 0; I < Count; ++I)
        Bytes += QStringLiteral("2026/12/01,09:00:00,03%1,%2\r\n").arg(20000000 + I).arg(Company).toUtf8();
    return Bytes;
}

const TOddFile OddFiles[] = {
    // Ten megabytes without a line's end: refused before it is read whole.
    {"OneHugeLine", [] { return QByteArray(10 * 1024 * 1024, 'x') + "\r\n1\r\n"; }, QStringLiteral("OK"),
     QStringLiteral("「%1」は１行が長すぎるため  \r\n取り込むことができません  "), {}},
    // UTF-8 names, the last after a megabyte of plain lines: asked about, then read as UTF-8 to the end.
    {"Utf8AfterAMegabyte",
     [] { return HistoryLines(30000, QStringLiteral("ABC"), true) + QByteArray("2026/12/02,10:00:00,0399999999,") +
                 QStringLiteral("東京商事\r\n").toUtf8(); },
     QStringLiteral("Yes,Yes,Yes,OK"),
     QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : 30001 件\r\n登録件数 : 30001 件"),
     {QStringLiteral("ABC|30000"), QStringLiteral("東京商事|1")}},
    // Cut to its first lines while the run stores them: the summary says where it ended.
    {"CutDuringTheRun", [] { return HistoryLines(100000, QStringLiteral("ABC")); }, QStringLiteral("Yes,Yes,OK"),
     QStringLiteral("取り込み中にテキストファイルが短くなったため  \r\n100000 件のうち "), {}, true},
};

void PrintTo(const TOddFile& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class OddFileImportE2ETest : public ::testing::TestWithParam<TOddFile>
{
};

// Chosen in the file prompt of the running program, each file is told about in a box, and a call
// rung meanwhile is answered at once and kept.
TEST_P(OddFileImportE2ETest, TheProgramSaysWhatItDidWithTheFile)
{
    const TOddFile& Case = GetParam();
    TProgramHarness Program;
    const QString Path = Program.TempPath(QStringLiteral("odd.csv"));
    {
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Case.Bytes());
    }
    Program.Environment().insert(QStringLiteral("VX_FILEDIALOG_ANSWERS"), Path);
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,") + Case.Answers);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    RunImportWindow(Program);
    if (HasFatalFailure())
        return;
    if (Case.CutDuringTheRun) {
        QElapsedTimer Waited;
        Waited.start();
        while (Program.Rows(QStringLiteral("SELECT COUNT(*) FROM RecvHis NOT INDEXED")).value(0).toInt() <= 0 &&
               Waited.elapsed() < TProgramHarness::Patience)
            QThread::msleep(10);
        ASSERT_TRUE(QFile::resize(Path, 64 * 1024));
    }
    QElapsedTimer Answered;
    Answered.start();
    EXPECT_EQ(Program.RingOnLine(QStringLiteral("0455555555")), "OK");
    EXPECT_LT(Answered.elapsed(), TProgramHarness::Sanitized ? 600 : 200);

    const QString Said = Case.Said.contains(QLatin1String("%1")) ? Case.Said.arg(Path) : Case.Said;
    QElapsedTimer Waited;
    Waited.start();
    const auto Told = [&] {
        for (const QJsonObject& Box : Program.Boxes())
            if (Box.value(QStringLiteral("text")).toString().contains(Said))
                return true;
        return false;
    };
    while (!Told() && Waited.elapsed() < TProgramHarness::Patience)
        QThread::msleep(20);
    ASSERT_TRUE(Told()) << Said.toStdString();
    QElapsedTimer Kept;
    Kept.start();
    while (Program.Rows(QStringLiteral("SELECT COUNT(*) FROM RecvHis NOT INDEXED WHERE hex(SchTel) = "
                                       "hex('0455555555')")) != QStringList{QStringLiteral("1")} &&
           Kept.elapsed() < TProgramHarness::Patience)
        QThread::msleep(20);
    EXPECT_EQ(Program.Rows(QStringLiteral("SELECT COUNT(*) FROM RecvHis NOT INDEXED WHERE hex(SchTel) = "
                                          "hex('0455555555')")),
              QStringList{QStringLiteral("1")});
    if (!Case.CutDuringTheRun) {
        EXPECT_EQ(Program.Rows(QStringLiteral("SELECT CorpKanji, COUNT(*) FROM RecvHis NOT INDEXED WHERE "
                                              "hex(SchTel) <> hex('0455555555') GROUP BY hex(CorpKanji)")),
                  Case.Stored);
    }
    EXPECT_EQ(Program.Process().state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Files, OddFileImportE2ETest, ::testing::ValuesIn(OddFiles),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
