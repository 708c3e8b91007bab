/*
 * Drives the input-list editor dialog through its widgets against history lists saved on disk,
 * then checks what it shows, which messages it raises and what it writes back. SetUp resets the
 * global settings, names three select-item captions and saves three rank items and two items of
 * the first select-item list. Each test calls Open to build a fresh editor on a chosen tab, acts
 * through clicks and keys, and reads the results back through Shown, Stored and Changed.
 * TScriptedBoxes captures the editor's message boxes and answers them in the order its script
 * gives.
 */
#include "directory/picklist/InputLst.h"
#include "main/controls/NMDEdit.h"
#include "main/settings/Settings.h"
#include "main/start/MainHooks.h"
#include "tests/support/RecvData.h"
#include "tests/support/ScriptedBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class InputListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings is shared program state, so each test starts from a default-constructed copy
        // before the captions are set; the captions become tab texts, the third showing padded as
        // the fourth tab.
        Settings = TSettings();
        Settings.SelectItem1 = QStringLiteral("内容");
        Settings.SelectItem2 = QStringLiteral("メモ");
        Settings.SelectItem3 = QStringLiteral("受付");
        // Every item gets the same stamp here; the stamps read back after OK, such as Ｂ@4 down to
        // Ｃ@1, show that the editor renumbers them on save.
        Fill(RankHistory, {"Ａ", "Ｂ", "Ｃ"});
        Fill(SelItemHistory[0], {"見積", "注文"});
    }
    void TearDown() override { Settings = TSettings(); }

    static void Fill(THistoryData* List, const QStringList& Items)
    {
        for (const QString& Item : Items)
            List->Add(Item, 45000);
        // An ASSERT inside a helper returns only from Fill, so a failed save stops the seeding but
        // the calling test goes on.
        ASSERT_TRUE(List->Save());
    }
    void Open(bool RankOnly, int Tab)
    {
        // Each call replaces the previous editor and destroys it, so a test can reopen from
        // scratch partway through, as the rank-only check and the second cancel do.
        Editor = std::make_unique<TInputList>(DMVxRelvo16, ::Settings);
        // Prepare runs before SelectList; with RankOnly true the editor has a single tab, so tab 0
        // is the one to select.
        Editor->Prepare(RankOnly);
        Editor->SelectList(Tab);
        Editor->show();
        // The result of the wait below is discarded, so a window that never activates shows up
        // only as failed focus checks later.
        Editor->activateWindow();
        (void)QTest::qWaitForWindowActive(Editor.get());
    }
    QStringList Shown() const
    {
        QStringList Items;
        for (int I = 0; I < Editor->lbxList->count(); ++I)
            Items << Editor->lbxList->item(I)->text();
        return Items;
    }
    void Select(const QList<int>& Rows)
    {
        // The selection is cleared first, so only the listed rows end up selected, whatever the
        // tab remembered.
        Editor->lbxList->clearSelection();
        for (int Row : Rows)
            Editor->lbxList->item(Row)->setSelected(true);
    }
    void ClickTab(int Index)
    {
        // A click at the tab's centre takes the user's path, including the refusal seen when the
        // rank list is empty.
        QTest::mouseClick(Editor->tabctlInputList, Qt::LeftButton, {},
                          Editor->tabctlInputList->tabRect(Index).center());
    }
    // The list as the file holds it: text and stamp of each item.
    QStringList Stored(const QString& FileName, int Bytes) const
    {
        // Reads the file afresh from the data folder, apart from the editor and the global lists;
        // callers pass 20 bytes for Rank.mtd and 60 for the select-item files.
        THistoryData List(Data.Folder + FileName, true, Bytes);
        QStringList Items;
        // A failed load leaves the list empty, so an isEmpty check cannot tell an emptied file
        // from a missing one.
        if (List.Load())
            for (const THistoryStruct& Item : *List.Items())
                Items << Item.Text + QLatin1Char('@') + QString::number(Item.Stamp);
        return Items;
    }
    int Changed() const
    {
        int Bits = 0;
        // GetChangedLists fills Bits through its reference argument; bit 0 marks the rank list and
        // bit 1 the first select-item list, so editing both gives 0b11.
        Editor->GetChangedLists(Bits);
        return Bits;
    }

    TRecvData Data;
    std::unique_ptr<TInputList> Editor;
};

