/*
 * Tests the list print windows for the call history and the directory: they page the table's rows
 * on screen, take a range or a selection, ask for confirmation and print to a PDF whose pages and
 * text are read back with pdfinfo and pdftotext. SetUp resets the global settings, points the data
 * and settings paths at a fresh folder, registers a "PDF" printer and routes its output through
 * VX_PRINT_PDF to a temporary file. Configure loads print settings from an in-memory ini into the
 * TListPrintModel that each window is built on. PrintedRows turns the printed text into
 * number-and-telephone pairs, which the tests compare with the window's own cells.
 */
#include "calls/HisSch.h"
#include "calls/PgJump.h"
#include "directory/search/MeiboSch.h"
#include "main/common/CommonFonts.h"
#include "main/controls/MyHdCtrl.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/print/Printing.h"
#include "tests/support/OwnTables.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ProgramListData.h"
#include "tests/support/RecvData.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/WhenModal.h"
#include "tests/unit/FakePrinters.h"
#include "tests/unit/HisTableFixture.h"
#include "tests/unit/MeiboTableFixture.h"
#include "transfer/common/RangeSpc.h"
#include "transfer/print/ListPrt.h"
#include "transfer/print/ListPrtDlg.h"
#include "transfer/print/lists/AMLPLst.h"
#include "transfer/print/lists/PrintProgress.h"
#include "transfer/print/lists/RHLPLst.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A list print window over the fixture tables, printing to a PDF file of its own.
class ListPrintListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = TSettings();
        // The on-screen list holds 10 rows a page, apart from RecordsPerPage, which paginates the
        // printout: with 11 calls, page 1 shows 10 rows and page 2 shows 1.
        Settings.ListMaxCount = 10;
        Settings.DataPath = Data.Folder;
        SettingsPath = Data.Folder;
        Printers.Add(QStringLiteral("PDF"), PdfPrinterCaps());
        Pdf = Out.filePath(QStringLiteral("list.pdf"));
        // Every print in a test writes over this one file, so each check reads the latest job.
        qputenv("VX_PRINT_PDF", QFile::encodeName(Pdf));
    }
    void TearDown() override
    {
        Settings = TSettings();
        SettingsPath.clear();
        qunsetenv("VX_PRINT_PDF");
        // Failure injection is static state, reset here so that one failing test cannot leave
        // later prints failing.
        TListPrintList::FailAtPageForTests(0);
    }
    void AddCalls(
        int Count, const std::function<THisFixtureRow(int)>& Make = [](int I) { return GeneratedRow(I); })
    {
        TTableUse Use(*DMVxRelvo16, TDataTable::RecvHis);
        // Rows are appended under a TTableUse on the program-wide module's RecvHis table.
        AppendHistoryRows(*RecvHisTable, Count, Make);
    }
    // The settings as the list print window hands them over: the running number and the number (the
    // history) or the first number (the directory), RecordsPerPage rows a page.
    void Configure(int Source, int DataSelect, int RecordsPerPage, int Copies = 1)
    {
        TMemIniFile Ini(Data.Folder + QStringLiteral("VxRelvo16.ini"));
        // Layout items 1,4 with widths 5 and 13 give two printed cells a row, which PrintedRows
        // relies on; DataSelect 2 prints all matching records, 1 asks for a range and 0 prints the
        // selected rows, as the confirmation texts in the tests show.
        Ini.FromBytes(QStringLiteral("[LIST PRINT]\nPrintSource=%1\nDataSelect=%2\nCopies=%3\nViewDate=0\nViewPage=0\n"
                                     "[LIST PRINT LAYOUT RECVHIS]\nItemNo=1,4\nItemSize=5,13\n"
                                     "[LIST PRINT LAYOUT MEIBO]\nItemNo=1,2\nItemSize=5,13\n")
                          .arg(Source)
                          .arg(DataSelect)
                          .arg(Copies)
                          .toUtf8());
        Model.LoadPrintSettings(Ini, Data.Folder + QStringLiteral("LstPrint.pi"));
        // Set after loading, so it overrides the loaded value and a test chooses the print page
        // size directly.
        Model.RecordsPerPage = RecordsPerPage;
    }
    [[nodiscard]] int PdfPages() const
    {
        QProcess Info;
        Info.start(QStringLiteral("pdfinfo"), {Pdf});
        // A missing tool or file leaves no "Pages:" line, and the result is then -1.
        Info.waitForFinished();
        for (const QByteArray& Line : Info.readAllStandardOutput().split('\n'))
            if (Line.startsWith("Pages:"))
                return Line.mid(6).trimmed().toInt();
        return -1;
    }
    // The printed text, page by page.
    [[nodiscard]] QStringList PdfText() const
    {
        QProcess Text;
        Text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
        Text.waitForFinished();
        // pdftotext ends each page with a form feed, so splitting leaves an empty last piece,
        // which is dropped below.
        QStringList Pages = QString::fromUtf8(Text.readAllStandardOutput()).split(u'\f');
        if (!Pages.isEmpty() && Pages.last().trimmed().isEmpty())
            Pages.removeLast();
        return Pages;
    }
    // The cell texts printed, one list per printed row: the number and the telephone number.
    [[nodiscard]] QList<QStringList> PrintedRows() const
    {
        QList<QStringList> Rows;
        for (const QString& Page : PdfText())
            for (const QString& Line : Page.split(u'\n')) {
                // A line counts as a row only if it has exactly two cells and the first is an
                // integer, so headers and titles fall out; "  3   03-1234-5678" gives {"3",
                // "03-1234-5678"}, and a cell holding spaces would split and be dropped.
                const QStringList Cells = Line.simplified().split(u' ', Qt::SkipEmptyParts);
                bool Number = false;
                // The comma expression runs toInt for its ok flag, then tests that flag.
                if (Cells.size() == 2 && (Cells[0].toInt(&Number), Number))
                    Rows << Cells;
            }
        return Rows;
    }
    static QString Tel(const TFileExportList& List, int Row, int Column = 3)
    {
        // value() gives an empty string for a column the row lacks; column 3 holds the telephone
        // number in the history list, and the copies test reads column 1 in the directory list.
        return List.LineCells(Row).value(Column);
    }

    TRecvData Data;
    TFakePrinters Printers;
    QTemporaryDir Out;
    QString Pdf;
    TListPrintModel Model;
};

