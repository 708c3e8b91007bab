// The incoming-call window's memo print, copy and screen print, printed to PDF files and read back
// with poppler's tools.

#include "calls/memo/MemoPrint.h"

#include "calls/RecvView.h"
#include "calls/memo/EItmSel.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/print/Printing.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ReceiveViewTables.h"
#include "tests/support/RecvData.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/unit/FileSizeLimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The notice shown once a print has finished, two trailing spaces included; the tests compare it
// exactly against the logged box text.
const QString Printed = QStringLiteral("印刷しました  ");

// Each test writes the MEMO PRINT section first, then opens a receive view and clicks its buttons
// while scripted boxes answer. The PDF the print leaves is then read back.
class MemoPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings go back to their defaults, so a flag such as UseFbAdrs set by one test does not
        // carry into the next. SelectItem1 gives the label that prints as "[問合せ] 見積".
        Settings = TSettings();
        Settings.SelectItem1 = QStringLiteral("問合せ");
        SettingsPath = Data.Folder;
        Pdf = Data.Folder + QStringLiteral("memo.pdf");
        // Printing goes to the file Pdf; the test that looks for the PDF printer's own file unsets
        // this again.
        qputenv("VX_PRINT_PDF", QFile::encodeName(Pdf));
        InstallMemoPrint();
    }
    void TearDown() override
    {
        // The view goes first, while the settings and their path are still set, because a closing
        // view writes its settings (the last test relies on this).
        View.reset();
        ReceiveViewTools = {};
        // Puts back the real keyboard query, which the screen-print test replaces with fixed
        // modifiers.
        MemoPrintKeyboardState = [] { return QGuiApplication::queryKeyboardModifiers(); };
        qunsetenv("VX_PRINT_PDF");
        Settings = TSettings();
        SettingsPath.clear();
    }
    void WriteMemoSection(const QByteArray& Lines)
    {
        // WriteOnly truncates the file, so it holds only this section. A failed open ends just
        // this helper, not the test.
        QFile Ini(SettingsFileName());
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
        // Each key line in Lines must end in a newline of its own.
        Ini.write("[MEMO PRINT]\n" + Lines);
    }
    void Open(const QStringList& Note = {})
    {
        TCallerRecord Record = CallRecordFor(1, QStringLiteral("03-1111-2222"), 1, 4);
        Record.NameKanji = QStringLiteral("田中");
        Record.Note = Note;
        // A view made here replaces and destroys any view a test opened before.
        View = std::make_unique<TReceiveView>(ProgramWideReceiveTables());
        View->ShowCall(Record);
        View->show();
        (void)QTest::qWaitForWindowExposed(View.get());
    }
    // The text lines of the printed memo, without the blanks the layout puts between the columns.
    // The Japanese font draws some ideographs with the glyph of a Kangxi radical, which pdftotext
    // then reads back as the radical: those are read as the ideograph they stand for.
    QStringList PrintedLines() const
    {
        // Reads all pages at once; the loop below turns each text line into one entry.
        QStringList Lines;
        for (QString Line : PdfText(Pdf).split(u'\n')) {
            for (QChar& Ch : Line) {
                // Characters from the Kangxi radicals block, U+2F00 to U+2FDF, are mapped by NFKC
                // to the unified ideograph of the same shape.
                if (Ch.unicode() >= 0x2F00 && Ch.unicode() <= 0x2FDF)
                    Ch = QString(Ch).normalized(QString::NormalizationForm_KC).at(0);
            }
            // simplified() collapses the blanks between label and value to one space and trims the
            // line. Empty lines and page breaks are then skipped.
            const QString Simple = Line.simplified();
            if (!Simple.isEmpty() && Simple != QStringLiteral("\f"))
                Lines << Simple;
        }
        return Lines;
    }

    // Its Folder holds the settings file and the PDF. Names are joined to it without a separator,
    // so it ends in one.
    TRecvData Data;
    // Reassigned by the failure cases, which need a path whose folder does not exist.
    QString Pdf;
    std::unique_ptr<TReceiveView> View;
};

// Items 5, 6, 20 and 24 chosen, in that order.
const QByteArray FourItems = "ExportItemIndex=5,6,20,24,0,1,2,3,4,7,8,9,10,11,12,13,14,15,16,17,18,19,21,22,23\n"
                             "ExportItemExport=1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";

} // namespace

