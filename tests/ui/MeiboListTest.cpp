/*
 * Drives the directory list window and its search dialog through their widgets as a user would,
 * against a temporary settings folder and a fixture table filled with generated rows. Each test
 * builds a TMeiboList over the program-wide data module, shows it, then clicks buttons, sends keys
 * or changes the table from outside, and checks the status panels, the listed rows, the paging
 * buttons and the message boxes. Modal dialogs are answered by callbacks registered with WhenModal
 * before the click that opens them. TScriptedBoxes captures message box texts and answers them
 * with its script for as long as it lives.
 */
#include "calls/DelTrgt.h"
#include "calls/PgJump.h"
#include "directory/list/MeiboLst.h"
#include "directory/record/MeiboVw.h"
#include "directory/search/MeiboSch.h"
#include "main/common/ProgramFiles.h"
#include "main/controls/MyHdCtrl.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/msg/CoreMessage.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/OwnTables.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/WhenModal.h"
#include "tests/unit/MeiboTableFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Collects the RecNo of every row with no index set, since clearing the index name drops any sort
// order a list left on the shared table. The loop ends when MoveBy reports zero rows moved, which
// happens at the last row. An empty table gives an empty list because IsEmpty is checked before
// the first read.
QList<int> AllRecNos(TTable& Table)
{
    QList<int> Result;
    Table.SetIndexName(QString());
    for (Table.First(); !Table.IsEmpty();) {
        Result << Table.FieldByName(QStringLiteral("RecNo")).AsInteger();
        if (Table.MoveBy(1) == 0)
            break;
    }
    return Result;
}

// A settings folder and a data module with the directory table, program settings as a fresh
// installation has them.
class MeiboListTest : public ::testing::Test
{
protected:
    // Points the program at the temporary folder, with a trailing slash, and resets the global
    // settings before the fixture data is created in that same folder, so no test sees another's
    // settings changes.
    void SetUp() override
    {
        SettingsPath = Dir.path() + u'/';
        Settings = TSettings();
        SettingsIncomplete = false;
        Data = std::make_unique<TMeiboFixtureData>(Dir.path());
    }
    // Releases the data module before the path is cleared; Dir, a member, removes the folder and
    // its files only later, when the fixture is destroyed.
    void TearDown() override
    {
        Data.reset();
        SettingsPath.clear();
    }
    TTable& Table() { return Data->Table(); }
    // Puts conditions into the list through its search dialog.
    static void Search(TMeiboList& List, const std::function<void(TMeiboSearch*)>& Fill)
    {
        // The handler is registered before the click because the dialog runs modally inside
        // btnSearch's click, and the test would not get control back until it closes.
        WhenModal<TMeiboSearch>([Fill](TMeiboSearch* Dialog) {
            Fill(Dialog);
            Dialog->btnSearch->click();
        });
        List.btnSearch->click();
    }
    // Holds the settings file and the table files for one test; it is declared before Data, so
    // Data is destroyed first.
    QTemporaryDir Dir;
    std::unique_ptr<TMeiboFixtureData> Data;
};

// True if any of the three paging buttons is visible; the tests use it to tell a single page or an
// empty result from a list of several pages.
bool PagingShown(const TMeiboList& List)
{
    return List.bbtnPagePrev->isVisible() || List.bbtnPageNext->isVisible() || List.bbtnPageJump->isVisible();
}

} // namespace

// With an empty table the status panels read dashes, not zero, and a search that matches nothing
// puts them back to dashes.
TEST_F(MeiboListTest, NothingToShowReadsDashes)
{
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    EXPECT_EQ(List.SortIndex(), 0);
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： ---"));
    EXPECT_EQ(List.StatusPanels[1]->text(), QStringLiteral("ページ ： ---"));
    EXPECT_FALSE(PagingShown(List));

    // Rows appended after show() appear only once the list reloads, and they prove the fixture's
    // table is the one the global module reaches.
    AppendMeiboRows(Table(), 30, GeneratedMeiboRow);
    List.LoadPage(0, 1);
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： 30"));
    // No generated row carries this name, so the list is emptied and paging hidden.
    Search(List, [](TMeiboSearch* Dialog) { Dialog->edtNameKanji->setText(QStringLiteral("誰か")); });
    EXPECT_EQ(List.lbxAddMeibo->count(), 0);
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： ---"));
    EXPECT_EQ(List.StatusPanels[1]->text(), QStringLiteral("ページ ： ---"));
    EXPECT_FALSE(PagingShown(List));

    // A list handed another office's tables counts those, not the ones the program-wide pointers lead to.
    TOwnTables Own;
    // One entry goes into a separate module while the global table still holds 30 rows, so a count
    // of 1 shows that the list reads the module passed to it.
    Own.AddEntry(0, QStringLiteral("03-1111-2222"), QStringLiteral("山田"));
    TMeiboList Other(Own.Module, ::Settings, SettingsPath);
    Other.show();
    EXPECT_EQ(Other.StatusPanels[0]->text(), QStringLiteral("件数 ： 1"));
}