int Page(const TFileExportList& List)
{
    return List.Pages().CurrentPage;
}

} // namespace

TEST_F(ListPrintListTest, PagesAtThePageSizeAndOneMore)
{
    // 10 calls exactly fill one screen page, so the page buttons stay hidden.
    Configure(SourceRecvHis, 2, 5);
    AddCalls(10);
    {
        TRecvHisListPrintList List(ProgramListData(), Model);
        List.show();
        EXPECT_EQ(List.windowTitle(), QStringLiteral("一覧表印刷　着信対応履歴一覧"));
        EXPECT_EQ(List.property("HelpContext").toInt(), 77);
        EXPECT_EQ(List.btnPrint->text(), QStringLiteral("印刷(&L)"));
        EXPECT_EQ(List.findChild<QListWidget*>(QStringLiteral("lbxRecvHis")), List.lbxRecvHis);
        EXPECT_EQ(List.findChild<TMyHeaderControl*>(QStringLiteral("myhcRecvHis")), List.myhcRecvHis);
        EXPECT_EQ(List.lbxRecvHis->count(), 10);
        EXPECT_FALSE(List.bbtnPageJump->isVisible());
        EXPECT_FALSE(List.bbtnPageNext->isVisible());
        // By the end of this block, when the window is destroyed, the new width of section 3 is in
        // the settings file under List4.
        List.myhcRecvHis->Sections()[3].SetWidth(150);
    }
    // The print list keeps its own column widths, apart from the export list of the same table.
    {
        const TMemIniFile Ini(SettingsFileName());
        EXPECT_EQ(Ini.ReadInteger(QStringLiteral("LIST PRINT RECVHIS LIST"), QStringLiteral("List4"), 0), 150);
        EXPECT_TRUE(Ini.ValueExists(QStringLiteral("LIST PRINT RECVHIS LIST"), QStringLiteral("List11")));
        EXPECT_FALSE(Ini.SectionExists(QStringLiteral("FILE EXPORT RECVHIS LIST")));
    }
    // An 11th call goes past the 10-row screen page, so a second page appears holding only it,
    // numbered 11.
    AddCalls(1, [](int) { return GeneratedRow(100); });
    TRecvHisListPrintList List(ProgramListData(), Model);
    List.show();
    EXPECT_TRUE(List.bbtnPageJump->isVisible());
    List.bbtnPageNext->click();
    ASSERT_EQ(List.lbxRecvHis->count(), 1);
    EXPECT_EQ(List.LineCells(0).value(0), QStringLiteral("11"));

    // Page Up on the first row goes back with the last row focused; Page Down on it goes on again.
    List.lbxRecvHis->setCurrentRow(0);
    QTest::keyClick(List.lbxRecvHis, Qt::Key_PageUp);
    EXPECT_EQ(Page(List), 1);
    EXPECT_EQ(List.lbxRecvHis->currentRow(), 9);
    QTest::keyClick(List.lbxRecvHis, Qt::Key_PageDown);
    EXPECT_EQ(Page(List), 2);
    EXPECT_EQ(List.lbxRecvHis->currentRow(), 0);
    List.lbxRecvHis->setFocus();
    // Return in the list moves focus to Print.
    QTest::keyClick(List.lbxRecvHis, Qt::Key_Return);
    EXPECT_EQ(List.focusWidget(), List.btnPrint);
}

