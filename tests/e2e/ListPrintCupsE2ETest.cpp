// The list printing of the running program on real print queues: a private cupsd with three queues
// of PPDs of our own, two with margins it cannot print on that differ on every side and from paper to
// paper, one of them turning landscape pages the other way. What the queue makes of the job (after
// CUPS's own filters, as a printer receives it) is read back: its papers, their turn, the copies,
// and where the ink lies.
#include "tests/support/CupsFixture.h"
#include "tests/support/ManyCalls.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ProgramHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A4, B5 (the Japanese B5, 182 x 257 mm, as Japanese printers name it) and A3 in points; the uneven
// queue's printable areas (left, bottom, right, top from the lower left): on A4 and B5 6 mm left,
// 10 mm bottom, 10 mm right, 15 mm top; on A3 every margin another, two wider and two narrower.
const TCupsServer::TQueue Plain{
    QStringLiteral("VxPlain"),
    {{QStringLiteral("A4"), 595, 842, 12, 12, 583, 830}, {QStringLiteral("B5"), 516, 729, 12, 12, 504, 717}}};
const TCupsServer::TQueue Uneven{QStringLiteral("VxUneven"),
                                 {{QStringLiteral("A4"), 595, 842, 17, 28, 567, 799},
                                  {QStringLiteral("B5"), 516, 729, 17, 28, 488, 686},
                                  {QStringLiteral("A3"), 842, 1191, 30, 60, 802, 1166}}};
const TCupsServer::TQueue Turned{
    QStringLiteral("VxTurned"), {{QStringLiteral("A4"), 595, 842, 17, 28, 567, 799}}, 300, true};

struct TSheetCase
{
    const char* What;
    const TCupsServer::TQueue* Queue;
    int Paper;     // into the queue's papers
    QString Shown; // the paper as the set-up lists it
    int PaperCode; // as LstPrint.pi keeps it
    bool Landscape;
    int Copies;
};

// A row is named by what it prints, in the test's name and in a failure.
void PrintTo(const TSheetCase& Case, std::ostream* Out)
{
    *Out << Case.What;
}

const TSheetCase SheetCases[] = {
    {"B5 landscape, three copies", &Uneven, 1, QStringLiteral("JIS B5"), 13, true, 3},
    {"A3 upright, a paper with margins of its own", &Uneven, 2, QStringLiteral("A3"), 8, false, 1},
    {"A3 landscape", &Uneven, 2, QStringLiteral("A3"), 8, true, 1},
    {"A4 landscape on a queue that turns it to the right", &Turned, 0, QStringLiteral("A4"), 9, true, 1},
};

// In the running program's list print window: chooses the queue, paper, orientation and copies in
// "設定", opens the list and prints every call.
void ChooseAndPrint(TProgramHarness& Program, const QString& Queue, const QString& Paper, bool Landscape, int Copies)
{
    Program.AnswerDialog(QStringLiteral("ListPrint"), {}, QStringLiteral("btnPrinterSetup"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("PrinterSetup")));
    // The printer first, as a person picks it: its papers fill the paper list.
    Program.ScriptLine({{QStringLiteral("window"), QStringLiteral("PrinterSetup")},
                        {QStringLiteral("fields"), QJsonObject{{QStringLiteral("cbxPrinter"), Queue}}}});
    Program.AnswerDialog(QStringLiteral("PrinterSetup"),
                         {{QStringLiteral("cbxPaper"), Paper},
                          {QStringLiteral("cbxOrientation"), Landscape ? QStringLiteral("横") : QStringLiteral("縦")},
                          {QStringLiteral("edtCopies"), QString::number(Copies)}},
                         QStringLiteral("btnOk"));
    Program.AnswerDialog(QStringLiteral("ListPrint"), {}, QStringLiteral("btnList"));
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("RecvHisListPrintList")));
    Program.AnswerDialog(QStringLiteral("RecvHisListPrintList"), {}, QStringLiteral("btnPrint"));
}

