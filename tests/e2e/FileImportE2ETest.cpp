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

} // namespace