// With pages of 200, 200 rows fill exactly one page and 450 rows make three: 200, 200 and 50
// lines.
TEST_F(MeiboListTest, PagesTheJumpAndTheReloadRule)
{
    AppendMeiboRows(Table(), 200, GeneratedMeiboRow);
    {
        TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
        List.show();
        // Exactly one page: nothing to page to.
        EXPECT_EQ(List.lbxAddMeibo->count(), 200);
        EXPECT_EQ(List.StatusPanels[1]->text(), QStringLiteral("ページ ： 1"));
        EXPECT_FALSE(PagingShown(List));
    }
    AppendMeiboRows(Table(), 250, GeneratedMeiboRow);
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： 450"));
    EXPECT_TRUE(List.bbtnPageJump->isVisible());
    EXPECT_TRUE(List.bbtnPageNext->isVisible());
    EXPECT_FALSE(List.bbtnPagePrev->isVisible());

    // The jump dialog is set to page 3 of 3 and accepted with done(1); page 3's first line then
    // reads 401, and no next page is offered.
    WhenModal<TPageJump>([](TPageJump* Dialog) {
        EXPECT_EQ(Dialog->property("HelpContext").toInt(), 37);
        Dialog->SetPages(3, 3);
        Dialog->done(1);
    });
    List.bbtnPageJump->click();
    EXPECT_EQ(List.CurrentPage(), 3);
    EXPECT_EQ(List.LineCells(0).value(0), QStringLiteral("401"));
    EXPECT_FALSE(List.bbtnPageNext->isVisible());

    // Another window deletes 100 rows: a reload in place shows page 350 div 200.
    QList<int> Gone;
    for (int RecNo = 0; RecNo < 100; ++RecNo)
        Gone << RecNo;
    // The size check confirms that RecNos 0 to 99 were removed before the reload is judged.
    ASSERT_EQ(DeleteRowsByRecNo(Table(), Gone).size(), 100);
    // The list was on page 3 when the rows dropped from 450 to 350; the reload lands on page 1,
    // not on page 3 and not on the last page, 2.
    List.LoadPage(0, 0);
    EXPECT_EQ(List.CurrentPage(), 1);
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： 350"));
    EXPECT_EQ(List.StatusPanels[1]->text(), QStringLiteral("ページ ： 1"));

    // Page Down on the last line of the full page goes on, Page Up on the first line comes back.
    List.lbxAddMeibo->setFocus();
    // Row 199 is the last line of a full 200-line page, where Page Down steps to the next page
    // instead of moving inside the list.
    List.lbxAddMeibo->setCurrentRow(199);
    QTest::keyClick(List.lbxAddMeibo, Qt::Key_PageDown);
    EXPECT_EQ(List.CurrentPage(), 2);
    EXPECT_EQ(List.LineCells(0).value(0), QStringLiteral("201"));

    // The page's first row goes from outside: the step back cannot find where it was.
    TScriptedBoxes Boxes;
    // RowRecNos gives the RecNos of the lines now shown, so its first entry is the page's first
    // row.
    ASSERT_EQ(DeleteRowsByRecNo(Table(), {List.RowRecNos().first()}).size(), 1);
    List.lbxAddMeibo->setCurrentRow(0);
    QTest::keyClick(List.lbxAddMeibo, Qt::Key_PageUp);
    // Exactly one box is expected, with the program's caption; the trailing spaces are part of the
    // message text.
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("該当するデータが見つかりませんでした  ")});
    EXPECT_EQ(Boxes.Boxes().value(0).value(QStringLiteral("caption")).toString(), QStringLiteral("Tolvane１６"));
    EXPECT_EQ(List.CurrentPage(), 2);
}