TEST_F(MemoPrintTest, TheMemoPrintsTheChosenItemsUnderTheirLabels)
{
    // The chosen items print in their ExportItemIndex order, 5, 6, 20, 24. That is why the second
    // telephone line comes before the selected item and the note.
    WriteMemoSection(FourItems);
    Open({QStringLiteral("一行目"), QStringLiteral("二行目"), QStringLiteral("三行目")});
    View->edtTel2->setText(QStringLiteral("090-3333-4444"));
    View->cbxSelectItem1->setCurrentText(QStringLiteral("見積"));
    ASSERT_TRUE(View->bbtnMemoPrint->isEnabled());
    const TScriptedBoxes Boxes("Yes,OK");
    // Only the first note line carries the [備考] label; the later lines print alone, each on a line
    // of its own.
    View->bbtnMemoPrint->click();
    EXPECT_EQ(Boxes.Texts(), (QStringList{QStringLiteral("画面の項目を印刷します  \r\nよろしいですか？  \r\n\r\n"
                                                         "※印刷したい項目は「項目設定」で指定できます　"),
                                          QStringLiteral("PDF"), Printed}));
    EXPECT_EQ(PrintedLines(), (QStringList{"[電話番号１] 03-1111-2222", "[電話番号２] 090-3333-4444", "[問合せ] 見積",
                                           "[備考] 一行目", "二行目", "三行目"}));
    EXPECT_EQ(PdfPages(Pdf), 1);
    // Optional: set VX_SCREENSHOT_DIR to keep a 100 dpi picture of the page for a look by eye.
    const QString Folder = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!Folder.isEmpty()) {
        EXPECT_TRUE(PdfPageImage(Pdf, 100).save(Folder + QStringLiteral("/MemoPrint-page.png")));
    }
}

TEST_F(MemoPrintTest, TheAddressBookModeNamesItsNumbersItsOwnWay)
{
    // With UseFbAdrs the section is read from the keys ending in Fb. Items 5 and 6 then print
    // under their own labels.
    Settings.UseFbAdrs = true;
    WriteMemoSection("ExportItemIndexFb=5,6,0,1,2,3,4,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24\n"
                     "ExportItemExportFb=1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
    Open();
    const TScriptedBoxes Boxes("Yes,OK");
    View->bbtnMemoPrint->click();
    const QStringList Lines = PrintedLines();
    // Exactly two lines also means the empty note adds nothing; on a mismatch, the whole PDF text
    // is printed.
    ASSERT_EQ(Lines.size(), 2) << PdfText(Pdf).toStdString();
    EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("[着信電話番号]")));
    EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("[他の電話番号]")));
}

TEST_F(MemoPrintTest, ALongNoteGoesOnOverPagesToItsLastLine)
{
    WriteMemoSection(FourItems);
    QStringList Note;
    // Three hundred note lines are more than one page holds, so the check is that printing goes on
    // to the last one.
    for (int I = 1; I <= 300; ++I)
        Note << QStringLiteral("行%1").arg(I);
    Open(Note);
    const TScriptedBoxes Boxes("Yes,OK");
    View->bbtnMemoPrint->click();
    EXPECT_GT(PdfPages(Pdf), 1);
    EXPECT_TRUE(PrintedLines().contains(QStringLiteral("行300")));
    EXPECT_EQ(Boxes.Texts().last(), Printed);
}

