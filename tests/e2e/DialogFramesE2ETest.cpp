#include "tests/support/CupsFixture.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/XDesktop.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// A dialog as the program opens it: the window and the button clicked there on the way, its caption.
struct TDialogCase
{
    const char* Name;
    QStringList Way; // window, button, window, button, ...
    QString Caption;
    bool NeedsPrinter = false; // the list print opens only with a printer to print on
};

const TDialogCase Cases[] = {
    {"HistorySearch", {"MainForm", "tbtnHisList", "HistoryList", "btnSearch"}, "着信対応履歴　検索条件"},
    {"DirectorySearch", {"MainForm", "tbtnMeiboList", "MeiboList", "btnSearch"}, "登録名簿　検索条件"},
    {"PrinterSetup", {"MainForm", "mmListPrint", "ListPrint", "btnPrinterSetup"}, "プリンターの設定", true},
};

void PrintTo(const TDialogCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class DialogFramesE2ETest : public ::testing::TestWithParam<TDialogCase>
{
};

// Under a window manager that reads the windows' hints (openbox) a dialog is told no minimise or
// maximise function, and being of one size it is one the manager will not maximise.
TEST_P(DialogFramesE2ETest, OnlyTheCloseBoxIsOffered)
{
    if (const QString Missing = TXDesktop::Missing(false, true); !Missing.isEmpty())
        GTEST_SKIP() << Missing.toStdString();
    TProgramHarness Program;
    std::optional<TCupsServer> Cups;
    if (GetParam().NeedsPrinter) {
        Cups.emplace();
        if (!Cups->Error().isEmpty() ||
            !Cups->AddQueue({QStringLiteral("VxFrames"), {{"A4", 595, 842, 18, 36, 577, 806}}}))
            GTEST_SKIP() << "no private print server: " << Cups->Error().toStdString();
        Program.Environment().insert(QStringLiteral("CUPS_SERVER"), Cups->Socket());
    }
    TXDesktop Desktop(Program.TempPath(QStringLiteral("desktop-ready")));
    ASSERT_TRUE(Desktop.Ready);
    Desktop.Host(Program);
    ASSERT_TRUE(Program.StartAndWaitForLine());
    for (qsizetype Step = 0; Step + 1 < GetParam().Way.size(); Step += 2) {
        ASSERT_TRUE(Program.WaitForWindow(GetParam().Way[Step]));
        Program.AnswerDialog(GetParam().Way[Step], {}, GetParam().Way[Step + 1]);
    }
    const qulonglong Dialog = Desktop.WaitForWindow(GetParam().Caption);
    ASSERT_NE(Dialog, 0u);

    // _MOTIF_WM_HINTS: flags, functions, decorations, ...
    const QStringList Hints = Desktop.Property(Dialog, QStringLiteral("_MOTIF_WM_HINTS")).split(QLatin1Char(','));
    ASSERT_GE(Hints.size(), 2);
    constexpr unsigned Minimise = 0x08, Maximise = 0x10, Close = 0x20;
    EXPECT_EQ(Hints[1].trimmed().toUInt(nullptr, 16) & (Minimise | Maximise | Close), Close);
    const QString Allowed = Desktop.Property(Dialog, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    EXPECT_FALSE(Allowed.contains(QStringLiteral("MAXIMIZE"))) << Allowed.toStdString();
    EXPECT_TRUE(Allowed.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << Allowed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogFramesE2ETest, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
