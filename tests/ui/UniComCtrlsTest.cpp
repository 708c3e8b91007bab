/*
 * Checks the list view wrapper both in item mode, where items and sub-items are stored, and in
 * owner-data mode, where OnDataHint names a visible range and OnData fills one scratch item per
 * row asked for. Each model-facing test attaches QAbstractItemModelTester in warning mode, so any
 * break of the model's contract during the edits is reported. Fill gives every item a caption and
 * one sub-item under two columns, and Captions reads column 0 back through the model, which is
 * what the view shows. The remaining tests cover type-ahead through OnDataFind, sorting, copying
 * the selection to other controls, and the selection, change and header events.
 */
#include "widelayer/UniComCtrls.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

// Column 0 shows the caption and column 1 the first sub-item, so "佐藤" shows "佐藤の番号" beside it.
void Fill(TUniCustomListView& View, const QStringList& Captions)
{
    View.Columns().Add(QStringLiteral("名前"), 120);
    View.Columns().Add(QStringLiteral("電話"), 120);
    for (const QString& Caption : Captions) {
        TUniListItem* Item = View.Items().Add();
        Item->SetCaption(Caption);
        Item->SubItems().Add(Caption + QStringLiteral("の番号"));
    }
}

// Reads through the model rather than the items, so a row the model failed to update shows up as a
// mismatch.
QStringList Captions(TUniCustomListView& View)
{
    QStringList Out;
    for (int I = 0; I < View.Items().Count(); ++I)
        Out << View.model()->index(I, 0).data().toString();
    return Out;
}