TEST_F(ListPrintListTest, EmptyDateNoMatchAndTheRangeAfterSearchAndSort)
{
    Configure(SourceRecvHis, 2, 5);
    AddCalls(3, [](int I) {
        THisFixtureRow Row = GeneratedRow(I);
        // Row 2 gets no time at all.
        if (I == 2)
            Row.When = 0;
        return Row;
    });
    {
        TRecvHisListPrintList List(ProgramListData(), Model);
        List.show();
        // The call without a time sorts first by time, so it is the last of the newest-first list.
        EXPECT_EQ(List.LineCells(2).value(1), QString());
        EXPECT_EQ(List.LineCells(2).value(2), QString());
        EXPECT_FALSE(List.LineCells(1).value(1).isEmpty());
        // Registered before the click, so it can act on the search dialog that the click opens.
        WhenModal<THistorySearch>([](THistorySearch* Dialog) {
            Dialog->edtCorpKanji->setText(QStringLiteral("誰もいない"));
            Dialog->btnSearch->click();
        });
        List.btnSearch->click();
        // A search without matches shows dashes for the count and the page instead of numbers.
        EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： ---"));
        EXPECT_EQ(List.StatusPanels[1]->text(), QStringLiteral("ページ ： ---"));
        EXPECT_EQ(List.focusWidget(), List.btnSearch);
    }

    {
        TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
        // Twelve directory rows are more than one 10-row screen page, so a page jump is offered.
        AppendMeiboRows(*MeiboTable, 12, GeneratedMeiboRow);
    }
    Configure(SourceMeibo, 1, 5);
    TAddMeiboListPrintList List(ProgramListData(), Model);
    List.show();
    EXPECT_EQ(List.windowTitle(), QStringLiteral("一覧表印刷　登録名簿一覧"));
    EXPECT_EQ(List.findChild<QListWidget*>(QStringLiteral("lbxAddMeibo")), List.lbxAddMeibo);
    EXPECT_EQ(List.findChild<TMyHeaderControl*>(QStringLiteral("myhcMeibo")), List.myhcMeibo);
    // The range ends at the last of the 12 rows.
    EXPECT_EQ(List.Range().Last, 12);
    // The directory's page jump opens on its own help page, not the history's.
    ASSERT_TRUE(List.bbtnPageJump->isVisible());
    WhenModal<TPageJump>([](TPageJump* Dialog) {
        EXPECT_EQ(Dialog->property("HelpContext").toInt(), 37);
        Dialog->btnCancel->click();
    });
    List.bbtnPageJump->click();
    // A range chosen and then a new order keeps the range; a search sets it to the matches.
    {
        // Answering No to the confirmation prints nothing, but the chosen range 2 to 4 stays.
        TScriptedBoxes Boxes("No");
        WhenModal<TRangeSpc>([](TRangeSpc* Dialog) {
            EXPECT_EQ(Dialog->property("HelpContext").toInt(), 77);
            Dialog->SetRange(2, 4, 12);
            Dialog->btnDecision->click();
        });
        List.btnPrint->click();
    }
    List.SortButtons[3]->click();
    EXPECT_EQ(List.Range().First, 2);
    EXPECT_EQ(List.Range().Last, 4);
    WhenModal<TMeiboSearch>([](TMeiboSearch* Dialog) {
        Dialog->edtNameKanji->setText(QStringLiteral("山田"));
        Dialog->btnSearch->click();
    });
    List.btnSearch->click();
    EXPECT_EQ(List.Range().First, 1);
    // A search with no matches still leaves Last at 1, hence the max.
    EXPECT_EQ(List.Range().Last, std::max(1, List.Pages().TotalRows));
    EXPECT_FALSE(QFile::exists(Pdf)) << "No prints nothing";
    SaveScreenshot(List, QStringLiteral("AddMeiboListPrintList"));
}