// The running program with its list print window open, on the private server's queues.
class TCupsListPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Cups.Error().isEmpty())
            GTEST_SKIP() << "no private print server: " << Cups.Error().toStdString();
        ASSERT_TRUE(Cups.AddQueue(Plain) && Cups.AddQueue(Uneven) && Cups.AddQueue(Turned))
            << Cups.Error().toStdString();
        Program.Environment().insert(QStringLiteral("CUPS_SERVER"), Cups.Socket());
        ASSERT_TRUE(QDir().mkpath(Temp));
        Program.Environment().insert(QStringLiteral("TMPDIR"), Temp);
        // The start-up's notice, the question before printing, the completion or the error.
        Program.Environment().insert(QStringLiteral("VX_MSGBOX_ANSWERS"), QStringLiteral("OK,Yes,OK"));
        // Every rule on, the date at the top left and the page number at the bottom right, no
        // margin: the ink reaches each edge of the printable area.
        for (const auto& [Key, Value] :
             {std::pair("DataSelect", "2"), std::pair("ViewDate", "1"), std::pair("DatePosX", "0"),
              std::pair("DatePosY", "0"), std::pair("ViewPage", "1"), std::pair("PagePosX", "2"),
              std::pair("PagePosY", "1"), std::pair("PageType", "3"), std::pair("Line1", "1"), std::pair("Line2", "1"),
              std::pair("Line3", "1"), std::pair("Line4", "1"), std::pair("Line5", "1"), std::pair("Line6", "1"),
              std::pair("HeaderColorExists", "1"), std::pair("HeaderColor", "8421504")})
            Program.SetSetting(QStringLiteral("LIST PRINT"), QLatin1String(Key), QLatin1String(Value));
        Program.SetSetting(QStringLiteral("LIST PRINT LAYOUT RECVHIS"), QStringLiteral("ItemNo"),
                           QStringLiteral("1,2,3,4,6,8,25"));
        Program.SetSetting(QStringLiteral("LIST PRINT LAYOUT RECVHIS"), QStringLiteral("ItemSize"),
                           QStringLiteral("5,10,8,13,50,14,200"));
        if (Written > 0)
            WriteManyCalls(Program.DataFolder(), Written);
        ASSERT_TRUE(Program.StartAndWaitForLine());
        for (int I = 0; Written == 0 && I < Calls; ++I) {
            ASSERT_EQ(Program.Ring(QStringLiteral("03%1").arg(11110000 + I)), 0);
        }
        ASSERT_TRUE(Program.WaitForRows(Written > 0 ? Written : Calls));
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("MainForm")));
        Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmListPrint"));
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("ListPrint")));
    }

    static constexpr int Calls = 60;
    // Calls written before the start instead of the Calls rung.
    int Written = 0;
    TCupsServer Cups;
    TProgramHarness Program;
    const QString Temp = Program.TempPath(QStringLiteral("tmp"));
};

class ListPrintCupsE2ETest : public TCupsListPrint, public ::testing::WithParamInterface<TSheetCase>
{
protected:
    // Chooses the queue, paper, orientation and copies in "設定", then prints every call.
    void SetUpAndPrint(const QString& Queue, const QString& Paper, bool Landscape, int Copies)
    {
        ChooseAndPrint(Program, Queue, Paper, Landscape, Copies);
        ASSERT_TRUE(Program.WaitForBox(QStringLiteral("一覧表の印刷が完了しました  ")));
        ASSERT_TRUE(Cups.WaitForOutput(Queue)) << Cups.ErrorLog().toStdString();
    }

    // pdfinfo's lines of the queue's output.
    [[nodiscard]] QString Info(const QString& Queue) const
    {
        return RunPdfTool(QStringLiteral("pdfinfo"), {Cups.Output(Queue)});
    }
};

// Page 1 of a queue's output as the sheet comes out of the printer, at 72 per inch (one pixel a point).
QImage Sheet(const QString& File)
{
    QTemporaryDir Out;
    (void)RunPdfTool(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                      QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                      File, Out.filePath(QStringLiteral("sheet"))});
    return QImage(Out.filePath(QStringLiteral("sheet.png")));
}

// The box around every pixel darker than light grey.
QRect InkBox(const QImage& Image)
{
    QRect Box;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (qGray(Image.pixel(X, Y)) < 200)
                Box |= QRect(X, Y, 1, 1);
    return Box;
}

} // namespace

