/*
 * Drives the list-print settings window through Qt widget events and checks what it shows, what it
 * refuses and what it writes to the settings, template and printer files in the test data folder.
 * SetUp resets the global Settings, points the settings and data paths at that folder and
 * registers one fake printer. Each test then builds the window with Open, and TearDown restores
 * the defaults. Stored settings and templates are written as INI text before Open, because the
 * window reads them as it is built. Message boxes are captured by the scripted-boxes member and
 * compared as texts, while modal windows are handled by WhenModal callbacks that run inside the
 * modal loop.
 */
#include "main/controls/NumberUpDown.h"
#include "main/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/print/Printing.h"
#include "platform/ui/Prompts.h"
#include "tests/support/ProgramListData.h"
#include "tests/support/RecvData.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/WhenModal.h"
#include "tests/unit/FakePrinters.h"
#include "transfer/print/DevMode.h"
#include "transfer/print/ListPrtDlg.h"
#include "transfer/print/PrinterSetupDlg.h"
#include "transfer/print/lists/LPLst.h"
#include "transfer/print/preview/LPPrevw.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Fixture shared by the window tests; its members are constructed before SetUp runs, so the data
// folder and printer list already exist when SetUp fills them in.
class ListPrintTest : public ::testing::Test
{
protected:
    // Supplies the folder the window reads and writes, and the records tests add with AddCall and
    // AddEntry before opening the window.
    TRecvData Data;
    // Printer list the window sees; a test can add printers or replace List before Open.
    TFakePrinters Printers;
    // Logs every message box shown; tests compare Texts() with the exact messages expected, so an
    // unexpected box fails the comparison.
    TScriptedBoxes Boxes;

    // Settings is global state read by the window, so it is reset first; both paths point at the
    // data folder so the INI files written by the tests are the ones the window reads.
    void SetUp() override
    {
        Settings = TSettings();
        SettingsPath = Data.Folder;
        Settings.DataPath = Data.Folder;
        // Without a printer the window is not created (see the printer test below), so every test
        // starts with this one.
        Printers.Add(QStringLiteral("PDF"), PdfPrinterCaps());
    }
    // Restores the global settings and clears the path so the next test starts from defaults.
    void TearDown() override
    {
        Settings = TSettings();
        SettingsPath.clear();
    }
    // Overwrites the file with exactly Bytes; an ASSERT inside a void helper only returns from the
    // helper, so a failed open leaves the test running without the file.
    void WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        QFile File(Data.Folder + Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Bytes);
    }
    // Written before Open, since the window loads its stored layout and print settings while it is
    // constructed.
    void WriteSettings(const QByteArray& Lines) { WriteFile(QStringLiteral("VxRelvo16.ini"), Lines); }
    // Shows the window and makes it active so that focus moves and key clicks reach its widgets;
    // the caller owns it, and resetting the pointer destroys it.
    std::unique_ptr<TListPrint> Open()
    {
        auto Window = std::make_unique<TListPrint>(ProgramListData());
        Window->show();
        QApplication::setActiveWindow(Window.get());
        return Window;
    }
    // Focus first so the edit's Enter handling applies, then the text, then Return, which is what
    // makes the window accept the value or restore the last good one.
    static void Type(QLineEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->setText(Text);
        QTest::keyClick(Edit, Qt::Key_Return);
    }
    // Row texts in order, including the trailing empty row the window keeps for inserting at the
    // end.
    QStringList Dest(TListPrint& W)
    {
        QStringList Names;
        for (int I = 0; I < W.lbxDest->count(); ++I)
            Names << W.lbxDest->item(I)->text();
        return Names;
    }
    // Returns -1 when no row matches, for example once an item has moved from the source list to
    // the destination list.
    static int Row(QListWidget* List, const QString& Text)
    {
        for (int I = 0; I < List->count(); ++I)
            if (List->item(I)->text() == Text)
                return I;
        return -1;
    }
};

// A stored history layout of one item, number 2 at width 10, which is enough to enable the list
// button.
const QByteArray OneItemLayout = "[LIST PRINT LAYOUT RECVHIS]\nItemNo=2\nItemSize=10\n";

