#include "tests/support/ProgramHarness.h"
#include "tests/support/XDesktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The menu window comes back where it was, start after start, under a window manager that frames it.
// A dialog of the start-up (the first-start information) makes the window exist before it is placed.
TEST(MenuPlaceE2ETest, TheMenuWindowStaysWhereItWas)
{
    if (const QString Missing = TXDesktop::Missing(); !Missing.isEmpty())
        GTEST_SKIP() << Missing.toStdString();
    TProgramHarness Program;
    TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
    ASSERT_TRUE(Desktop.Ready);
    Desktop.Host(Program);
    Program.SetSetting(QStringLiteral("COMMON"), QStringLiteral("Info"), QStringLiteral("1"));

    QStringList Places;
    for (int Start = 0; Start < 5; ++Start) {
        SCOPED_TRACE(Start);
        QFile::remove(Program.WindowLogFile());
        // Each start takes the answers from the top of the file again.
        QFile::remove(Program.TempPath(QStringLiteral("dialogs.jsonl")));
        Program.AnswerDialog(QStringLiteral("InfoDialog"), {{QStringLiteral("ckbInfo"), true}},
                             QStringLiteral("btnOK"));
        ASSERT_TRUE(Program.Start());
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
        QThread::msleep(300); // the window manager frames the window
        ASSERT_TRUE(Program.Terminate());
        Places << Program.Setting(QStringLiteral("MENU VIEW"), QStringLiteral("Left")) + QLatin1Char(',') +
                      Program.Setting(QStringLiteral("MENU VIEW"), QStringLiteral("Top"));
    }
    EXPECT_NE(Places.first(), QStringLiteral(","));
    EXPECT_EQ(Places, QStringList(5, Places.first())) << Places.join(QLatin1Char(' ')).toStdString();
}

// Esc on the menu window asks whether to end the program, also once the menu bar had the focus: the file
// menu opened and closed quickly twice leaves the focus in the menu bar, which would swallow every later Esc.
TEST(MenuPlaceE2ETest, EscAsksToEndAfterTheMenuBarHadTheFocus)
{
    if (const QString Missing = TXDesktop::Missing(true); !Missing.isEmpty())
        GTEST_SKIP() << Missing.toStdString();
    TProgramHarness Program;
    TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
    ASSERT_TRUE(Desktop.Start(Program, QStringLiteral("MainForm")));
    const qulonglong Menu = Desktop.WaitForWindow(QString::fromUtf16(u"メニュー"));
    ASSERT_NE(Menu, 0u);

    const QString Question = QString::fromUtf16(u"「Tolvane１６」を終了しますか？  ");
    const auto Asked = [&] {
        for (const QJsonObject& Box : Program.Boxes())
            if (Box.value(QStringLiteral("text")).toString() == Question)
                return true;
        return false;
    };
    Desktop.KeyIn(Menu, QStringLiteral("shift"));
    Desktop.XDoTool({QStringLiteral("key"), QStringLiteral("alt+f"), QStringLiteral("Escape"), QStringLiteral("alt+f"),
                     QStringLiteral("Escape")});
    // A menu title still highlighted takes one Esc to leave the menu bar, as leaving a menu does.
    for (int Esc = 0; Esc < 3 && !Asked(); ++Esc) {
        QThread::msleep(400);
        Desktop.XDoTool({QStringLiteral("key"), QStringLiteral("Escape")});
    }
    ASSERT_TRUE(Program.WaitForBox(Question));
    // The question's default, No, keeps the program running.
    EXPECT_EQ(Program.Process().state(), QProcess::Running);
}

} // namespace
