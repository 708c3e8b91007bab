#include "tests/support/ProgramHarness.h"
#include "tests/support/XDesktop.h"
#include "utility/start/UtilityRunning.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// F1 on a desktop where no PDF viewer is installed: each press says so once, in whichever window of
// either program it is pressed. A key the help leaves to go on climbs the parents of the widget it was
// typed in, and the help hears it, and says so, once more for each of them.
TEST(HelpKeyE2ETest, F1WithoutAViewerSaysSoOnceInEveryWindow)
{
    if (const QString Missing = TXDesktop::Missing(true); !Missing.isEmpty())
        GTEST_SKIP() << Missing.toStdString();
    struct TWindow
    {
        const char* Program;
        const char* Keys; // what opens the window from the program's first one; none for that window itself
        const char16_t* Title;
    };
    const TWindow Windows[] = {
        {"VxRelvo16", "", u"Tolvane１６ メニュー"},
        {"VxRelvo16", "ctrl+e", u"環境設定"},
        {"VxRelvo16", "ctrl+r", u"着信対応履歴一覧"},
        {"VxUtil16", "", u"Tolvane１６ ユーティリティ"},
    };
    const QString NoViewer = QStringLiteral("PDFファイルを表示するプログラムがインストールされていません  \r\n\r\n");
    for (const TWindow& Row : Windows) {
        const QString Title = QString::fromUtf16(Row.Title);
        SCOPED_TRACE(Title.toStdString());
        TProgramHarness Program;
        // Neither the viewers nor the desktop's opener are to be found.
        const QString Empty = Program.TempPath(QStringLiteral("no-programs"));
        ASSERT_TRUE(QDir().mkpath(Empty));
        Program.Environment().insert(QStringLiteral("PATH"), Empty);
        TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
        ASSERT_TRUE(Desktop.Ready);
        Desktop.Host(Program);
        qulonglong First = 0;
        if (QLatin1String(Row.Program) == QLatin1String("VxUtil16")) {
            Program.SetProgram(QStringLiteral("VxUtil16"), Utility::UTILITY_INSTANCE_NAME);
            ASSERT_TRUE(Program.Start());
            First = Desktop.WaitForWindow(Title);
        } else {
            Program.SetSetting(QStringLiteral("SCREEN VIEW"), QStringLiteral("MenuVisible"), QStringLiteral("1"));
            ASSERT_TRUE(Program.StartAndWaitForLine());
            First = Desktop.WaitForWindow(QStringLiteral("Tolvane１６ メニュー"));
        }
        ASSERT_NE(First, 0u);
        qulonglong Window = First;
        if (*Row.Keys) {
            Desktop.KeyIn(First, QLatin1String(Row.Keys));
            Window = Desktop.WaitForWindow(Title);
            ASSERT_NE(Window, 0u);
            ASSERT_TRUE(Desktop.BecomesActive(Window));
        }
        const qsizetype Before = Program.Boxes().size();
        Desktop.KeyIn(Window, QStringLiteral("F1"));
        QElapsedTimer Clock;
        Clock.start();
        while (Program.Boxes().size() == Before && Clock.elapsed() < TProgramHarness::Patience)
            QThread::msleep(100);
        // A second box would follow the first within the same key's handling; give it time to come.
        QThread::msleep(1500);
        const QList<QJsonObject> Boxes = Program.Boxes().mid(Before);
        EXPECT_EQ(Boxes.size(), 1);
        for (const QJsonObject& Box : Boxes)
            EXPECT_TRUE(Box.value(QStringLiteral("text")).toString().startsWith(NoViewer))
                << Box.value(QStringLiteral("text")).toString().toStdString();
    }
}

} // namespace