TEST_F(ListPrintListTest, RangesPrintTheirRecordsAndStopAtTheRangesLastPage)
{
    Configure(SourceRecvHis, 1, 5);
    AddCalls(25);
    TRecvHisListPrintList List(ProgramListData(), Model);
    List.show();
    {
        TScriptedBoxes Boxes("Yes");
        WhenModal<TRangeSpc>([](TRangeSpc* Dialog) {
            // Position 3 alone: the message names one record, and the print has one row, numbered
            // 1, holding list row 2 because positions are 1-based.
            Dialog->SetRange(3, 3, 25);
            Dialog->btnDecision->click();
        });
        List.btnPrint->click();
        EXPECT_EQ(Boxes.Texts(), QStringList({QStringLiteral("3件目のデータを印刷します  \r\nよろしいですか？  "),
                                              QStringLiteral("一覧表の印刷が完了しました  ")}));
    }
    EXPECT_EQ(PdfPages(), 1);
    EXPECT_EQ(PrintedRows(), QList<QStringList>({{QStringLiteral("1"), Tel(List, 2)}}));

    // Positions 6 to 15, two full pages, with matching records after them: no third page.
    {
        TScriptedBoxes Boxes("Yes");
        WhenModal<TRangeSpc>([](TRangeSpc* Dialog) {
            // Positions 6 to 15 are 10 records, at 5 a page two pages; printing stops there
            // although 25 records match.
            Dialog->SetRange(6, 15, 25);
            Dialog->btnDecision->click();
        });
        List.btnPrint->click();
        EXPECT_EQ(Boxes.Texts().value(0),
                  QStringLiteral("6件目から15件目までの\r\n10件のデータを印刷します  \r\nよろしいですか？  "));
    }
    EXPECT_EQ(PdfPages(), 2);
    const QList<QStringList> Rows = PrintedRows();
    ASSERT_EQ(Rows.size(), 10);
    // Printed numbering starts at 1 whatever the position: position 6 is list row 5 and prints as
    // 1, and numbering runs on across pages to 10.
    EXPECT_EQ(Rows[0], QStringList({QStringLiteral("1"), Tel(List, 5)}));
    EXPECT_EQ(Rows[9][0], QStringLiteral("10"));
}