TEST_F(InputListTest, ShowsTheListsUnderTheirCaptionsAndLimits)
{
    // Opens on tab 1, the first select-item list, so the rank tab is reached only by clicking.
    Open(false, 1);
    EXPECT_EQ(Editor->windowTitle(), QStringLiteral("入力リストの編集"));
    EXPECT_EQ(HelpContextOf(Editor.get()), 51);
    ASSERT_EQ(Editor->tabctlInputList->count(), 4);
    EXPECT_EQ(Editor->tabctlInputList->tabText(0), QStringLiteral(" ランク "));
    EXPECT_EQ(Editor->tabctlInputList->tabText(3), QStringLiteral(" 受付 "));
    EXPECT_EQ(Editor->tabctlInputList->currentIndex(), 1);
    EXPECT_EQ(Shown(), QStringList({"見積", "注文"}));
    // The name edit's byte limit follows the tab: 30 on a select-item tab, 20 on the rank tab.
    EXPECT_EQ(ByteLimit(Editor->edtName), 30);
    EXPECT_EQ(QApplication::focusWidget(), Editor->edtName);
    // With nothing selected, both move buttons start disabled.
    EXPECT_FALSE(Editor->bbtnUp->isEnabled());
    EXPECT_FALSE(Editor->bbtnDown->isEnabled());
    ClickTab(0);
    EXPECT_EQ(Shown(), QStringList({"Ａ", "Ｂ", "Ｃ"}));
    EXPECT_EQ(ByteLimit(Editor->edtName), 20);

    // Rank-only mode leaves just one tab.
    Open(true, 0);
    EXPECT_EQ(Editor->tabctlInputList->count(), 1);
}

TEST_F(InputListTest, TheRankListCannotBeEmptiedButASelectItemListCan)
{
    // Boxes is created before Open, so every message box the editor raises in this test is
    // captured and answered.
    TScriptedBoxes Boxes;
    Open(false, 0);
    // Deleting all three rank items leaves the rank list empty.
    Select({0, 1, 2});
    QTest::mouseClick(Editor->bbtnDelete, Qt::LeftButton);
    EXPECT_TRUE(Shown().isEmpty());
    ClickTab(1);
    EXPECT_EQ(Editor->tabctlInputList->currentIndex(), 0) << "the tab must not move";
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("ランク情報は１件以上登録してください  ")});
    // The arrow key is a second way to switch tabs, and it is refused the same way.
    QTest::keyClick(Editor->tabctlInputList, Qt::Key_Right);
    EXPECT_EQ(Editor->tabctlInputList->currentIndex(), 0);
    QTest::mouseClick(Editor->btnOk, Qt::LeftButton);
    EXPECT_TRUE(Editor->isVisible());
    // Three messages so far: one for the tab click, one for the arrow key and one for OK, which
    // also refuses to close.
    EXPECT_EQ(Boxes.Texts().size(), 3);

    // Typing a name and pressing Return adds it, so the rank list is valid again and the tab may
    // change.
    QTest::keyClicks(Editor->edtName, QStringLiteral("S"));
    QTest::keyClick(Editor->edtName, Qt::Key_Return);
    ClickTab(1);
    ASSERT_EQ(Editor->tabctlInputList->currentIndex(), 1);
    Select({0, 1});
    QTest::mouseClick(Editor->bbtnDelete, Qt::LeftButton);
    // An emptied select-item list does not block leaving its tab or pressing OK.
    ClickTab(2);
    EXPECT_EQ(Editor->tabctlInputList->currentIndex(), 2);
    QTest::mouseClick(Editor->btnOk, Qt::LeftButton);
    EXPECT_EQ(Editor->result(), 1);
    EXPECT_EQ(Changed(), 0b11);
    // S is the only rank item, saved with stamp 1.
    EXPECT_EQ(Stored(QStringLiteral("Rank.mtd"), 20), QStringList{QStringLiteral("S@1")});
    EXPECT_TRUE(Stored(QStringLiteral("SelItem1.mtd"), 60).isEmpty());
    EXPECT_EQ(Boxes.Texts().size(), 3);
}