TEST_F(MeiboListTest, ReloadInPlaceKeepsTheSelectedAndFocusedRows)
{
    AppendMeiboRows(Table(), 40, GeneratedMeiboRow);
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    List.lbxAddMeibo->clearSelection();
    List.lbxAddMeibo->item(5)->setSelected(true);
    List.lbxAddMeibo->item(9)->setSelected(true);
    List.lbxAddMeibo->setCurrentRow(9, QItemSelectionModel::NoUpdate);
    // A row above them goes: the lines move up one, the same rows stay selected.
    ASSERT_EQ(DeleteRowsByRecNo(Table(), {List.RowRecNos()[1]}).size(), 1);
    const int Focused = List.RowRecNos()[9];
    List.LoadPage(0, 0);
    QSet<int> Selected;
    for (QListWidgetItem* Item : List.lbxAddMeibo->selectedItems())
        Selected << List.lbxAddMeibo->row(Item);
    EXPECT_EQ(Selected, (QSet<int>{4, 8}));
    EXPECT_EQ(List.RowRecNos()[List.lbxAddMeibo->currentRow()], Focused);
    // Ctrl+A selects every line and leaves the focus where it was.
    QTest::keyClick(List.lbxAddMeibo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(List.lbxAddMeibo->selectedItems().size(), 39);
    EXPECT_EQ(List.lbxAddMeibo->currentRow(), 8);
}

TEST_F(MeiboListTest, SortOrdersAndTheirButtons)
{
    // Tel1 runs backwards: row 0 gets 03-0000-0003 and row 2 gets 03-0000-0001, so the phone order
    // 2, 1, 0 differs from the order of insertion.
    AppendMeiboRows(Table(), 3, [](int I) {
        TMeiboFixtureRow Row;
        Row.Tel1 = QStringLiteral("03-0000-000%1").arg(3 - I);
        Row.NameKana = QStringList{QStringLiteral("ｱｵｷ"), QStringLiteral("アオキ"), QStringLiteral("ｱｵｲ")}[I];
        Row.NameKanji = QStringList{QStringLiteral("半角"), QStringLiteral("全角"), QStringLiteral("青井")}[I];
        return Row;
    });
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    EXPECT_TRUE(List.bbtnSortAdd->font().bold());
    List.bbtnSortName->click();
    // CP932 byte order: the full-width reading comes before the half-width ones.
    EXPECT_EQ(List.RowRecNos(), (QList<int>{1, 2, 0}));
    EXPECT_EQ(List.LineCells(0).value(5), QStringLiteral("全角"));
    EXPECT_TRUE(List.bbtnSortName->font().bold());
    // The active sort button is bold with blue text, and the one it replaced loses both.
    EXPECT_EQ(List.bbtnSortName->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    EXPECT_FALSE(List.bbtnSortAdd->font().bold());
    EXPECT_NE(List.bbtnSortAdd->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    List.bbtnSortTel1->click();
    EXPECT_EQ(List.RowRecNos(), (QList<int>{2, 1, 0}));
    // Sorting by Tel1 sets SortIndex to 1.
    EXPECT_EQ(List.SortIndex(), 1);
}

TEST_F(MeiboListTest, InquiryNeedsOneRowAndMarksIt)
{
    AppendMeiboRows(Table(), 5, GeneratedMeiboRow);
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    {
        // With two rows selected, the inquiry refuses with a single message and opens nothing.
        TScriptedBoxes Boxes;
        List.lbxAddMeibo->item(1)->setSelected(true);
        List.lbxAddMeibo->item(2)->setSelected(true);
        List.btnInquiry->click();
        EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("照会するには１件だけ選択してください  ")});
    }
    List.lbxAddMeibo->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
    // Enter in the list moves to the inquiry button, which opens the record.
    List.activateWindow();
    // Focus checks need an active window; without one, hasFocus stays false whatever the list's
    // key handling does.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&List));
    List.lbxAddMeibo->setFocus();
    QTest::keyClick(List.lbxAddMeibo, Qt::Key_Return);
    EXPECT_TRUE(List.btnInquiry->hasFocus());
    bool Seen = false;
    // While the view is open, the list reports the viewed RecNo 3, and it falls back to -1 once
    // Cancel closes the view.
    WhenModal<TMeiboView>([&List, &Seen](TMeiboView* View) {
        Seen = true;
        EXPECT_TRUE(View->Inquiry());
        EXPECT_EQ(View->ShownRecord().RecNo, 3);
        EXPECT_EQ(List.ViewedRecNo(), 3);
        // Generated row 3 has Tel1 03-1003-5003, which shows the view loaded that row's data.
        EXPECT_EQ(View->edtTel1->text(), QStringLiteral("03-1003-5003"));
        View->btnCancel->click();
    });
    List.btnInquiry->click();
    EXPECT_TRUE(Seen);
    EXPECT_EQ(List.ViewedRecNo(), -1);
}

TEST_F(MeiboListTest, DeletingMatchingRowsAcrossPagesAndEverything)
{
    AppendMeiboRows(Table(), 450, GeneratedMeiboRow);
    // Set before the list is built, so the list sees it when the delete button is clicked.
    Settings.DeleteType = true;
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    // ｻｸ in the company field matches 90 of the 450 generated rows, those whose RecNo % 5 is 2,
    // which are exactly the ones Expected leaves out.
    Search(List, [](TMeiboSearch* Dialog) { Dialog->edtCorp->setText(QStringLiteral("ｻｸ")); });
    ASSERT_EQ(List.MatchCount(), 90);
    QList<int> Expected;
    for (int RecNo = 0; RecNo < 450; ++RecNo)
        if (RecNo % 5 != 2)
            Expected << RecNo;
    // Yes answers the confirmation and OK the report, so the report is the second captured text.
    TScriptedBoxes Boxes("Yes,OK");
    WhenModal<TDeleteTarget>([](TDeleteTarget* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("登録名簿　削除"));
        EXPECT_EQ(Dialog->property("HelpContext").toInt(), 46);
        // rbAll targets every matching row across the pages, not only the lines shown.
        Dialog->rbAll->click();
        Dialog->btnDelete->click();
    });
    List.btnDelete->click();
    EXPECT_EQ(Boxes.Texts().value(1), QStringLiteral("90件のデータを削除しました  "));
    EXPECT_EQ(AllRecNos(Table()), Expected);
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： ---"));

    // Without conditions every row goes.
    Search(List, [](TMeiboSearch* Dialog) { Dialog->btnClear->click(); });
    // With the conditions cleared, all 360 remaining rows match, and DeleteMatching, called
    // directly, removes them all.
    EXPECT_EQ(List.MatchCount(), 360);
    List.DeleteMatching();
    EXPECT_TRUE(AllRecNos(Table()).isEmpty());
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： ---"));
}