TEST_F(ListPrintTest, AFreshFileGivesTheDefaultsAndCancelWritesOnlyThePlace)
{
    auto W = Open();
    EXPECT_EQ(W->windowTitle(), QStringLiteral("一覧表の印刷"));
    EXPECT_TRUE(W->rbRecvHis->isChecked());
    ASSERT_TRUE(W->lbxFontName->currentItem());
    EXPECT_EQ(W->lbxFontName->currentItem()->text(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(W->pnlSample->text(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(W->pnlCharset->text(), QStringLiteral("日本語"));
    EXPECT_EQ(W->cbxFontSize->currentText(), QStringLiteral("9"));
    EXPECT_EQ(W->cbxRows->currentIndex(), 0);
    EXPECT_EQ(W->edtOffsetX->text(), QStringLiteral("0.0"));
    EXPECT_EQ(W->edtOffsetY->text(), QStringLiteral("0.0"));
    EXPECT_EQ(W->edtInterval->text(), QStringLiteral("1"));
    EXPECT_EQ(W->edtCopies->text(), QStringLiteral("1"));
    EXPECT_TRUE(W->chkViewDate->isChecked());
    EXPECT_EQ(W->cbxDatePosX->currentIndex(), 2);
    EXPECT_EQ(W->cbxPagePosY->currentIndex(), 1);
    EXPECT_EQ(W->pnlHeaderColor->text(), QStringLiteral("なし"));
    EXPECT_EQ(W->lbxColor->count(), 0);
    EXPECT_TRUE(W->rbList->isChecked());
    EXPECT_TRUE(W->lblLineCount->text().endsWith(QStringLiteral(" 件")));
    EXPECT_GT(W->Model.RecordsPerPage, 0);
    EXPECT_FALSE(W->btnList->isEnabled()) << "no items set";
    EXPECT_FALSE(W->btnPreview->isEnabled()) << "the history is empty";
    EXPECT_EQ(W->PageButtons[0]->isChecked(), true);
    // Cancel must store nothing but the window's place: exactly two keys in the section and no
    // printer file.
    W->btnCancel->click();
    W.reset();
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_EQ(Ini.ReadSectionValues(ListPrintSection).size(), 2); // Left and Top
    EXPECT_TRUE(Ini.ValueExists(ListPrintSection, QStringLiteral("Left")));
    EXPECT_FALSE(QFile::exists(Data.Folder + PrinterFileName));
}

TEST_F(ListPrintTest, StoredValuesAreReadByTheirRules)
{
    // Each value here lies outside what the window accepts, so each is replaced by its default
    // when read.
    WriteSettings("[LIST PRINT]\nFontSize=24\nFontCharset=1\nHorzInterval=21\nCopies=101\nOffsetX=-5\n"
                  "ColorCount=11\nColor1=255\n");
    auto W = Open();
    // Size 24 is not taken, so the default 9 shows.
    EXPECT_EQ(W->cbxFontSize->currentText(), QStringLiteral("9"));
    // Charset 1 is not kept; the model holds 128.
    EXPECT_EQ(W->Model.PrintSettings.FontCharset, 128);
    // 21 is above the interval's top of 20 reached by the step test, so 1 shows.
    EXPECT_EQ(W->edtInterval->text(), QStringLiteral("1"));
    // 101 is above the copies maximum of 100, so 1 shows.
    EXPECT_EQ(W->edtCopies->text(), QStringLiteral("1"));
    // A negative offset falls back to 0.0.
    EXPECT_EQ(W->edtOffsetX->text(), QStringLiteral("0.0"));
    // Eleven colours exceed the ten allowed, so none are loaded, not even Color1.
    EXPECT_EQ(W->lbxColor->count(), 0);
    W->btnCancel->click();
}

TEST_F(ListPrintTest, SwitchingTheSourceShowsItsOwnLayoutAndTemplates)
{
    Data.AddEntry(1, QStringLiteral("0311112222"), QString());
    WriteSettings(OneItemLayout + "[LIST PRINT LAYOUT MEIBO]\nItemNo=3,4\nItemSize=10,10\n");
    WriteFile(QStringLiteral("LPAMeibo.tpl"), "[名簿A]\nItemNo=2\nItemSize=8\n");
    auto W = Open();
    // One history item plus the insertion row makes two rows.
    EXPECT_EQ(W->lbxDest->count(), 2);
    EXPECT_FALSE(W->btnPreview->isEnabled());
    // The directory has its own stored layout and template file; switching swaps the rows, the
    // template names and the preview state.
    W->rbAddMeibo->click();
    // The directory layout has two items, so three rows.
    EXPECT_EQ(W->lbxDest->count(), 3);
    // The previous-layout entry comes first, then the one template from the directory's file.
    EXPECT_EQ(W->cbxTemplateName->count(), 2);
    EXPECT_EQ(W->cbxTemplateName->itemText(1), QStringLiteral("名簿A"));
    // The directory holds one entry, so there is something to preview.
    EXPECT_TRUE(W->btnPreview->isEnabled());
    W->rbRecvHis->click();
    EXPECT_EQ(W->lbxDest->count(), 2);
    W->btnCancel->click();
}

TEST_F(ListPrintTest, TheFernbookNoticeComesWithTheDirectory)
{
    // With this setting the directory source raises a notice; the history source does not.
    Settings.UseFbAdrs = true;
    auto W = Open();
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    W->rbAddMeibo->click();
    EXPECT_EQ(Boxes.Texts(), QStringList{FernbookNotice});
    W->btnCancel->click();
    W.reset();
    // The log is not cleared between windows, so a second notice makes two texts when the
    // directory is stored as the source.
    WriteSettings("[LIST PRINT]\nPrintSource=1\n");
    W = Open(); // the directory stored as the source: the notice as the window shows
    EXPECT_EQ(Boxes.Texts().size(), 2);
    W->btnCancel->click();
}

TEST_F(ListPrintTest, ItemsAreSetRemovedAndLimited)
{
    auto W = Open();
    const QString Blank = QStringLiteral("＜空白＞");
    const QString Serial = QStringLiteral("＜通番＞");
    // The blank item can be set any number of times and stays in the source list, unlike ordinary
    // items.
    for (int I = 0; I < 3; ++I) {
        W->lbxSrc->setCurrentRow(Row(W->lbxSrc, Blank));
        W->bbtnSet->click();
    }
    EXPECT_EQ(W->Model.CurrentLayout().size(), 3);
    EXPECT_GE(Row(W->lbxSrc, Blank), 0) << "the blank item stays offered";
    EXPECT_TRUE(W->btnList->isEnabled());

    // The serial item leaves the source list when set and returns at row 1 when deleted, placed by
    // its number rather than appended.
    W->lbxSrc->setCurrentRow(Row(W->lbxSrc, Serial));
    W->bbtnSet->click();
    EXPECT_EQ(Row(W->lbxSrc, Serial), -1);
    W->lbxDest->setCurrentRow(Row(W->lbxDest, Serial));
    W->bbtnDelete->click();
    EXPECT_EQ(Row(W->lbxSrc, Serial), 1) << "back in its place by number";

    // The insertion row selected: the last real entry goes.
    W->lbxSrc->setCurrentRow(Row(W->lbxSrc, QStringLiteral("着信日付")));
    // The last destination row is the empty insertion row, so the new item goes after the three
    // blanks as the fourth entry.
    W->lbxDest->setCurrentRow(W->lbxDest->count() - 1);
    W->bbtnSet->click();
    EXPECT_EQ(Dest(*W).at(3), QStringLiteral("着信日付"));
    W->lbxDest->setCurrentRow(W->lbxDest->count() - 1);
    W->bbtnDelete->click();
    EXPECT_EQ(W->Model.CurrentLayout().size(), 3);
    EXPECT_EQ(Row(W->lbxDest, QStringLiteral("着信日付")), -1);

    // Clearing empties the layout and disables both buttons that need items.
    W->bbtnAllClear->click();
    EXPECT_TRUE(W->Model.CurrentLayout().isEmpty());
    EXPECT_FALSE(W->btnList->isEnabled());
    EXPECT_FALSE(W->bbtnSaveTemplate->isEnabled());

    // From an empty layout, 99 sets plus one more reach exactly 100 without a box; the next set is
    // refused with the limit message and the size stays at 100.
    for (int I = 0; I < 99; ++I) {
        W->lbxSrc->setCurrentRow(0);
        W->bbtnSet->click();
    }
    W->bbtnSet->click();
    EXPECT_EQ(W->Model.CurrentLayout().size(), 100);
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << "99 take one more";
    W->bbtnSet->click();
    EXPECT_EQ(W->Model.CurrentLayout().size(), 100);
    EXPECT_EQ(Boxes.Texts(),
              QStringList{QStringLiteral("設定できる項目数は100項目です  \r\nこれ以上追加できません  ")});
    W->btnCancel->click();
}

TEST_F(ListPrintTest, TemplatesAreListedSavedAndRefused)
{
    QByteArray File;
    // Twelve templates are written but eleven entries appear: the previous-layout entry plus ten
    // templates.
    for (int I = 1; I <= 12; ++I)
        File += "[T" + QByteArray::number(I) + "]\nItemNo=2,3\nItemSize=10,8\n";
    WriteFile(QStringLiteral("LPRHis.tpl"), File);
    WriteSettings(OneItemLayout);
    auto W = Open();
    EXPECT_EQ(W->cbxTemplateName->count(), 11);
    EXPECT_EQ(W->cbxTemplateName->itemText(0), QStringLiteral("前回のレイアウト"));
    // At this number of templates the save button is disabled.
    EXPECT_FALSE(W->bbtnSaveTemplate->isEnabled());
    W->btnCancel->click();
    W.reset();

    // Two templates of one item each; choosing the first loads its single item.
    WriteFile(QStringLiteral("LPRHis.tpl"), "[甲]\nItemNo=2\nItemSize=10\n[乙]\nItemNo=3\nItemSize=8\n");
    W = Open();
    W->cbxTemplateName->setCurrentIndex(1);
    W->cbxTemplateNameClick();
    ASSERT_EQ(W->Model.CurrentLayout().size(), 1);
    // A second item makes the layout differ from both templates before saving.
    W->lbxSrc->setCurrentRow(Row(W->lbxSrc, QStringLiteral("着信時刻")));
    W->bbtnSetClick();
    // Contents before the refused save, to show the refusal leaves the file byte for byte
    // unchanged.
    const QByteArray Before = [&] {
        QFile F(Data.Folder + QStringLiteral("LPRHis.tpl"));
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    // A name already used by another template than the selected one is refused with a box.
    W->cbxTemplateName->setEditText(QStringLiteral("乙"));
    W->bbtnSaveTemplateClick();
    EXPECT_EQ(Boxes.Texts().value(0),
              QStringLiteral("同じ名称のテンプレートが保存されています  \r\n別の名称で保存してください  "));
    QFile After(Data.Folder + QStringLiteral("LPRHis.tpl"));
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), Before);
    // Saving under the selected template's own name replaces it with no further box; the log still
    // holds only the refusal.
    W->cbxTemplateName->setEditText(QStringLiteral("甲"));
    W->bbtnSaveTemplateClick();
    EXPECT_EQ(Boxes.Texts().size(), 1);
    EXPECT_EQ(W->Model.CurrentTemplates().Items[1].Layout.size(), 2) << "the selected template took the layout";
    W->btnCancel->click();
}

TEST_F(ListPrintTest, MarginEditsAcceptOneDecimalWithinRange)
{
    auto W = Open();
    W->PageButtonClick(1);
    // Recounts are measured from here, since opening and the page switch may already have run
    // some.
    const int Recounts = W->RecountCount;
    // The up-down holds tenths, so 12 becomes 12.0 in the edit and 120 as the position.
    Type(W->edtOffsetY, QStringLiteral("12"));
    EXPECT_EQ(W->edtOffsetY->text(), QStringLiteral("12.0"));
    EXPECT_EQ(W->udOffsetY->Position(), 120);
    EXPECT_EQ(W->RecountCount, Recounts) << "the recount is posted, not run inside the edit";
    // The recount runs from the event queue, so posted events must be processed before it shows.
    QCoreApplication::processEvents();
    EXPECT_EQ(W->RecountCount, Recounts + 1);
    // Two decimals, two points, 123 and 50.1 are each rejected and 12.0 restored; 50.1 puts the
    // maximum below that value.
    for (const char* Text : {"1.25", "1..2", "123", "50.1"}) {
        Type(W->edtOffsetY, QString::fromLatin1(Text));
        EXPECT_EQ(W->edtOffsetY->text(), QStringLiteral("12.0")) << Text;
        EXPECT_EQ(W->udOffsetY->Position(), 120) << Text;
    }
    // A trailing point is accepted and completed to 12.0.
    Type(W->edtOffsetX, QStringLiteral("12."));
    EXPECT_EQ(W->edtOffsetX->text(), QStringLiteral("12.0"));
    EXPECT_EQ(W->udOffsetX->Position(), 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(W->RecountCount, Recounts + 1) << "the left margin takes no part in the count";
    // Text set without Enter still counts: PageUp steps from the typed 3 by one whole unit to 4.0.
    W->edtOffsetX->setText(QStringLiteral("3"));
    QTest::keyClick(W->edtOffsetX, Qt::Key_PageUp);
    EXPECT_EQ(W->edtOffsetX->text(), QStringLiteral("4.0")) << "a step starts from what was typed";
    W->btnCancel->click();
}

TEST_F(ListPrintTest, IntegerEditsKeysAndTheEnterWalk)
{
    WriteSettings(OneItemLayout);
    auto W = Open();
    W->PageButtonClick(3);
    // Zero is below the minimum of 1 and 7a is not a number; each restores the last accepted
    // value.
    Type(W->edtCopies, QStringLiteral("0"));
    EXPECT_EQ(W->edtCopies->text(), QStringLiteral("1"));
    Type(W->edtCopies, QStringLiteral("7a"));
    EXPECT_EQ(W->edtCopies->text(), QStringLiteral("1"));
    // Leading zeros are read as decimal, so 050 gives 50 and the text is rewritten without them.
    Type(W->edtCopies, QStringLiteral("050"));
    EXPECT_EQ(W->udCopies->Position(), 50);
    EXPECT_EQ(W->edtCopies->text(), QStringLiteral("50"));
    EXPECT_TRUE(W->edtCopies->hasFocus()) << "Enter after a change stays";
    // With nothing changed, Enter moves focus on to the list button.
    QTest::keyClick(W->edtCopies, Qt::Key_Return);
    EXPECT_TRUE(W->btnList->hasFocus());
    Type(W->edtCopies, QStringLiteral("1"));
    // Down at the minimum stays at 1.
    QTest::keyClick(W->edtCopies, Qt::Key_Down);
    EXPECT_EQ(W->udCopies->Position(), 1);
    // A step starts from what was typed, without Enter, and stops at the edge.
    for (const auto& [Key, Expected] : {std::pair{Qt::Key_Up, 100}, std::pair{Qt::Key_PageUp, 100}}) {
        // From 99, Up and PageUp alike stop at 100 rather than going past it.
        W->edtCopies->setText(QStringLiteral("99"));
        QTest::keyClick(W->edtCopies, Key);
        EXPECT_EQ(W->udCopies->Position(), Expected) << Key;
        EXPECT_EQ(W->edtCopies->text(), QString::number(Expected)) << Key;
    }

    W->PageButtonClick(2);
    // PageUp from 15 reaches 20 and a second PageUp stays there, so 20 is the interval's top.
    Type(W->edtInterval, QStringLiteral("15"));
    QTest::keyClick(W->edtInterval, Qt::Key_PageUp);
    EXPECT_EQ(W->edtInterval->text(), QStringLiteral("20"));
    QTest::keyClick(W->edtInterval, Qt::Key_PageUp);
    EXPECT_EQ(W->udInterval->Position(), 20);

    // Enter on a check box of page 0 walks on to page 1, and exactly one page button is then
    // checked.
    W->PageButtonClick(0);
    W->chkViewPage->setChecked(false);
    W->chkViewPage->setFocus();
    QTest::keyClick(W->chkViewPage, Qt::Key_Return);
    EXPECT_EQ(W->CurrentPage(), 1);
    for (int Tag = 0; Tag < 4; ++Tag) {
        EXPECT_EQ(W->PageButtons[Tag]->isChecked(), Tag == 1) << Tag;
    }
    W->btnCancel->click();
}

TEST_F(ListPrintTest, RuleButtonsRecountOnlyForTheTopAndBottom)
{
    auto W = Open();
    // The selected row of the line-type grid is the type the rule buttons apply.
    W->dgLineType->setCurrentCell(2, 0);
    const int Before = W->RecountCount;
    // Side rules do not change row heights, so no recount.
    W->RuleButtons[RuleLeft]->click();
    EXPECT_TRUE(W->RuleButtons[RuleLeft]->isChecked());
    EXPECT_EQ(W->RecountCount, Before);
    // The top rule changes where the table starts, so it recounts.
    W->RuleButtons[RuleTop]->click();
    EXPECT_EQ(W->RecountCount, Before + 1);
    // Clicking a checked rule while another type is selected keeps it checked, gives it type 0 and
    // recounts again.
    W->dgLineType->setCurrentCell(0, 0);
    W->RuleButtons[RuleTop]->click();
    EXPECT_TRUE(W->RuleButtons[RuleTop]->isChecked()) << "another type retypes the rule";
    EXPECT_EQ(W->Rules.LineType[RuleTop], 0);
    EXPECT_EQ(W->RecountCount, Before + 2);
    W->btnCancel->click();
}

TEST_F(ListPrintTest, TenColoursStopTheAddButtonAndColoursShareTheCustomFile)
{
    // Ten stored colours fill the list to its limit.
    QByteArray Lines = "[LIST PRINT]\nColorCount=10\n";
    for (int I = 1; I <= 10; ++I)
        Lines += "Color" + QByteArray::number(I) + "=255\n";
    WriteSettings(Lines);
    auto W = Open();
    EXPECT_EQ(W->lbxColor->count(), 10);
    // At ten, adding is refused without opening the colour dialog.
    W->bbtnDataColor->click();
    EXPECT_EQ(W->lbxColor->count(), 10);
    EXPECT_TRUE(Boxes.Boxes().isEmpty()) << "no colour dialog";
    W->bbtnDeleteDataColor->click();
    W->btnCancel->click();
    W.reset();

    // The prompt's answer is given in the form the colour prompt reads; the expectations below
    // show what it stands for.
    TScriptedBoxes Answers("$0000FF");
    W = Open();
    W->bbtnHeaderColor->click();
    // The panel's text, shown while there is no colour, is cleared once a colour is chosen.
    EXPECT_EQ(W->pnlHeaderColor->text(), QString());
    // The model takes the colour only when the settings are collected from the widgets.
    W->CollectPrintSettings();
    EXPECT_TRUE(W->Model.PrintSettings.HeaderColorExists);
    EXPECT_EQ(W->Model.PrintSettings.HeaderColor, 0x0000FF) << "red, blue first";
    // Choosing a colour writes the custom colours to a file in the data folder.
    EXPECT_TRUE(QFile::exists(Data.Folder + QStringLiteral("CstmClr.ini")));
    W->btnCancel->click();
}

TEST_F(ListPrintTest, APageTooSmallForOneRecordRefusesBothButtons)
{
    Data.AddCall(1, QStringLiteral("0311112222"));
    // Only an A6 printer, plus a large top offset, a size 23 font, two rows per record and a
    // title: no record fits on the page.
    Printers.List = {{QStringLiteral("小さな用紙"), FakeCaps({QPageSize::A6})}};
    WriteSettings(OneItemLayout + "[LIST PRINT]\nOffsetY=500\nTitle=一覧\nFontSize=23\niRowCount=2\n");
    auto W = Open();
    EXPECT_EQ(W->lblLineCount->text(), QStringLiteral("0 件"));
    // Both buttons are refused with the same message, one box each.
    W->btnPreview->click();
    W->btnList->click();
    EXPECT_EQ(Boxes.Texts(), (QStringList{PageTooSmallMessage, PageTooSmallMessage}));
    W->btnCancel->click();
    W.reset();
    // Refusing saves no print settings, so Copies is absent from the file.
    const TMemIniFile Ini(SettingsFileName());
    EXPECT_FALSE(Ini.ValueExists(ListPrintSection, QStringLiteral("Copies"))) << "nothing saved";
}

// "プレビュー(&V)" opens one preview over the settings window and refreshes it when pressed again;
// "一覧(&L)" opens the print list of the source chosen, modally, and lets it go; the preview goes
// with the settings window.
TEST_F(ListPrintTest, PreviewAndListOpenFromTheSettingsWindow)
{
    for (int I = 1; I <= 3; ++I)
        Data.AddCall(I, QStringLiteral("031111222%1").arg(I));
    Data.AddEntry(1, QStringLiteral("0311112221"), QString(), QStringLiteral("山田"));
    WriteSettings(OneItemLayout + "[LIST PRINT LAYOUT MEIBO]\nItemNo=2\nItemSize=10\n");
    auto W = Open();
    W->btnPreview->click();
    // The preview is reached through a global pointer that the window sets.
    TListPrintPreview* Preview = ListPrintPreview;
    ASSERT_NE(Preview, nullptr);
    EXPECT_TRUE(Preview->isVisible());
    EXPECT_EQ(Preview->parentWidget(), W.get());
    Preview->cbxZoom->setCurrentIndex(5);
    // A second click reuses the same preview and keeps its zoom choice.
    W->btnPreview->click();
    EXPECT_EQ(ListPrintPreview, Preview);
    EXPECT_EQ(W->findChildren<TListPrintPreview*>().size(), 1);
    EXPECT_EQ(Preview->cbxZoom->currentIndex(), 5);

    for (const bool Directory : {false, true}) {
        if (Directory)
            W->rbAddMeibo->click();
        QString Shown;
        // The list window is modal, so it is closed from inside the modal loop; its object name
        // tells which source it shows.
        WhenModal<TListPrintList>([&Shown](TListPrintList* List) {
            Shown = List->objectName();
            List->close();
        });
        W->btnList->click();
        EXPECT_EQ(Shown, Directory ? QStringLiteral("AddMeiboListPrintList") : QStringLiteral("RecvHisListPrintList"));
        // Nothing of the list window remains once the click returns.
        EXPECT_TRUE(W->findChildren<TListPrintList*>().isEmpty());
    }
    W->btnCancel->click();
    W.reset();
    // Deletion is deferred, so posted deletes are run before checking that the global pointer was
    // cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ListPrintPreview, nullptr);
}

// What the set-up leaves is the window's printer: its panels, copies and count, and the printer
// file, which the next window opens with.
TEST_F(ListPrintTest, TheSetUpBecomesTheWindowsPrinter)
{
    const QString Second = QStringLiteral("第二営業部のレーザープリンター");
    Printers.Add(Second, FakeCaps({QPageSize::A4, QPageSize::B5, QPageSize::A3}, 300, QMarginsF(3, 4, 5, 6)));
    // The dialog is shown and driven here, not logged as a box.
    QTemporaryFile NoAnswers;
    ASSERT_TRUE(NoAnswers.open());
    // Points the dialog answers at an empty file, so the real dialog is shown and driven by the
    // callback below.
    qputenv("VX_DIALOG_ANSWERS", QFile::encodeName(NoAnswers.fileName()));
    WriteSettings(OneItemLayout + "[LIST PRINT]\nCopies=2\n");
    auto W = Open();
    EXPECT_EQ(W->pnlPrinterName->text(), QStringLiteral("PDF"));
    // The count with the starting page, to compare after the change to landscape B5.
    const QString PortraitCount = W->lblLineCount->text();

    QString Caption;
    QStringList Offered;
    int StartCopies = 0;
    WhenModal<TPrinterSetupDialog>([&](TPrinterSetupDialog* Dialog) {
        Caption = Dialog->windowTitle();
        // Read before any change, to show the dialog starts from the window's copies.
        StartCopies = Dialog->Selection().Copies;
        Dialog->cbxPrinter->setCurrentIndex(Dialog->cbxPrinter->findText(Second));
        for (int I = 0; I < Dialog->cbxPaper->count(); ++I)
            Offered << Dialog->cbxPaper->itemText(I);
        Dialog->cbxPaper->setCurrentIndex(Dialog->cbxPaper->findText(QStringLiteral("B5")));
        Dialog->cbxOrientation->setCurrentIndex(1);
        Dialog->edtCopies->setText(QStringLiteral("3"));
        SaveScreenshot(*Dialog, QStringLiteral("PrinterSetup"));
        Dialog->btnOk->click();
    });
    W->btnPrinterSetup->click();
    // Unset at once so later dialogs are answered as boxes again.
    qunsetenv("VX_DIALOG_ANSWERS");
    EXPECT_EQ(Caption, QStringLiteral("プリンターの設定"));
    EXPECT_EQ(StartCopies, 2) << "the set-up starts from the window's copies";
    EXPECT_EQ(Offered, QStringList({QStringLiteral("A4"), QStringLiteral("B5"), QStringLiteral("A3")}));
    EXPECT_EQ(W->pnlPrinterName->text(), Second);
    EXPECT_EQ(W->pnlPaperSize->text(), QStringLiteral("B5"));
    EXPECT_EQ(W->pnlOrientation->text(), QStringLiteral("横"));
    EXPECT_EQ(W->udCopies->Position(), 3);
    EXPECT_EQ(W->edtCopies->text(), QStringLiteral("3"));
    EXPECT_NE(W->lblLineCount->text(), PortraitCount) << "a landscape B5 holds fewer rows";
    EXPECT_EQ(W->Model.PrinterInfo->DpiY, 300);

    QFile Stored(Data.Folder + QStringLiteral("LstPrint.pi"));
    ASSERT_TRUE(Stored.open(QIODevice::ReadOnly));
    // The first four bytes are skipped; the rest decodes as a device mode record holding the
    // choices made in the dialog.
    const std::optional<TDevModeFields> Fields = DecodeDevMode(Stored.readAll().mid(4));
    ASSERT_TRUE(Fields);
    EXPECT_EQ(Fields->Name, Second);
    EXPECT_EQ(Fields->Orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(Fields->Copies, 3);
    EXPECT_TRUE(Fields->Paper.isEquivalentTo(QPageSize(QPageSize::B5)));
    W->btnCancel->click();
    W.reset();

    // Cancel changes nothing; the next window opens on the printer chosen.
    auto Again = Open();
    EXPECT_EQ(Again->pnlPrinterName->text(), Second);
    EXPECT_EQ(Again->pnlOrientation->text(), QStringLiteral("横"));
    {
        // Answered with Cancel, the set-up shows as one box whose text is the printer name, and
        // the paper stays B5.
        const TScriptedBoxes Cancel("Cancel");
        Again->btnPrinterSetup->click();
        ASSERT_EQ(Cancel.Boxes().size(), 1);
        EXPECT_EQ(Cancel.Boxes()[0].value(QStringLiteral("caption")).toString(), QStringLiteral("プリンターの設定"));
        EXPECT_EQ(Cancel.Texts()[0], Second);
    }
    EXPECT_EQ(Again->pnlPaperSize->text(), QStringLiteral("B5"));
    Again->btnCancel->click();
}

// Items set one after another stand in the order they were set, wherever the selection was.
TEST_F(ListPrintTest, ItemsSetInTurnKeepTheirOrder)
{
    auto W = Open();
    const auto SetItem = [&W](const QString& Name) {
        W->lbxSrc->setCurrentRow(Row(W->lbxSrc, Name));
        W->bbtnSet->click();
    };
    for (const QString& Name : {QStringLiteral("着信日付"), QStringLiteral("着信時刻"), QStringLiteral("電話番号")})
        SetItem(Name);
    EXPECT_EQ(Dest(*W), QStringList({QStringLiteral("着信日付"), QStringLiteral("着信時刻"), QStringLiteral("電話番号"),
                                     QString()}));
    // Set before a chosen row: the new items go there in order, and the chosen row stays selected.
    W->lbxDest->setCurrentRow(1);
    SetItem(QStringLiteral("区分"));
    W->lbxSrc->setCurrentRow(Row(W->lbxSrc, QStringLiteral("ランク")));
    // A double click sets the item just as the set button does.
    emit W->lbxSrc->itemDoubleClicked(W->lbxSrc->currentItem());
    EXPECT_EQ(Dest(*W), QStringList({QStringLiteral("着信日付"), QStringLiteral("区分"), QStringLiteral("ランク"),
                                     QStringLiteral("着信時刻"), QStringLiteral("電話番号"), QString()}));
    // The chosen row was 1 and two items went in before it, so it is now row 3.
    EXPECT_EQ(W->lbxDest->currentRow(), 3);
    QList<int> Numbers;
    for (const LayoutEntry& Entry : W->Model.CurrentLayout())
        Numbers << Entry.ItemNo;
    // Item numbers in layout order; the insertion row has no entry, so five numbers for six rows.
    EXPECT_EQ(Numbers, QList<int>({2, 9, 10, 3, 4}));
    W->btnCancel->click();
}

// An open preview keeps the pages of its last "プレビュー(&V)" while the settings change.
TEST_F(ListPrintTest, AnOpenPreviewChangesOnlyWithThePreviewButton)
{
    // 120 calls, more than one page holds at the default size.
    for (int I = 1; I <= 120; ++I)
        Data.AddCall(I, QStringLiteral("03111%1").arg(I, 5, 10, QLatin1Char('0')));
    WriteSettings(OneItemLayout);
    auto W = Open();
    W->btnPreview->click();
    TListPrintPreview* Preview = ListPrintPreview;
    ASSERT_NE(Preview, nullptr);
    const int Pages = Preview->PageCount();
    const int Rows = W->Model.RecordsPerPage;
    ASSERT_GT(Pages, 1);
    const QImage Before = Preview->PageImage(Preview->SheetPixels() / 2);

    // Setting the index alone does not apply the size; activated is emitted as a user's choice
    // would.
    W->cbxFontSize->setCurrentIndex(W->cbxFontSize->findText(QStringLiteral("20")));
    emit W->cbxFontSize->activated(W->cbxFontSize->currentIndex());
    ASSERT_LT(W->Model.RecordsPerPage, Rows) << "the window counts the new size";
    // Paging through the preview redraws from its stored pages, so count and image stay as they
    // were.
    Preview->sbtnLast->click();
    Preview->sbtnFirst->click();
    EXPECT_EQ(Preview->PageCount(), Pages);
    EXPECT_EQ(Preview->lblTotalPage->text(), QString::number(Pages));
    EXPECT_EQ(Preview->PageImage(Preview->SheetPixels() / 2), Before);

    // Only the preview button rebuilds it; the larger font holds fewer rows per page, so there are
    // more pages.
    W->btnPreview->click();
    EXPECT_GT(Preview->PageCount(), Pages);
    W->btnCancel->click();
}

TEST_F(ListPrintTest, TheCommandNeedsAPrinter)
{
    // With an empty printer list the command shows a message and creates no window; nullopt
    // restores the normal list.
    SetPrintersForTest(QList<TPrinterEntry>{});
    ShowListPrint(ProgramListData(), nullptr);
    SetPrintersForTest(std::nullopt);
    EXPECT_EQ(Boxes.Texts(), QStringList{NoPrinterMessage});
    EXPECT_EQ(ListPrint, nullptr);
}

TEST_F(ListPrintTest, EveryPageOpensAndSpeaksJapanese)
{
    // Two colours and two rules are stored so those parts of the pages are filled in.
    WriteSettings(OneItemLayout + "[LIST PRINT]\nColorCount=2\nColor1=255\nColor2=65280\nLine1=1\nLine4=1\n");
    auto W = Open();
    for (int Tag = 0; Tag < 4; ++Tag) {
        W->PageButtons[Tag]->click();
        EXPECT_EQ(W->CurrentPage(), Tag);
        // Each page's labels must show whole before the screenshot is taken.
        ExpectLabelsWhole(*W, QStringLiteral("page %1").arg(Tag));
        SaveScreenshot(*W, QStringLiteral("ListPrint-page%1").arg(Tag));
    }
    // The first page's buttons carry their glyphs; the moves up and down are known by theirs alone.
    for (const QPushButton* Button : {W->bbtnSaveTemplate, W->bbtnDeleteTemplate, W->bbtnSet, W->bbtnDelete,
                                      W->bbtnAllClear, W->bbtnUp, W->bbtnDown})
        EXPECT_FALSE(Button->icon().isNull()) << Button->objectName().toStdString();
    // The up and down buttons carry no text at all, only glyphs.
    EXPECT_EQ(W->bbtnUp->text() + W->bbtnDown->text(), QString());
    W->btnCancel->click();
}

// The colour dialog of the print settings opens where the printer set-up does.
TEST(ListPrintColorDialogTest, OpensAtTheOwnersCornerInsideTheWorkArea)
{
    // The owner stands away from the screen edges, so keeping the dialog inside the work area does
    // not move it.
    QWidget Owner;
    Owner.resize(300, 200);
    Owner.move(200, 150);
    Owner.show();
    QPoint Shown;
    WhenModal<QColorDialog>([&Shown](QColorDialog* Dialog) {
        Shown = Dialog->frameGeometry().topLeft();
        Dialog->reject();
    });
    QList<QColor> Custom(16, QColor(Qt::black));
    // Rejecting the dialog makes the prompt return false.
    EXPECT_FALSE(PromptColor(&Owner, Qt::white, Custom, true));
    // The dialog's frame stands 15 pixels right of and below the owner's frame corner.
    EXPECT_EQ(Shown, Owner.frameGeometry().topLeft() + QPoint(15, 15));
}

} // namespace