TEST_F(InputListTest, OkWritesTheEditedOrderWithFallingStamps)
{
    TScriptedBoxes Boxes;
    Open(true, 0);
    // A name that differs only in letter case is another name.
    Editor->edtName->setText(QStringLiteral("ａ"));
    // The new item goes to the top, and the edit is cleared for the next name.
    QTest::mouseClick(Editor->bbtnAdd, Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringList({"ａ", "Ａ", "Ｂ", "Ｃ"}));
    EXPECT_TRUE(Editor->edtName->text().isEmpty());
    Editor->edtName->setText(QStringLiteral("Ａ"));
    QTest::mouseClick(Editor->bbtnAdd, Qt::LeftButton);
    // Ａ differs from ａ only in case, so it duplicates the existing Ａ and is refused.
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("既に同じ名称が登録されています  ")});

    // Renaming an item to its own text is no clash.
    Select({2});
    Editor->edtName->setText(QStringLiteral("Ｂ"));
    QTest::mouseClick(Editor->bbtnUpdate, Qt::LeftButton);
    // No new message appears, because the duplicate check skips the selected item itself.
    EXPECT_EQ(Boxes.Texts().size(), 1);
    EXPECT_EQ(Shown(), QStringList({"ａ", "Ａ", "Ｂ", "Ｃ"}));

    // A block holding the first item does not move up; otherwise it moves as one.
    Select({0, 1});
    EXPECT_FALSE(Editor->bbtnUp->isEnabled());
    EXPECT_TRUE(Editor->bbtnDown->isEnabled());
    // click() on a disabled button does nothing, so the order stays as it is.
    Editor->bbtnUp->click();
    EXPECT_EQ(Shown(), QStringList({"ａ", "Ａ", "Ｂ", "Ｃ"}));
    // Moving down puts Ｂ above the block, and the selection follows the moved items to rows 1 and
    // 2.
    QTest::mouseClick(Editor->bbtnDown, Qt::LeftButton);
    EXPECT_EQ(Shown(), QStringList({"Ｂ", "ａ", "Ａ", "Ｃ"}));
    EXPECT_TRUE(Editor->lbxList->item(1)->isSelected());
    EXPECT_TRUE(Editor->lbxList->item(2)->isSelected());
    EXPECT_TRUE(Editor->bbtnUp->isEnabled());

    QTest::mouseClick(Editor->btnOk, Qt::LeftButton);
    EXPECT_EQ(Editor->result(), 1);
    EXPECT_EQ(Changed(), 1);
    // Stamps count down from the item count to 1, so four items give 4, 3, 2, 1 and the top item
    // has the highest.
    EXPECT_EQ(Stored(QStringLiteral("Rank.mtd"), 20), QStringList({"Ｂ@4", "ａ@3", "Ａ@2", "Ｃ@1"}));
    // OK updates the program-wide rank list as well as the file.
    EXPECT_EQ(RankHistory->GetText(0), QStringLiteral("Ｂ"));
}

TEST_F(InputListTest, DeleteWithoutASelectionStillRewritesTheList)
{
    Open(true, 0);
    QTest::mouseClick(Editor->bbtnDelete, Qt::LeftButton);
    EXPECT_EQ(Shown().size(), 3);
    QTest::mouseClick(Editor->btnOk, Qt::LeftButton);
    // Even though nothing was removed, the list counts as changed and is rewritten with fresh
    // stamps 3, 2, 1.
    EXPECT_EQ(Changed(), 1);
    EXPECT_EQ(Stored(QStringLiteral("Rank.mtd"), 20), QStringList({"Ａ@3", "Ｂ@2", "Ｃ@1"}));
}