TEST_F(MeiboListTest, DeletingSelectedRowsAfterTheQuestion)
{
    AppendMeiboRows(Table(), 10, GeneratedMeiboRow);
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    List.lbxAddMeibo->clearSelection();
    List.lbxAddMeibo->item(2)->setSelected(true);
    List.lbxAddMeibo->item(4)->setSelected(true);
    {
        // No keeps all 10 rows; the Delete key in the list asks the same question as the button,
        // and the 2 in it is the number of selected lines.
        TScriptedBoxes Boxes("No");
        QTest::keyClick(List.lbxAddMeibo, Qt::Key_Delete);
        EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("2件のデータを削除します  \r\nよろしいですか？  ")});
        EXPECT_EQ(AllRecNos(Table()).size(), 10);
    }
    TScriptedBoxes Boxes("Yes,OK");
    List.btnDelete->click();
    EXPECT_EQ(Boxes.Texts().value(1), QStringLiteral("2件のデータを削除しました  "));
    // Rows 2 and 4 are gone, and the list reloads to 8 lines.
    EXPECT_EQ(AllRecNos(Table()), (QList<int>{0, 1, 3, 5, 6, 7, 8, 9}));
    EXPECT_EQ(List.lbxAddMeibo->count(), 8);
}

TEST_F(MeiboListTest, SearchDialogStoresLoadsAndWalks)
{
    // The dialog is tested on its own, without a list behind it.
    TMeiboSearch Dialog;
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("登録名簿　検索条件"));
    TMeiboSearchCondition Condition;
    Condition.Tel = QStringLiteral("99");
    // Text made only of spaces counts as blank.
    Dialog.edtTel->setText(QStringLiteral(" "));
    Dialog.edtAdrs->setText(QStringLiteral("  "));
    Dialog.rbOr->click();
    Dialog.StoreConditions(Condition);
    // All blank: only the switch goes off, the texts stay.
    EXPECT_FALSE(Condition.HasConditions);
    EXPECT_EQ(Condition.Tel, QStringLiteral("99"));
    // Loading a condition whose switch is off empties the edits and restores AND, although
    // Condition.Tel still holds 99.
    Dialog.LoadConditions(Condition);
    EXPECT_TRUE(Dialog.edtTel->text().isEmpty());
    EXPECT_TRUE(Dialog.rbAnd->isChecked());
    // The checked option is drawn in blue and the other is not.
    EXPECT_EQ(Dialog.rbAnd->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_NE(Dialog.rbOr->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    Dialog.edtTel->setText(QStringLiteral("03-12"));
    // 90 half-width characters are cut to 80 when stored.
    Dialog.edtCorp->setText(QString(90, u'ｱ'));
    // Surrounding spaces are trimmed, so " 青木 " is stored as 青木.
    Dialog.edtNameKanji->setText(QStringLiteral(" 青木 "));
    // A reading handed over by the input method is stored in half-width katakana.
    QInputMethodEvent Reading;
    Reading.setCommitString(QStringLiteral("あおき"));
    // The hiragana commit string あおき reaches edtName as an input method event and is stored as
    // ｱｵｷ.
    QApplication::sendEvent(Dialog.edtName, &Reading);
    Dialog.rbOr->click();
    Dialog.StoreConditions(Condition);
    EXPECT_TRUE(Condition.HasConditions);
    // Hyphens are dropped: 03-12 is stored as 0312.
    EXPECT_EQ(Condition.Tel, QStringLiteral("0312"));
    EXPECT_EQ(Condition.CorpKana, QString(80, u'ｱ'));
    EXPECT_EQ(Condition.NameKana, QStringLiteral("ｱｵｷ"));
    EXPECT_EQ(Condition.NameKanji, QStringLiteral("青木"));
    EXPECT_TRUE(Condition.OrMode);
    EXPECT_EQ(Dialog.rbOr->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    // Enter walks the edits, then to the chosen option, then to the search button.
    Dialog.show();
    Dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    Dialog.edtName->setFocus();
    QTest::keyClick(Dialog.edtName, Qt::Key_Return);
    EXPECT_TRUE(Dialog.edtNameKanji->hasFocus());
    // Focus arrives with the cursor at the end of the text.
    EXPECT_EQ(Dialog.edtNameKanji->cursorPosition(), Dialog.edtNameKanji->text().size());
    QTest::keyClick(Dialog.edtNameKanji, Qt::Key_Return);
    EXPECT_TRUE(Dialog.rbOr->hasFocus());
    QTest::keyClick(Dialog.rbOr, Qt::Key_Return);
    EXPECT_TRUE(Dialog.btnSearch->hasFocus());
    EXPECT_TRUE(Dialog.isVisible()); // Enter never reached the button

    // Clear empties the edits and puts AND back.
    Dialog.btnClear->click();
    EXPECT_TRUE(Dialog.edtName->text().isEmpty());
    EXPECT_TRUE(Dialog.rbAnd->isChecked());
}

TEST_F(MeiboListTest, WindowSizeAndColumnsAreKept)
{
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    // The minimum size is checked before the window is shown.
    EXPECT_EQ(List.minimumSize(), QSize(480, 170));
    List.show();
    List.resize(700, 300);
    // Section 3 is written as List4, so the ini keys count from 1; the untouched List6 is saved as
    // 114.
    List.myhcMeibo->Sections()[3].SetWidth(250);
    List.SaveSettings();
    TMemIniFile Ini(SettingsFileName());
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("MEIBO LIST"), QStringLiteral("Width"), 0), 700);
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("MEIBO LIST"), QStringLiteral("List4"), 0), 250);
    EXPECT_EQ(Ini.ReadInteger(QStringLiteral("MEIBO LIST"), QStringLiteral("List6"), 0), 114);
    // The header's menu puts the widths back.
    List.findChild<QAction*>(QStringLiteral("pmiInitializesHeaderWidth"))->trigger();
    EXPECT_EQ(List.myhcMeibo->Sections()[3].Width(), 200);
}

