#include "tests/support/CupsFixture.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/XDesktop.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

const TCupsServer::TQueue Queue{QStringLiteral("VxFrames"), {{QStringLiteral("A4"), 595, 842, 18, 36, 577, 806}}};

// A dialog as the program opens it: the buttons clicked on the way (window, button), its own name
// and its caption.
struct TDialogCase
{
    const char* Name;
    QList<QPair<QString, QString>> Way;
    QString Window;
    QString Caption;
    bool NeedsPrinter = false;
};

void PrintTo(const TDialogCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

const TDialogCase Cases[] = {
    {"HistorySearch",
     {{QStringLiteral("MainForm"), QStringLiteral("tbtnHisList")},
      {QStringLiteral("HistoryList"), QStringLiteral("btnSearch")}},
     QStringLiteral("HistorySearch"),
     QStringLiteral("着信対応履歴　検索条件")},
    {"DirectorySearch",
     {{QStringLiteral("MainForm"), QStringLiteral("tbtnMeiboList")},
      {QStringLiteral("MeiboList"), QStringLiteral("btnSearch")}},
     QStringLiteral("MeiboSearch"),
     QStringLiteral("登録名簿　検索条件")},
    {"PrinterSetup",
     {{QStringLiteral("MainForm"), QStringLiteral("mmListPrint")},
      {QStringLiteral("ListPrint"), QStringLiteral("btnPrinterSetup")}},
     QStringLiteral("PrinterSetup"),
     QStringLiteral("プリンターの設定"),
     true},
};

// The dialogs under a window manager that reads the windows' hints (openbox): each is framed with its
// close box alone. The window manager is told no minimise or maximise function, and a dialog of one
// size is one the manager will not maximise.
class DialogFramesE2ETest : public ::testing::TestWithParam<TDialogCase>
{
};

TEST_P(DialogFramesE2ETest, OnlyTheCloseBoxIsOffered)
{
    const TDialogCase& Case = GetParam();
    if (const QString Missing = TXDesktop::Missing(false, true); !Missing.isEmpty())
        GTEST_SKIP() << Missing.toStdString();
    std::optional<TCupsServer> Cups;
    TProgramHarness Program;
    if (Case.NeedsPrinter) {
        Cups.emplace();
        if (!Cups->Error().isEmpty())
            GTEST_SKIP() << "no private print server: " << Cups->Error().toStdString();
        ASSERT_TRUE(Cups->AddQueue(Queue)) << Cups->Error().toStdString();
        Program.Environment().insert(QStringLiteral("CUPS_SERVER"), Cups->Socket());
    }
    TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
    ASSERT_TRUE(Desktop.Ready);
    Desktop.Host(Program);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    for (const auto& [Window, Button] : Case.Way) {
        ASSERT_TRUE(Program.WaitForWindow(Window)) << Window.toStdString();
        Program.AnswerDialog(Window, {}, Button);
    }
    ASSERT_TRUE(Program.WaitForWindow(Case.Window));
    const qulonglong Dialog = Desktop.WaitForWindow(Case.Caption);
    ASSERT_NE(Dialog, 0u);

    // _MOTIF_WM_HINTS: flags, functions, decorations, ...
    const QStringList Hints = Desktop.Property(Dialog, QStringLiteral("_MOTIF_WM_HINTS")).split(QLatin1Char(','));
    ASSERT_GE(Hints.size(), 2);
    constexpr unsigned Minimise = 0x08, Maximise = 0x10, Close = 0x20;
    const unsigned Functions = Hints[1].trimmed().toUInt(nullptr, 16);
    EXPECT_EQ(Functions & (Minimise | Maximise | Close), Close) << Hints.join(',').toStdString();
    const QString Allowed = Desktop.Property(Dialog, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    EXPECT_FALSE(Allowed.contains(QStringLiteral("MAXIMIZE"))) << Allowed.toStdString();
    EXPECT_TRUE(Allowed.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << Allowed.toStdString();
    Desktop.Screenshot(QStringLiteral("dialog-frame-") + QLatin1String(Case.Name));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogFramesE2ETest, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