// The set-up's choice is what the queue gets: the queue, paper, turn and copies; it is kept in
// LstPrint.pi; and the ink of the page stays inside the printable area of that paper's sheet,
// reaching to its edges, upright and turned whichever way the queue turns it.
TEST_P(ListPrintCupsE2ETest, TheSetUpChoosesQueuePaperTurnAndCopiesAndTheInkStaysPrintable)
{
    const TSheetCase& Case = GetParam();
    const TCupsServer::TQueue& Queue = *Case.Queue;
    const TCupsServer::TQueue::TPaper& Paper = Queue.Papers[Case.Paper];
    SetUpAndPrint(Queue.Name, Case.Shown, Case.Landscape, Case.Copies);

    QFile Stored(Program.SettingsFolder() + QStringLiteral("LstPrint.pi"));
    ASSERT_TRUE(Stored.open(QIODevice::ReadOnly));
    const QByteArray Mode = Stored.readAll().mid(4);
    ASSERT_GT(Mode.size(), 56);
    EXPECT_EQ(QString::fromLatin1(Mode.left(32)).remove(QChar(0)), Queue.Name);
    EXPECT_EQ(qFromLittleEndian<quint16>(Mode.constData() + 44), Case.Landscape ? 2 : 1) << "orientation";
    EXPECT_EQ(qFromLittleEndian<quint16>(Mode.constData() + 54), Case.Copies) << "copies";
    EXPECT_EQ(qFromLittleEndian<quint16>(Mode.constData() + 46), Case.PaperCode) << "paper";

    const QString Pages = Info(Queue.Name);
    const int Printed = PdfPages(Cups.Output(Queue.Name));
    EXPECT_TRUE(Pages.contains(
        QRegularExpression(QStringLiteral(R"(Page size:\s+(%1 x %2|%2 x %1) pts)").arg(Paper.Width).arg(Paper.Height))))
        << Pages.toStdString();
    EXPECT_EQ(Printed % Case.Copies, 0) << "each page as many times as there are copies";
    EXPECT_GE(Printed, 2 * Case.Copies);
    EXPECT_FALSE(QFileInfo::exists(Cups.Output(Plain.Name)));

    // The sheet as it leaves the printer: upright, a landscape page turned onto it.
    const QImage Image = Sheet(Cups.Output(Queue.Name));
    ASSERT_EQ(Image.size(), QSize(Paper.Width, Paper.Height));
    const QRect Printable(QPoint(Paper.Left, Paper.Height - Paper.Top),
                          QPoint(Paper.Right - 1, Paper.Height - Paper.Bottom - 1));
    const QRect Ink = InkBox(Image);
    EXPECT_TRUE(Printable.adjusted(-1, -1, 1, 1).contains(Ink))
        << "ink " << Ink.x() << "," << Ink.y() << " " << Ink.width() << "x" << Ink.height() << " printable "
        << Printable.x() << "," << Printable.y() << " " << Printable.width() << "x" << Printable.height();
    // The rules of a table wider than the page run along its whole width, from edge to edge of the
    // printable area (the sheet's height once the page is turned); the date and the page number
    // stand at its other two edges.
    const int TopAndBottom = Case.Landscape ? 2 : 12;
    const int LeftAndRight = Case.Landscape ? 12 : 2;
    EXPECT_LE(qAbs(Ink.top() - Printable.top()), TopAndBottom) << Ink.top();
    EXPECT_LE(qAbs(Ink.bottom() - Printable.bottom()), TopAndBottom) << Ink.bottom();
    EXPECT_LE(qAbs(Ink.left() - Printable.left()), LeftAndRight) << Ink.left();
    EXPECT_LE(qAbs(Ink.right() - Printable.right()), LeftAndRight) << Ink.right();
}

INSTANTIATE_TEST_SUITE_P(Sheets, ListPrintCupsE2ETest, ::testing::ValuesIn(SheetCases),
                         [](const ::testing::TestParamInfo<TSheetCase>& Info) { return std::to_string(Info.index); });

namespace {

// What becomes of a list print on a queue before it is done: the user's cancel at the progress
// window, the program's end (a log-out), or a queue that cannot take it now.
enum class TCut
{
    Cancel,
    Terminate,
    Killed,
    Refusing,
    Stopped,
    ServerGone,
};

struct TCutCase
{
    const char* What;
    TCut Cut;
};

void PrintTo(const TCutCase& Case, std::ostream* Out)
{
    *Out << Case.What;
}

const TCutCase CutCases[] = {
    {"cancelled at the progress window", TCut::Cancel},
    {"the program ended mid-job", TCut::Terminate},
    {"the program killed mid-job, its file removed by the next print", TCut::Killed},
    {"a queue that refuses jobs", TCut::Refusing},
    {"a stopped queue", TCut::Stopped},
    {"the print server gone", TCut::ServerGone},
};

const QString PrintFailed =
    QStringLiteral("印刷中にエラーが発生したため、印刷を中止しました  \r\n\r\nプリンタの状態を確認してください  ");

// Enough calls for a job of many pages, still being drawn when it is cut off.
class ListPrintCupsCutE2ETest : public TCupsListPrint, public ::testing::WithParamInterface<TCutCase>
{
protected:
    ListPrintCupsCutE2ETest() { Written = 6000; }
};

} // namespace