// The list and its search dialog as a user sees them, with Japanese entries: every caption whole.
TEST_F(MeiboListTest, WindowsShowTheirTextsWhole)
{
    // 260 rows make two pages, so the paging buttons are visible when the captions are checked.
    AppendMeiboRows(Table(), 260, GeneratedMeiboRow);
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    List.lbxAddMeibo->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    // Processing events lets the layout settle before sizes are measured.
    QApplication::processEvents();
    ExpectLabelsWhole(List, QStringLiteral("MeiboList"));
    for (QPushButton* Button : List.findChildren<QPushButton*>()) {
        if (Button->isVisible()) {
            // Each visible button must be at least as wide as its size hint; the object name shows
            // which one failed.
            EXPECT_GE(Button->width(), Button->sizeHint().width()) << Button->objectName().toStdString();
        }
    }
    SaveScreenshot(List, QStringLiteral("MeiboList"));

    // The dialog is parented to the list and filled with Japanese text before its labels are
    // checked.
    TMeiboSearch Dialog(&List);
    Dialog.edtAdrs->setText(QStringLiteral("千代田"));
    Dialog.edtName->setText(QStringLiteral("ｱｵｷ"));
    Dialog.show();
    QApplication::processEvents();
    ExpectLabelsWhole(Dialog, QStringLiteral("MeiboSearch"));
    SaveScreenshot(Dialog, QStringLiteral("MeiboSearch"));
}

