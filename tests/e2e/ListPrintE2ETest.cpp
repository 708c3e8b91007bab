// The list printing's settings window in the running program: the menu command opens it, and a
// cancelled window keeps only its place in the settings file; the "PDF" printer's file is written
// where the user may write and read by nobody else.
#include "tests/support/PdfTools.h"
#include "tests/support/ProgramHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(ListPrintE2ETest, TheMenuCommandOpensTheWindowAndCancelKeepsOnlyItsPlace)
{
    TProgramHarness Program;
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmListPrint"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("ListPrint")));
    Program.AnswerDialog(QStringLiteral("ListPrint"), {{QStringLiteral("edtTitle"), QStringLiteral("月次一覧")}},
                         QStringLiteral("btnCancel"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    // The window writes its place when it is released after the modal run.
    for (int Try = 0; Try < 50 && Program.Setting(QStringLiteral("LIST PRINT"), QStringLiteral("Left")).isEmpty();
         ++Try)
        QThread::msleep(100);
    EXPECT_FALSE(Program.Setting(QStringLiteral("LIST PRINT"), QStringLiteral("Left")).isEmpty());
    EXPECT_TRUE(Program.Setting(QStringLiteral("LIST PRINT"), QStringLiteral("Title")).isEmpty());
    EXPECT_EQ(Program.Process().state(), QProcess::Running);
}

// A documents folder the user may not write to: the list goes to the home instead, owner only, and
// the completion says where; nothing is left in the folder.
TEST(ListPrintE2ETest, ThePdfPrinterWritesBesideAReadOnlyDocumentsFolder)
{
    TProgramHarness Program;
    const QString Home = Program.TempPath(QStringLiteral("home"));
    const QString Documents = Home + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(Documents));
    ASSERT_TRUE(QFile::setPermissions(Documents, QFile::ReadOwner | QFile::ExeOwner));
    Program.Environment().insert(QStringLiteral("HOME"), Home);
    Program.Environment().insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/.config"));
    // No print server: the "PDF" printer is the only one, and so the default.
    Program.Environment().insert(QStringLiteral("CUPS_SERVER"), Program.TempPath(QStringLiteral("no-cups.sock")));
    Program.Environment().remove(QStringLiteral("VX_PRINT_PDF"));
    // The start-up's notice, the question before printing, the completion.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,OK"));
    Program.SetSetting(QStringLiteral("LIST PRINT"), QStringLiteral("DataSelect"), QStringLiteral("2"));
    Program.SetSetting(QStringLiteral("LIST PRINT LAYOUT RECVHIS"), QStringLiteral("ItemNo"),
                       QStringLiteral("1,2,3,4"));
    Program.SetSetting(QStringLiteral("LIST PRINT LAYOUT RECVHIS"), QStringLiteral("ItemSize"),
                       QStringLiteral("5,10,8,13"));
    Program.WithoutPermissionOverride();
    ASSERT_TRUE(Program.StartAndWaitForLine());
    for (const char* Number : {"0311112222", "0333334444"})
        ASSERT_EQ(Program.Ring(QLatin1String(Number)), 0);
    ASSERT_TRUE(Program.WaitForRows(2));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
    Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmListPrint"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("ListPrint")));
    Program.AnswerDialog(QStringLiteral("ListPrint"), {}, QStringLiteral("btnList"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("RecvHisListPrintList")));
    Program.AnswerDialog(QStringLiteral("RecvHisListPrintList"), {}, QStringLiteral("btnPrint"));

    const QString File = Home + QStringLiteral("/一覧表データ.pdf");
    EXPECT_TRUE(Program.WaitForBox(QStringLiteral("一覧表の印刷が完了しました  \r\n\r\n保存先：") + File +
                                   QStringLiteral("  ")));
    EXPECT_EQ(PdfPages(File), 1);
    EXPECT_EQ(QFile::permissions(File), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_TRUE(QDir(Documents).isEmpty());
}

} // namespace