TEST_F(ListPrintListTest, AListHandedAModuleOfItsOwnPrintsThatModulesCalls)
{
    Configure(SourceRecvHis, 2, 5);
    AddCalls(4); // the program-wide module's, which are not this list's
    TOwnTables Own;
    Own.AddCall(0, QStringLiteral("03-1111-1111"));
    Own.AddCall(1, QStringLiteral("03-2222-2222"));
    QList<QStringList> Expected;
    {
        // The list gets its own module, settings and data folder instead of ProgramListData, so it
        // sees only Own's two calls.
        TRecvHisListPrintList List({Own.Module, Settings, Data.Folder}, Model);
        List.show();
        ASSERT_EQ(List.Pages().TotalRows, 2);
        // Expected is captured while the window exists, because Tel reads its cells.
        Expected = {{QStringLiteral("1"), Tel(List, 0)}, {QStringLiteral("2"), Tel(List, 1)}};
        TScriptedBoxes Boxes("Yes");
        List.btnPrint->click();
    }
    // Row 0 holds the number that was added second.
    EXPECT_EQ(Expected[0][1], QStringLiteral("03-2222-2222"));
    EXPECT_EQ(PrintedRows(), Expected);
    // Once the window is gone, the own module's history table has no open users left.
    EXPECT_EQ(Own.Module.RecvHisOpenCount(), 0);
    EXPECT_TRUE(Own.OutOfGlobalReach());
}

TEST_F(ListPrintListTest, AllMatchingRecordsInListOrderAndSelectedRows)
{
    // 4 records a print page.
    Configure(SourceRecvHis, 2, 4);
    AddCalls(25);
    TRecvHisListPrintList List(ProgramListData(), Model);
    List.show();
    WhenModal<THistorySearch>([](THistorySearch* Dialog) {
        Dialog->edtCorpKanji->setText(QStringLiteral("さくら"));
        Dialog->btnSearch->click();
    });
    List.btnSearch->click();
    // 8 of the 25 calls match; they fit on one 10-row screen page, so the list's rows are all the
    // matches in list order.
    const int Matching = List.Pages().TotalRows;
    ASSERT_EQ(Matching, 8);
    QStringList Expected;
    for (int Row = 0; Row < List.lbxRecvHis->count(); ++Row)
        Expected << Tel(List, Row);
    {
        TScriptedBoxes Boxes("Yes");
        List.btnPrint->click();
        EXPECT_EQ(Boxes.Texts().value(0),
                  QStringLiteral("検索条件にマッチしたデータ 8件すべてを印刷します  \r\nよろしいですか？  "));
    }
    // 8 matches at 4 a page make 2 pages.
    EXPECT_EQ(PdfPages(), 2);
    QStringList Printed;
    for (const QStringList& Row : PrintedRows())
        Printed << Row.value(1);
    EXPECT_EQ(Printed, Expected);

    // Rows 2 and 5 of the page, numbered 1 and 2.
    Model.PrintSettings.DataSelect = 0;
    List.lbxRecvHis->clearSelection();
    List.lbxRecvHis->item(1)->setSelected(true);
    List.lbxRecvHis->item(4)->setSelected(true);
    {
        TScriptedBoxes Boxes("Yes");
        List.btnPrint->click();
        EXPECT_EQ(Boxes.Texts().value(0), QStringLiteral("2件のデータを印刷します  \r\nよろしいですか？  "));
    }
    EXPECT_EQ(PrintedRows(),
              QList<QStringList>({{QStringLiteral("1"), Tel(List, 1)}, {QStringLiteral("2"), Tel(List, 4)}}));
}

