// The running program's incoming-call window offers its memo print, copy, screen print and item
// settings: their buttons are enabled when a call pops the window up; the memo print goes to a queue
// of a private cupsd as it goes to the PDF printer, or ends in the printer error.

#include "tests/support/CupsFixture.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ProgramHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

TEST(MemoPrintE2ETest, TheIncomingCallWindowsPrintButtonsAreEnabled)
{
    TProgramHarness Program;
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    ASSERT_TRUE(Program.StartAndWaitForLine());
    ASSERT_EQ(Program.Ring(QStringLiteral("0312345678")), 0);
    QElapsedTimer Clock;
    Clock.start();
    QList<QJsonObject> Fills = Program.WindowFills(QStringLiteral("ReceiveView"));
    while (Fills.isEmpty() && Clock.elapsed() < TProgramHarness::Patience) {
        QThread::msleep(50);
        Fills = Program.WindowFills(QStringLiteral("ReceiveView"));
    }
    ASSERT_FALSE(Fills.isEmpty()) << "the window did not pop up";
    const QJsonArray Disabled = Fills.last().value(QStringLiteral("disabled")).toArray();
    for (const char* Button : {"bbnMemoPrintSet", "bbtnCopy", "bbtnMemoPrint", "bbtnPrint"}) {
        EXPECT_FALSE(Disabled.contains(QLatin1String(Button))) << Button;
    }
}