TEST_F(MemoPrintTest, NothingChosenPrintsAnEmptyPageAndCopiesAnEmptyText)
{
    // Every item is off and PrintMsg is 0, and a single answer is scripted for this print.
    WriteMemoSection("ExportItemExport=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\nPrintMsg=0\n");
    Open();
    // A text set beforehand, so an empty clipboard afterwards shows that the copy replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const TScriptedBoxes Boxes("OK");
    View->bbtnMemoPrint->click();
    EXPECT_EQ(PdfPages(Pdf), 1);
    EXPECT_EQ(PrintedLines(), QStringList());
    View->bbtnCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(MemoPrintTest, NoPrinterOrANoPrintsNothing)
{
    Open();
    {
        // An empty printer list; the nullopt further down gives the real list back. Both buttons
        // must stop at the no-printer box.
        SetPrintersForTest(QList<TPrinterEntry>{});
        const TScriptedBoxes Boxes("Yes,OK");
        View->bbtnMemoPrint->click();
        View->bbtnPrint->click();
        SetPrintersForTest(std::nullopt);
        const QString NoPrinter = QStringLiteral(
            "プリンターがインストールされていません  \r\n\r\n先にプリンターをインストールしてください  ");
        EXPECT_EQ(Boxes.Texts(), (QStringList{NoPrinter, NoPrinter}));
    }
    {
        // Answering No to the question ends the print after that one box.
        const TScriptedBoxes Boxes("No");
        View->bbtnMemoPrint->click();
        EXPECT_EQ(Boxes.Texts().size(), 1);
    }
    {
        // The screen print asks twice: Yes to the first box, then Cancel to the second stops it.
        const TScriptedBoxes Boxes("Yes,Cancel");
        View->bbtnPrint->click();
        EXPECT_EQ(Boxes.Texts().size(), 2);
    }
    // None of the three ways may have written the PDF.
    EXPECT_FALSE(QFile::exists(Pdf));
}

// Printed to the "PDF" printer, the memo says where its file went, a file of the user's own; a job
// that cannot start says so, for the memo and the screen print alike, and leaves no file.
TEST_F(MemoPrintTest, APrintSaysWhereItsFileWentOrThatItFailed)
{
    Open();
    QTemporaryDir Home;
    const QByteArray OldHome = qgetenv("HOME");
    const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and XDG_CONFIG_HOME point into a temporary folder, so the PDF printer's default file
    // lands in its Documents folder and nowhere else.
    qputenv("HOME", QFile::encodeName(Home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath(QStringLiteral(".config"))));
    // Without this variable, printing goes to the PDF printer itself, not to the test's file.
    qunsetenv("VX_PRINT_PDF");
    QStringList Texts;
    {
        const TScriptedBoxes Boxes("Yes,OK,OK");
        View->bbtnMemoPrint->click();
        Texts = Boxes.Texts();
    }
    // Restored before any check, so a failed expectation still leaves the environment as it was.
    qputenv("HOME", OldHome);
    // An empty value here means the variable was not set, so it is removed rather than set empty.
    if (OldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", OldConfig);
    const QString File = Home.filePath(QStringLiteral("Documents/Tolvane１６.pdf"));
    // value(2) is the third box, the notice; value() returns an empty text if fewer boxes came.
    EXPECT_EQ(Texts.value(2), Printed + QStringLiteral("\r\n\r\n保存先：") + File + QStringLiteral("  "));
    EXPECT_EQ(PdfPages(File), 1);
    // Read and write for the owner only, with no group or other bits.
    EXPECT_EQ(QFile::permissions(File), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const QString Failed =
        QStringLiteral("印刷中にエラーが発生したため、印刷を中止しました  \r\n\r\nプリンタの状態を確認してください  ");
    // Cannot start: its folder is not there. Cannot finish: the file stops growing part way, as on
    // a full disk, and the writer still ends without a word.
    for (const bool Start : {true, false})
        for (QToolButton* Button : {View->bbtnMemoPrint, View->bbtnPrint}) {
            SCOPED_TRACE(
                (Button->objectName() + (Start ? QStringLiteral(" start") : QStringLiteral(" finish"))).toStdString());
            // The folder gone/ is not created, so the job cannot start; the other path gives the
            // job a folder that exists.
            Pdf = Data.Folder + (Start ? QStringLiteral("gone/memo.pdf") : QStringLiteral("memo.pdf"));
            qputenv("VX_PRINT_PDF", QFile::encodeName(Pdf));
            const TScriptedBoxes Boxes("Yes,OK,OK");
            {
                // The limit exists only in the block around the click, so the checks below run
                // without it.
                std::optional<TFileSizeLimit> Full;
                if (!Start)
                    Full.emplace(4096);
                Button->click();
            }
            EXPECT_EQ(Boxes.Texts().value(2), Failed);
            EXPECT_EQ(Boxes.Boxes().value(2).value(QStringLiteral("icon")).toString(), QStringLiteral("Stop"));
            // A failed job, started or not, must leave no file behind.
            EXPECT_FALSE(QFile::exists(Pdf));
        }
}

TEST_F(MemoPrintTest, TheCopyJoinsTheValuesWithoutQuoting)
{
    // Items 11, 24 and 23 are chosen, and they come out in that order.
    WriteMemoSection("ExportItemIndex=11,24,23,0,1,2,3,4,5,6,7,8,9,10,12,13,14,15,16,17,18,19,20,21,22\n"
                     "ExportItemExport=1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
    TCallerRecord Record = CallRecordFor(1, QStringLiteral("03-1111-2222"));
    Record.CorpKanji = QStringLiteral("山田,商店");
    Record.Note = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    Record.ExtFile = QStringList{QStringLiteral("/srv/a.pdf"), QStringLiteral("/srv/b.txt")};
    View = std::make_unique<TReceiveView>(ProgramWideReceiveTables());
    View->ShowCall(Record);
    // The copy works on a view that was never shown.
    View->bbtnCopy->click();
    // Values are joined by commas with no quoting, so the comma inside the company name stays as
    // it is. Multi-line values are joined by tabs.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("山田,商店,a\tb\tc,/srv/a.pdf\t/srv/b.txt"));
}

TEST_F(MemoPrintTest, TheScreenPrintIsOnePictureGreyWithCtrlInColourWithShift)
{
    Open();
    // A window of the default style may be grey throughout; one panel in red shows the colour.
    View->pnlDivision->setStyleSheet(QStringLiteral("background: red;"));
    auto PrintWith = [this](Qt::KeyboardModifiers Keys) {
        // Removed first, so a PDF from the previous call cannot pass the checks.
        QFile::remove(Pdf);
        // The print reads the modifiers through this hook: Shift alone prints in colour, Ctrl with
        // Shift in grey.
        MemoPrintKeyboardState = [Keys] { return Keys; };
        const TScriptedBoxes Boxes("Yes,OK");
        View->bbtnPrint->click();
        EXPECT_EQ(Boxes.Texts().value(0), QStringLiteral("着信照会画面を印刷します　\r\nよろしいですか？  \r\n\r\n"));
        EXPECT_EQ(Boxes.Texts().value(2), Printed);
        return PdfPageImage(Pdf);
    };
    auto Grey = [](const QImage& Page) {
        // Grey means every pixel has equal red, green and blue.
        for (int Y = 0; Y < Page.height(); ++Y)
            for (int X = 0; X < Page.width(); ++X) {
                const QRgb P = Page.pixel(X, Y);
                if (qRed(P) != qGreen(P) || qGreen(P) != qBlue(P))
                    return false;
            }
        return true;
    };
    const QImage Colour = PrintWith(Qt::ShiftModifier);
    ASSERT_FALSE(Colour.isNull());
    EXPECT_FALSE(Grey(Colour));
    EXPECT_EQ(PdfPages(Pdf), 1);
    const QList<QStringList> Images = PdfImages(Pdf);
    ASSERT_EQ(Images.size(), 1);
    // The one embedded picture has the window's own pixel size, so the window is printed unscaled.
    const QImage Window = GrabWindowPicture(View.get());
    // page num type width height ...
    EXPECT_EQ(Images[0].value(3).toInt(), Window.width());
    EXPECT_EQ(Images[0].value(4).toInt(), Window.height());
    // Drawn at the window's own 96 per inch: as large on paper as on the screen.
    EXPECT_EQ(Images[0].value(12).toInt(), 96);
    // The document title pdfinfo reports names the window.
    EXPECT_TRUE(RunPdfTool(QStringLiteral("pdfinfo"), {Pdf}).contains(QStringLiteral("着信照会画面")));

    EXPECT_TRUE(Grey(PrintWith(Qt::ControlModifier | Qt::ShiftModifier)));
}

TEST_F(MemoPrintTest, TheItemSettingsAreTakenOnOkAndKeptInTheSettingsFile)
{
    Open();
    const TScriptedBoxes Boxes;
    bool Seen = false;
    // A zero timer fires inside the dialog's modal loop. If no dialog is active, Seen stays false
    // and the test stops at the check.
    QTimer::singleShot(0, [&Seen] {
        auto* Dialog = qobject_cast<TExportItemSelect*>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Seen = true;
        // Row 24 is moved to the top, so the saved index starts "24,0,1," with the other rows
        // behind it in order.
        Dialog->lvExportItem->setCurrentRow(24);
        Dialog->bbtnTop->click();
        Dialog->chkPrintMessage->setChecked(false);
        Dialog->btnOk->click();
    });
    View->bbnMemoPrintSet->click();
    ASSERT_TRUE(Seen);
    EXPECT_EQ(View->MemoPrintItems.first().TableRow, 24);
    EXPECT_FALSE(View->RefillGuard());
    const TMemIniFile Saved(SettingsFileName());
    EXPECT_TRUE(Saved.ReadString(QStringLiteral("MEMO PRINT"), QStringLiteral("ExportItemIndex"), QString())
                    .startsWith(QStringLiteral("24,0,1,")));
    EXPECT_FALSE(Saved.ReadBool(QStringLiteral("MEMO PRINT"), QStringLiteral("PrintMsg"), true));

    // The window keeps the settings when it closes, too.
    QFile::remove(SettingsFileName());
    View.reset();
    EXPECT_EQ(
        TMemIniFile(SettingsFileName()).ReadString(QStringLiteral("MEMO PRINT"), QStringLiteral("FontSize"), QString()),
        QStringLiteral("2"));
}