TEST_F(ListPrintListTest, CopiesNoAndAFailingPrinter)
{
    // Three copies at 5 records a page.
    Configure(SourceMeibo, 2, 5, 3);
    {
        TTableUse Use(*DMVxRelvo16, TDataTable::Meibo);
        AppendMeiboRows(*MeiboTable, 7, GeneratedMeiboRow);
    }
    TAddMeiboListPrintList List(ProgramListData(), Model);
    List.show();
    {
        TScriptedBoxes Boxes("No");
        List.btnPrint->click();
        EXPECT_EQ(Boxes.Texts(),
                  QStringList{QStringLiteral("登録されているデータ 7件すべてを印刷します  \r\nよろしいですか？  ")});
    }
    // Answering No to the confirmation creates no file.
    EXPECT_FALSE(QFile::exists(Pdf));

    {
        TScriptedBoxes Boxes("Yes");
        List.btnPrint->click();
    }
    // 7 records at 5 a page make 2 pages, and three copies make 6.
    EXPECT_EQ(PdfPages(), 6) << "three copies of two pages";
    // pdfinfo's output includes the job's document name.
    EXPECT_TRUE(RunPdfTool(QStringLiteral("pdfinfo"), {Pdf}).contains(QStringLiteral("一覧表データ")));
    const QList<QStringList> Rows = PrintedRows();
    // 21 rows, 7 per copy; each copy numbers from 1, so row 7 opens the second copy and row 20
    // ends the third as 7.
    ASSERT_EQ(Rows.size(), 21);
    EXPECT_EQ(Rows[7], QStringList({QStringLiteral("1"), Tel(List, 0, 1)}));
    EXPECT_EQ(Rows[20][0], QStringLiteral("7"));
    QFile::remove(Pdf);

    // The printer gives up as the second page starts: a message, no file, no completion.
    TListPrintList::FailAtPageForTests(2);
    {
        TScriptedBoxes Boxes("Yes");
        List.btnPrint->click();
        const QStringList Texts = Boxes.Texts();
        ASSERT_EQ(Texts.size(), 2);
        // The second message is the error, and no completion message follows.
        EXPECT_TRUE(Texts[1].startsWith(QStringLiteral("印刷中にエラーが発生したため"))) << Texts[1].toStdString();
    }
    EXPECT_FALSE(QFile::exists(Pdf));
    // No override cursor is left behind after the failure.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    TListPrintList::FailAtPageForTests(0);

    // "キャンセル" in the job's own window, pressed while the job gives the event loop its turn,
    // drops the job: no file, no completion.
    {
        TScriptedBoxes Boxes("Yes");
        // A zero-interval timer fires only when the event loop gets a turn, so it clicks cancel
        // while the job is processing events; it stops once it has found the progress dialog.
        QTimer Cancel;
        Cancel.setInterval(0);
        QObject::connect(&Cancel, &QTimer::timeout, [&] {
            if (auto* Progress = List.findChild<QDialog*>(QStringLiteral("PrintProgress"))) {
                static_cast<TPrintProgress*>(Progress)->btnCancel->click();
                Cancel.stop();
            }
        });
        Cancel.start();
        List.btnPrint->click();
        EXPECT_FALSE(Cancel.isActive()) << "the job ran to its end without a turn of the event loop";
        // Only the confirmation was shown: cancelling brings neither a completion nor an error
        // message.
        EXPECT_EQ(Boxes.Texts().size(), 1);
    }
    EXPECT_FALSE(QFile::exists(Pdf));
    // The progress dialog is gone once the job is dropped.
    EXPECT_EQ(List.findChild<QDialog*>(QStringLiteral("PrintProgress")), nullptr);

    // Settings that leave no room for a row refuse before asking anything.
    Model.RecordsPerPage = 0;
    {
        TScriptedBoxes Boxes("Yes");
        List.btnPrint->click();
        // The refusal is the only message: no confirmation is asked, so the scripted Yes goes
        // unused.
        EXPECT_EQ(Boxes.Texts(), QStringList{PageTooSmallMessage});
    }
    EXPECT_FALSE(QFile::exists(Pdf));

    // The job's window is of one size, the longest count's, from the first sheet to the last.
    TPrintProgress Progress(nullptr, 1000);
    Progress.show();
    QCoreApplication::processEvents();
    const QSize First = Progress.size();
    // Showing the last sheet cannot change the size, because the minimum equals the maximum.
    Progress.ShowSheet(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(Progress.size(), First);
    EXPECT_EQ(Progress.minimumSize(), Progress.maximumSize());
    EXPECT_GE(First.width(), 320);
}

// The columns are as wide as their widths in half-width characters of the print font, whichever
// font: a Latin monospace font without the half-width kana is measured on what it draws.
TEST_F(ListPrintListTest, DatesTimesAndNumbersPrintWholeInEveryFont)
{
    // 20 calls, which the check below needs to fit on one printed page.
    AddCalls(20);
    for (const auto& [Font, Charset] :
         {std::pair(QStringLiteral("DejaVu Sans Mono"), 0), std::pair(MsGothicFontName, 128)}) {
        SCOPED_TRACE(Font.toStdString());
        TMemIniFile Ini(Data.Folder + QStringLiteral("VxRelvo16.ini"));
        // Configure is not used here: this layout prints four items, the number, date, time and
        // number, with widths 5, 10, 8 and 13.
        Ini.FromBytes(QStringLiteral("[LIST PRINT]\nPrintSource=0\nDataSelect=2\nViewDate=0\nViewPage=0\n"
                                     "FontName=%1\nFontCharset=%2\n"
                                     "[LIST PRINT LAYOUT RECVHIS]\nItemNo=1,2,3,4\nItemSize=5,10,8,13\n")
                          .arg(Font)
                          .arg(Charset)
                          .toUtf8());
        Model.LoadPrintSettings(Ini, Data.Folder + QStringLiteral("LstPrint.pi"));
        // Static, so it is built once and shared by both fonts.
        static const TListTextMetrics Metrics;
        // At least 20 records a page keeps all rows on one page, so each row can be matched whole.
        ASSERT_GE(Model.CountRecordsPerPage(Metrics), 20);
        TRecvHisListPrintList List(ProgramListData(), Model);
        List.show();
        {
            TScriptedBoxes Boxes("Yes");
            List.btnPrint->click();
        }
        // Each row whole: its number, date, time and number (or the code's text), nothing cut.
        const QRegularExpression Row(
            QStringLiteral(R"(^\s*\d+\s+\d{4}/\d\d/\d\d\s*\d\d:\d\d:\d\d\s*(03-\d{4}-\d{4}|[^\d\s]+)\s*$)"));
        const QString Text = PdfText().join(QString());
        int Whole = 0;
        for (const QString& Line : Text.split(u'\n'))
            Whole += Row.match(Line).hasMatch() ? 1 : 0;
        EXPECT_EQ(Whole, 20) << Text.toStdString();
        // Removed so that the next font's print starts without a file.
        QFile::remove(Pdf);
    }
}

// The "PDF" printer writes into the documents folder, made for it when the home has none, under a
// name of its own next to earlier lists, and the completion names the file.
TEST_F(ListPrintListTest, ThePdfPrinterMakesTheDocumentsFolderAndKeepsEarlierFiles)
{
    Configure(SourceRecvHis, 2, 10);
    AddCalls(3);
    QTemporaryDir Home;
    // HOME and XDG_CONFIG_HOME are saved and pointed at a temporary home, so QStandardPaths finds
    // the documents folder inside it; an empty saved XDG_CONFIG_HOME is unset again afterwards.
    const QByteArray OldHome = qgetenv("HOME");
    const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(Home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath(QStringLiteral(".config"))));
    // Without VX_PRINT_PDF, the PDF printer picks its own file in the documents folder.
    qunsetenv("VX_PRINT_PDF");
    const QString Folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(Folder.startsWith(Home.path()));
    // The folder must not exist yet, so the print has to create it.
    ASSERT_FALSE(QFileInfo::exists(Folder));
    TRecvHisListPrintList List(ProgramListData(), Model);
    List.show();
    QStringList Texts;
    for (int Run = 0; Run < 2; ++Run) {
        TScriptedBoxes Boxes("Yes");
        List.btnPrint->click();
        // value(1) is the second message, the completion that follows the confirmation.
        Texts << Boxes.Texts().value(1);
    }
    qputenv("HOME", OldHome);
    if (OldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", OldConfig);
    const QString First = Folder + QStringLiteral("/一覧表データ.pdf");
    // The second print gets " (2)" added to the name instead of overwriting the first file.
    const QString Second = Folder + QStringLiteral("/一覧表データ (2).pdf");
    // The created folder is open to its owner only.
    EXPECT_EQ(QFileInfo(Folder).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // ::PdfPages is the free helper that takes a path, not this fixture's member that reads Pdf.
    EXPECT_EQ(::PdfPages(First), 1);
    EXPECT_EQ(::PdfPages(Second), 1);
    EXPECT_EQ(
        Texts,
        QStringList({QStringLiteral("一覧表の印刷が完了しました  \r\n\r\n保存先：") + First + QStringLiteral("  "),
                     QStringLiteral("一覧表の印刷が完了しました  \r\n\r\n保存先：") + Second + QStringLiteral("  ")}));
}