// A directory that cannot be opened for a page step is no empty directory: the page stays and the
// user is told why.
TEST_F(MeiboListTest, APageStepWithoutTheTableKeepsThePage)
{
    AppendMeiboRows(Table(), 450, GeneratedMeiboRow);
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    // 450 rows, with page 1 showing 200 lines.
    ASSERT_EQ(List.lbxAddMeibo->count(), 200);
    const QString FirstLine = List.LineCells(0).join(u'|');
    // The table is closed, its file moved aside and a folder given its name, so reopening it for
    // the next page fails.
    Data->Module.CloseMeibo();
    const QString File = Dir.filePath(MeiboFileName);
    ASSERT_TRUE(QFile::rename(File, File + QStringLiteral(".aside")));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(MeiboFileName)); // where the table was, nothing SQLite can open
    {
        TScriptedBoxes Boxes;
        // The data module's boxes go where the program sends them.
        SetCoreMessageBox([](const QString& Text, const QString& Caption, unsigned Flags) {
            return ShowMessageBox(nullptr, Text, Caption, Flags);
        });
        List.bbtnPageNext->click();
        SetCoreMessageBox({});
        ASSERT_EQ(Boxes.Texts().size(), 1);
        // The text starts with MeiboOpenError followed by a line naming Meibo.DB.
        EXPECT_TRUE(Boxes.Texts()[0].startsWith(MeiboOpenError + QStringLiteral("\r\n「Meibo.DB」")));
    }
    // The first page stays line for line, with count 450 and page 1.
    EXPECT_EQ(List.lbxAddMeibo->count(), 200);
    EXPECT_EQ(List.LineCells(0).join(u'|'), FirstLine);
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： 450"));
    EXPECT_EQ(List.CurrentPage(), 1);

    // With the file restored, the same click reaches page 2, and the module is reopened so it ends
    // as it started.
    ASSERT_TRUE(QDir(Dir.path()).rmdir(MeiboFileName));
    ASSERT_TRUE(QFile::rename(File + QStringLiteral(".aside"), File));
    List.bbtnPageNext->click();
    EXPECT_EQ(List.CurrentPage(), 2);
    Data->Module.OpenMeibo();
}

// A search typed through an input method finds what an import stored, though the two spell the wave
// dash with different characters.
TEST_F(MeiboListTest, ASearchFindsTheAddressAnImportStored)
{
    // Row 7's address is stored with the fullwidth tilde (U+FF5E), while the search types the wave
    // dash (U+301C).
    AppendMeiboRows(Table(), 20, [](int I) {
        TMeiboFixtureRow Row = GeneratedMeiboRow(I);
        if (I == 7)
            Row.Adrs2 = QStringLiteral("梅田１～３");
        return Row;
    });
    TMeiboList List(*DMVxRelvo16, ::Settings, SettingsPath);
    List.show();
    Search(List, [](TMeiboSearch* Dialog) { Dialog->edtAdrs->setText(QStringLiteral("梅田１〜３")); });
    // Only row 7 matches, and it is shown in its stored spelling.
    ASSERT_EQ(List.lbxAddMeibo->count(), 1);
    EXPECT_TRUE(List.LineCells(0).join(u'|').contains(QStringLiteral("梅田１～３")));
    EXPECT_EQ(List.StatusPanels[0]->text(), QStringLiteral("件数 ： 1"));
}