TEST(UniListView, ItemModeModelStaysConsistent)
{
    TUniCustomListView View;
    QAbstractItemModelTester Tester(View.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // 𠮷 lies outside the basic plane and takes two UTF-16 units, so its text is checked whole
    // through the model.
    Fill(View, {QStringLiteral("佐藤"), QStringLiteral("𠮷田")});
    View.Items().Item(1)->SubItems().Add(QStringLiteral("余分"));
    // Trace: [佐藤, 𠮷田] becomes [先頭, 佐藤, 𠮷田] after the insert, [先頭, 𠮷田] after the delete, and [先頭,
    // 𠮷田, 後] after the batched add.
    View.Items().Insert(0)->SetCaption(QStringLiteral("先頭"));
    View.Items().Delete(1);
    View.SetCheckboxes(true);
    View.Items().Item(0)->SetChecked(true);
    View.Items().BeginUpdate();
    View.Items().Add()->SetCaption(QStringLiteral("後"));
    View.Items().EndUpdate();
    // Adding a column makes the extra sub-item 余分, added earlier, visible as column 2.
    View.Columns().Add(QStringLiteral("備考"));
    EXPECT_EQ(Captions(View), QStringList({QStringLiteral("先頭"), QStringLiteral("𠮷田"), QStringLiteral("後")}));
    EXPECT_EQ(View.model()->index(1, 1).data().toString(), QStringLiteral("𠮷田の番号"));
    EXPECT_EQ(View.model()->index(1, 2).data().toString(), QStringLiteral("余分"));
    // A row with fewer sub-items than columns shows empty cells.
    EXPECT_EQ(View.model()->index(2, 2).data().toString(), QString());
    EXPECT_EQ(View.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(View.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("備考"));
    EXPECT_EQ(View.Columns()[0]->Width(), 120);
}

TEST(UniListView, OwnerDataAsksOnlyForVisibleRows)
{
    TUniCustomListView View;
    QAbstractItemModelTester Tester(View.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    View.SetOwnerData(true);
    View.Columns().Add(QStringLiteral("日時"), 100);
    View.Columns().Add(QStringLiteral("番号"), 100);
    View.Columns().Add(QStringLiteral("名前"), 100);
    std::set<int> Asked;
    std::vector<std::pair<int, int>> Hints;
    bool HintBeforeData = true;
    View.OnDataHint = [&](int Start, int End) { Hints.emplace_back(Start, End); };
    View.OnData = [&](TUniListItem* Item) {
        // The scratch item comes empty, whatever the last row left in it.
        EXPECT_EQ(Item->Caption(), QString());
        EXPECT_EQ(Item->SubItems().Count(), 0);
        if (Hints.empty() || Item->Index() < Hints.back().first || Item->Index() > Hints.back().second)
            HintBeforeData = false, ADD_FAILURE() << Item->Index();
        Asked.insert(Item->Index());
        Item->SetCaption(QStringLiteral("行%1").arg(Item->Index()));
        Item->SubItems().Add(QStringLiteral("０３－%1").arg(Item->Index()));
    };
    // 100000 rows are announced, but OnData runs only for the rows that are painted.
    View.Items().SetCount(100000);
    const int RowHeight = View.sizeHintForRow(0);
    // Measuring the row height may already have asked for row 0, so both records are reset before
    // the real check.
    Asked.clear();
    HintBeforeData = true;
    // Sized for exactly 20 rows: header, 20 row heights and both frame edges. The hint is
    // therefore expected to end near row 19, and at most 22 rows are asked for.
    View.resize(400, View.header()->sizeHint().height() + 20 * RowHeight + 2 * View.frameWidth());
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    View.viewport()->repaint();
    ASSERT_FALSE(Hints.empty());
    EXPECT_EQ(Hints.back().first, 0);
    EXPECT_NEAR(Hints.back().second, 19, 1);
    EXPECT_LE(Asked.size(), 22u);
    EXPECT_TRUE(HintBeforeData);
    EXPECT_EQ(View.model()->index(5, 1).data().toString(), QStringLiteral("０３－5"));
    // The third column has no sub-item: an empty cell, not a stale text.
    EXPECT_EQ(View.model()->index(5, 2).data().toString(), QString());

    // After scrolling, the hint has to start at the new top row 50000, and no row above it may be
    // asked for.
    View.scrollTo(View.model()->index(50000, 0), QAbstractItemView::PositionAtTop);
    Asked.clear();
    View.viewport()->repaint();
    EXPECT_EQ(Hints.back().first, 50000);
    EXPECT_LE(Asked.size(), 22u);
    EXPECT_GE(*Asked.begin(), 50000);
}

TEST(UniListView, TypeAheadSelectsWhatTheOwnerFinds)
{
    TUniCustomListView View;
    View.SetOwnerData(true);
    View.Columns().Add(QStringLiteral("名前"));
    View.OnData = [](TUniListItem* Item) { Item->SetCaption(QString::number(Item->Index())); };
    View.Items().SetCount(1000);
    QString Searched;
    // Type-ahead is left entirely to the owner: the handler reports 777 through Index, and the
    // view selects that row and fills it through OnData, giving caption 777.
    View.OnDataFind = [&](TItemFind Find, const QString& Text, int Start, bool Wrap, int& Index) {
        EXPECT_EQ(Find, TItemFind::ifPartialString);
        Searched = Text;
        Index = 777;
    };
    View.show();
    View.setFocus();
    QTest::keyClicks(&View, QStringLiteral("77"));
    EXPECT_EQ(Searched, QStringLiteral("77"));
    EXPECT_EQ(View.ItemIndex(), 777);
    EXPECT_EQ(View.Selected()->Caption(), QStringLiteral("777"));

    // What was typed into one list is not the start of another's search.
    TUniCustomListView Other;
    Other.SetOwnerData(true);
    Other.Columns().Add(QStringLiteral("名前"));
    Other.Items().SetCount(10);
    QString OtherSearched;
    Other.OnDataFind = [&](TItemFind, const QString& Text, int, bool, int&) { OtherSearched = Text; };
    Other.show();
    Other.setFocus();
    // Had the typed text been shared between lists, this search would have been for 775.
    QTest::keyClicks(&Other, QStringLiteral("5"));
    EXPECT_EQ(OtherSearched, QStringLiteral("5"));
}

TEST(UniListView, AlphaSortAndCompareHandler)
{
    TUniCustomListView View;
    QAbstractItemModelTester Tester(View.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    Fill(View, {"pear", "Apple", "banana"});
    View.SetItemIndex(0);
    // The item selected before the sort is pear at row 0; after the sort it sits at row 2, still
    // selected, and its sub-item moves with it.
    ASSERT_TRUE(View.AlphaSort());
    EXPECT_EQ(Captions(View), QStringList({"Apple", "banana", "pear"}));
    // The selection follows its item, not its row number.
    EXPECT_EQ(View.Selected()->Caption(), QStringLiteral("pear"));
    EXPECT_EQ(View.model()->index(0, 1).data().toString(), QStringLiteral("Appleの番号"));
    // Compare is B's length minus A's, so longer captions come first: banana (6), Apple (5), pear
    // (4).
    View.OnCompare = [](TUniListItem* A, TUniListItem* B, int, int& Compare) {
        Compare = int(B->Caption().size() - A->Caption().size());
    };
    View.AlphaSort();
    EXPECT_EQ(Captions(View), QStringList({"banana", "Apple", "pear"}));
}

TEST(UniListView, CopySelectionCopiesEverySelectedItem)
{
    TUniCustomListView View;
    View.SetMultiSelect(true);
    Fill(View, {"0", "一", "2", "三"});
    int Data[4] = {};
    for (int I = 0; I < 4; ++I)
        View.Items()[I]->SetData(&Data[I]);
    // Rows 3 and 1 are selected in that order, yet the copies come out in row order, 一 before 三,
    // and each keeps its Data pointer.
    View.Items()[3]->SetSelected(true);
    View.Items()[1]->SetSelected(true);
    View.selectionModel()->setCurrentIndex(View.model()->index(3, 0), QItemSelectionModel::NoUpdate);

    QListWidget List;
    View.CopySelection(&List);
    ASSERT_EQ(List.count(), 2);
    EXPECT_EQ(List.item(0)->text(), QStringLiteral("一"));
    EXPECT_EQ(List.item(1)->text(), QStringLiteral("三"));
    EXPECT_EQ(WideListControlItemData(&List, 0), &Data[1]);

    TUniCustomListView Other;
    Other.Columns().Add();
    View.CopySelection(&Other);
    ASSERT_EQ(Other.Items().Count(), 2);
    EXPECT_EQ(Other.Items()[1]->Data(), &Data[3]);
    QComboBox Combo;
    View.CopySelection(&Combo);
    EXPECT_EQ(Combo.itemText(1), QStringLiteral("三"));
}

TEST(UniListView, EventsOfSelectionHeaderAndEditing)
{
    TUniCustomListView View;
    Fill(View, {"甲", "乙"});
    std::vector<std::pair<int, bool>> Selects;
    View.OnSelectItem = [&](TUniListItem* Item, bool Selected) { Selects.emplace_back(Item->Index(), Selected); };
    std::vector<TItemChange> Changes;
    View.OnChange = [&](TUniListItem*, TItemChange Change) { Changes.push_back(Change); };
    View.SetItemIndex(0);
    View.SetItemIndex(1);
    // Moving the selection from 0 to 1 reports the old item's deselection between the two
    // selections.
    EXPECT_EQ(Selects, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {1, true}}));
    EXPECT_EQ(View.ItemIndex(), 1);
    Changes.clear();
    // Changing a sub-item's text reports exactly one ctText change, and the model shows the new
    // text in column 1.
    View.Items()[0]->SubItems().Put(0, QStringLiteral("新"));
    EXPECT_EQ(Changes, std::vector<TItemChange>{TItemChange::ctText});
    EXPECT_EQ(View.model()->index(0, 1).data().toString(), QStringLiteral("新"));

    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    TUniListColumn* Clicked = nullptr;
    View.OnColumnRightClick = [&](TUniListColumn* Column, QPoint) { Clicked = Column; };
    // The signal is emitted directly at a point 5 pixels inside section 1, standing in for a
    // right-click on that header section.
    View.header()->customContextMenuRequested(QPoint(View.header()->sectionPosition(1) + 5, 5));
    EXPECT_EQ(Clicked, View.Columns()[1]);
    // After the move, visual position 0 shows column 1; ColumnFromIndex maps visual positions to
    // columns.
    View.header()->moveSection(1, 0);
    EXPECT_EQ(View.ColumnFromIndex(0), View.Columns()[1]);
    EXPECT_EQ(View.ColumnFromIndex(1), View.Columns()[0]);
}

} // namespace