namespace {

const QString Printed = QStringLiteral("印刷しました  ");
const QString PrintFailed =
    QStringLiteral("印刷中にエラーが発生したため、印刷を中止しました  \r\n\r\nプリンタの状態を確認してください  ");

// A4 with margins it cannot print on: 6 mm left, 10 mm bottom and right, 15 mm top.
const TCupsServer::TQueue MemoQueue{QStringLiteral("VxMemo"), {{QStringLiteral("A4"), 595, 842, 17, 28, 567, 799}}};

// Starts Program, rings a call whose window pops up and presses its memo print; true once a box
// ended the print.
bool RingAndMemoPrint(TProgramHarness& Program)
{
    Program.SetSetting(QStringLiteral("OPERATION"), QStringLiteral("RecvViewPopup"), QStringLiteral("1"));
    Program.SetSetting(QStringLiteral("MEMO PRINT"), QStringLiteral("PrintMsg"), QStringLiteral("0"));
    // The start-up's notice, the set-up, the completion or the error.
    Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,OK,OK"));
    if (!Program.StartAndWaitForLine() || Program.Ring(QStringLiteral("0312345678")) != 0)
        return false;
    Program.AnswerDialog(QStringLiteral("ReceiveView"), {}, QStringLiteral("bbtnMemoPrint"));
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < TProgramHarness::Patience) {
        for (const QJsonObject& Box : Program.Boxes()) {
            const QString Text = Box.value(QStringLiteral("text")).toString();
            if (Text.startsWith(Printed) || Text == PrintFailed)
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// Where the memo's columns stand on the first page of File, in millimetres from the printable area's
// left edge (Left, in points from the sheet's): the labels' left edge and the values' left edge, taken
// on the first line whose label is followed by a value.
std::optional<std::pair<double, double>> MemoColumns(const QString& File, int Left)
{
    constexpr int Dpi = 150;
    const QImage Page = PdfPageImage(File, Dpi);
    if (Page.isNull())
        return std::nullopt;
    const auto Dark = [&Page](int X, int Y) { return qGray(Page.pixel(X, Y)) < 128; };
    const double MmPerPixel = 25.4 / Dpi;
    const double Origin = Left / 72.0 * 25.4;
    for (int Y = 0; Y < Page.height();) {
        int Bottom = Y;
        const auto RowInk = [&](int Row) {
            for (int X = 0; X < Page.width(); ++X)
                if (Dark(X, Row))
                    return true;
            return false;
        };
        if (!RowInk(Y)) {
            ++Y;
            continue;
        }
        while (Bottom < Page.height() && RowInk(Bottom))
            ++Bottom;
        QList<bool> Columns(Page.width(), false);
        for (int Row = Y; Row < Bottom; ++Row)
            for (int X = 0; X < Page.width(); ++X)
                Columns[X] = Columns[X] || Dark(X, Row);
        const int First = static_cast<int>(Columns.indexOf(true));
        // A gap of 2 mm or more parts the label from its value.
        for (int X = First, Gap = 0; X < Page.width(); ++X) {
            Gap = Columns[X] ? 0 : Gap + 1;
            if (Gap * MmPerPixel >= 2.0) {
                const int Value = static_cast<int>(Columns.indexOf(true, X));
                if (Value > 0)
                    return std::pair{First * MmPerPixel - Origin, Value * MmPerPixel - Origin};
                break;
            }
        }
        Y = Bottom;
    }
    return std::nullopt;
}

enum class TMemoQueue
{
    Ready,
    Refusing,
    Stopped,
};

struct TMemoCase
{
    const char* What;
    TMemoQueue Queue;
};

void PrintTo(const TMemoCase& Case, std::ostream* Out)
{
    *Out << Case.What;
}

const TMemoCase MemoCases[] = {
    {"a queue that takes it, laid out as on the PDF printer", TMemoQueue::Ready},
    {"a queue that refuses jobs", TMemoQueue::Refusing},
    {"a stopped queue", TMemoQueue::Stopped},
};

class MemoPrintCupsE2ETest : public ::testing::TestWithParam<TMemoCase>
{
};

} // namespace

// The memo print of the popped-up window on the system's default queue: a queue that takes it prints
// the memo with its labels and values as far apart, and as far from the edge, as the PDF printer puts
// them; a queue that cannot take it ends in the printer error, with nothing printed.
TEST_P(MemoPrintCupsE2ETest, AMemoOnAQueueIsLaidOutAsOnThePdfPrinterOrEndsInThePrinterError)
{
    const TMemoCase& Case = GetParam();
    TCupsServer Cups;
    if (!Cups.Error().isEmpty())
        GTEST_SKIP() << "no private print server: " << Cups.Error().toStdString();
    ASSERT_TRUE(Cups.AddQueue(MemoQueue)) << Cups.Error().toStdString();
    (void)Cups.Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), MemoQueue.Name});
    if (Case.Queue == TMemoQueue::Refusing)
        (void)Cups.Run(QStringLiteral("cupsreject"), {MemoQueue.Name});
    if (Case.Queue == TMemoQueue::Stopped)
        (void)Cups.Run(QStringLiteral("cupsdisable"), {MemoQueue.Name});

    TProgramHarness Program;
    Program.Environment().insert(QStringLiteral("CUPS_SERVER"), Cups.Socket());
    const QString Temp = Program.TempPath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(Temp));
    Program.Environment().insert(QStringLiteral("TMPDIR"), Temp);
    ASSERT_TRUE(RingAndMemoPrint(Program));
    QStringList Texts;
    for (const QJsonObject& Box : Program.Boxes())
        Texts << Box.value(QStringLiteral("text")).toString();
    EXPECT_EQ(QDir(Temp).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList());
    if (Case.Queue != TMemoQueue::Ready) {
        EXPECT_EQ(Texts.count(PrintFailed), 1) << Texts.join(u'|').toStdString();
        EXPECT_EQ(Texts.filter(Printed), QStringList());
        EXPECT_EQ(Cups.Jobs(MemoQueue.Name), QString());
        EXPECT_FALSE(QFileInfo::exists(Cups.Output(MemoQueue.Name)));
        return;
    }
    EXPECT_EQ(Texts.count(Printed), 1) << Texts.join(u'|').toStdString();
    ASSERT_TRUE(Cups.WaitForOutput(MemoQueue.Name)) << Cups.ErrorLog().toStdString();

    // The same memo on the PDF printer, where no print server is.
    TProgramHarness OnPdf;
    const QString Pdf = OnPdf.TempPath(QStringLiteral("memo.pdf"));
    OnPdf.Environment().insert(QStringLiteral("VX_PRINT_PDF"), Pdf);
    OnPdf.Environment().insert(QStringLiteral("CUPS_SERVER"), OnPdf.TempPath(QStringLiteral("no-cups.sock")));
    ASSERT_TRUE(RingAndMemoPrint(OnPdf));
    ASSERT_TRUE(OnPdf.WaitForBox(Printed));

    const auto Queued = MemoColumns(Cups.Output(MemoQueue.Name), MemoQueue.Papers[0].Left);
    const auto Filed = MemoColumns(Pdf, 0);
    ASSERT_TRUE(Queued && Filed);
    EXPECT_NEAR(Queued->first, Filed->first, 0.5) << "the labels' column";
    EXPECT_NEAR(Queued->second - Queued->first, Filed->second - Filed->first, 0.5) << "from the label to its value";
}

INSTANTIATE_TEST_SUITE_P(Queues, MemoPrintCupsE2ETest, ::testing::ValuesIn(MemoCases),
                         [](const ::testing::TestParamInfo<TMemoCase>& Info) { return std::to_string(Info.index); });