TEST_F(InputListTest, CancelAfterChangesAsksAndSavesNothing)
{
    // Scripted answers are used in order: No to the first box, Yes to the second.
    TScriptedBoxes Boxes("No,Yes");
    Open(false, 0);
    Editor->edtName->setText(QStringLiteral("Ｄ"));
    QTest::mouseClick(Editor->bbtnAdd, Qt::LeftButton);
    // Tab 3 is the third select-item list.
    ClickTab(3);
    Editor->edtName->setText(QStringLiteral("田中"));
    // Return in a non-empty edit adds the typed name, like the Add button.
    QTest::keyClick(Editor->edtName, Qt::Key_Return);
    QTest::mouseClick(Editor->btnCancel, Qt::LeftButton);
    ASSERT_EQ(Boxes.Boxes().size(), 1);
    // The question names each changed tab by its caption, one per line: the rank list and the
    // third select-item list here.
    EXPECT_EQ(Boxes.Texts()[0], QStringLiteral(" ランク \r\n 受付 \r\n\r\n以上のリストが変更されています  \r\n"
                                               "このままキャンセルすると変更内容が破棄されますが  \r\n"
                                               "よろしいですか？  "));
    EXPECT_EQ(Boxes.Boxes()[0].value(QStringLiteral("default")).toString(), QStringLiteral("No"));
    EXPECT_TRUE(Editor->isVisible()) << "No keeps the editor open";
    QTest::keyClick(Editor.get(), Qt::Key_Escape); // asked again, answered Yes
    EXPECT_FALSE(Editor->isVisible());
    EXPECT_EQ(Boxes.Boxes().size(), 2);
    EXPECT_EQ(Editor->result(), 2);
    // Neither the file nor the global rank list took the unsaved addition.
    EXPECT_EQ(Stored(QStringLiteral("Rank.mtd"), 20).size(), 3);
    EXPECT_TRUE(Stored(QStringLiteral("SelItem3.mtd"), 60).isEmpty());
    EXPECT_EQ(RankHistory->Count(), 3);

    // Nothing changed: no question.
    Open(false, 0);
    QTest::mouseClick(Editor->btnCancel, Qt::LeftButton);
    EXPECT_EQ(Editor->result(), 2);
    EXPECT_EQ(Boxes.Boxes().size(), 2);
}

TEST_F(InputListTest, EachTabKeepsItsEditAndSelectionAndTheKeysWalk)
{
    TScriptedBoxes Boxes;
    Open(false, 0);
    // Enter in an empty edit goes to Cancel while nothing changed, to OK afterwards.
    QTest::keyClick(Editor->edtName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Editor->btnCancel);
    EXPECT_TRUE(Boxes.Texts().isEmpty());

    Select({1});
    Editor->edtName->setText(QStringLiteral("途中"));
    // The edit text and the selection are kept per tab: the other tab starts with an empty edit,
    // and coming back restores "途中" and row 1's selection.
    ClickTab(1);
    EXPECT_TRUE(Editor->edtName->text().isEmpty());
    ClickTab(0);
    EXPECT_EQ(Editor->edtName->text(), QStringLiteral("途中"));
    EXPECT_TRUE(Editor->lbxList->item(1)->isSelected());
    EXPECT_FALSE(Editor->lbxList->item(0)->isSelected());

    // A double click takes the item's text into the edit; Enter in the list goes back to it.
    const QRect Row = Editor->lbxList->visualItemRect(Editor->lbxList->item(2));
    // A single click selects row 2 before the double click on it.
    QTest::mouseClick(Editor->lbxList->viewport(), Qt::LeftButton, {}, Row.center());
    QTest::mouseDClick(Editor->lbxList->viewport(), Qt::LeftButton, {}, Row.center());
    EXPECT_EQ(Editor->edtName->text(), QStringLiteral("Ｃ"));
    EXPECT_EQ(QApplication::focusWidget(), Editor->edtName);
    Editor->lbxList->setFocus();
    QTest::keyClick(Editor->lbxList, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Editor->edtName);

    QTest::keyClick(Editor->edtName, Qt::Key_Return); // "Ｃ" is listed already
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("既に同じ名称が登録されています  ")});
    Editor->edtName->clear();
    // Deletes the selected row; this change makes Return in the empty edit go to OK instead of
    // Cancel.
    QTest::mouseClick(Editor->bbtnDelete, Qt::LeftButton);
    QTest::keyClick(Editor->edtName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Editor->btnOk);
}

} // namespace