// A job cut off before it was whole prints nothing: no job reaches the queue, no page is logged,
// nothing is left in the temporary folder, and no box says it was printed. A queue that cannot
// take the job ends in the printer error, never in a file nobody asked for.
TEST_P(ListPrintCupsCutE2ETest, AJobCutOffPrintsNothingAndOnlyAFaultSaysSo)
{
    const TCutCase& Case = GetParam();
    if (Case.Cut == TCut::Refusing)
        (void)Cups.Run(QStringLiteral("cupsreject"), {Plain.Name});
    if (Case.Cut == TCut::Stopped)
        (void)Cups.Run(QStringLiteral("cupsdisable"), {Plain.Name});
    const bool Fault = Case.Cut != TCut::Cancel && Case.Cut != TCut::Terminate && Case.Cut != TCut::Killed;
    // The queue is chosen while the server runs; it goes only once the list is up.
    const auto ChooseQueueAndList = [this] {
        Program.AnswerDialog(QStringLiteral("ListPrint"), {}, QStringLiteral("btnPrinterSetup"));
        Program.AnswerDialog(QStringLiteral("PrinterSetup"), {{QStringLiteral("cbxPrinter"), Plain.Name}},
                             QStringLiteral("btnOk"));
        Program.AnswerDialog(QStringLiteral("ListPrint"), {}, QStringLiteral("btnList"));
    };
    const auto Spools = [this] {
        return QDir(Temp).entryList({QStringLiteral("vxprint-*.pdf")}, QDir::Files | QDir::Hidden);
    };
    ChooseQueueAndList();
    ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("RecvHisListPrintList")));
    if (Case.Cut == TCut::ServerGone)
        Cups.Stop();
    Program.AnswerDialog(QStringLiteral("RecvHisListPrintList"), {}, QStringLiteral("btnPrint"));
    if (Case.Cut == TCut::Cancel)
        Program.AnswerDialog(QStringLiteral("PrintProgress"), {}, QStringLiteral("btnCancel"));

    if (Fault) {
        ASSERT_TRUE(Program.WaitForBox(PrintFailed));
    } else {
        ASSERT_TRUE(Program.WaitForWindow(QStringLiteral("PrintProgress")));
        if (Case.Cut == TCut::Terminate) {
            ASSERT_TRUE(Program.Terminate());
            EXPECT_EQ(Program.ExitCode(), 0);
        } else if (Case.Cut == TCut::Killed) {
            // Killed, the program leaves its half-drawn document behind; started again, its next
            // print (cancelled in turn) removes it.
            Program.Kill();
            ASSERT_EQ(Spools().size(), 1);
            Program.Environment().insert(QStringLiteral("VX_DIALOG_ANSWERS"),
                                         Program.TempPath(QStringLiteral("dialogs-again.jsonl")));
            ASSERT_TRUE(Program.StartAndWaitForLine());
            Program.AnswerDialog(QStringLiteral("MainForm"), {}, QStringLiteral("mmListPrint"));
            ChooseQueueAndList();
            Program.AnswerDialog(QStringLiteral("RecvHisListPrintList"), {}, QStringLiteral("btnPrint"));
            Program.AnswerDialog(QStringLiteral("PrintProgress"), {}, QStringLiteral("btnCancel"));
            QElapsedTimer Clock;
            Clock.start();
            while (!Spools().isEmpty() && Clock.elapsed() < TProgramHarness::Patience)
                QThread::msleep(100);
        } else {
            ASSERT_TRUE(Program.WaitUntilFree(QStringLiteral("RecvHisListPrintList")));
        }
    }
    QStringList Texts;
    for (const QJsonObject& Box : Program.Boxes())
        if (Box.contains(QStringLiteral("text")))
            Texts << Box.value(QStringLiteral("text")).toString();
    EXPECT_EQ(Texts.filter(QStringLiteral("一覧表の印刷が完了しました")), QStringList());
    EXPECT_EQ(Texts.count(PrintFailed), Fault ? 1 : 0) << Texts.join(u'|').toStdString();
    if (Case.Cut != TCut::ServerGone) {
        EXPECT_EQ(Cups.Jobs(Plain.Name), QString());
    }
    EXPECT_FALSE(Cups.PageLog().contains(Plain.Name)) << Cups.PageLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Cups.Output(Plain.Name)));
    EXPECT_EQ(QDir(Temp).entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cuts, ListPrintCupsCutE2ETest, ::testing::ValuesIn(CutCases),
                         [](const ::testing::TestParamInfo<TCutCase>& Info) { return std::to_string(Info.index); });
