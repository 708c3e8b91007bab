/*
 * Checks that the record window and the incoming-call window read and write only the tables of the
 * data module they are given. Each test fills two TOwnTables folders, Mine and Other, opens a
 * window on Mine, and checks that lists, history and saves show Mine alone. The fixture resets the
 * global settings around each test. SetUp asserts that the global history and directory tables are
 * unset. TearDown destroys the window first and then requires OutOfGlobalReach to hold for both
 * folders.
 */
#include "calls/RecvView.h"
#include "directory/record/MeiboVw.h"
#include "main/common/ProgramFiles.h"
#include "main/controls/NMDEdit.h"
#include "main/settings/Settings.h"
#include "tests/support/OwnTables.h"
#include "tests/support/ScriptedBoxes.h"
#include "tests/support/SqlRows.h"
#include "widelayer/UniSortListView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// The record window and the incoming-call window work on the data module they are handed: two offices' folders side by side, the
// program-wide tables never made.

namespace {

class MeiboViewTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = TSettings();
        SettingsPath = Mine.Folder;
        // Both globals must still be null, so any row a window finds can only have come through
        // the module it was handed.
        ASSERT_EQ(RecvHisTable, nullptr);
        ASSERT_EQ(MeiboTable, nullptr);
    }
    void TearDown() override
    {
        // The window is destroyed before the OutOfGlobalReach check, so it no longer refers to
        // either folder's module when that check runs.
        View.reset();
        Settings = TSettings();
        SettingsPath.clear();
        EXPECT_TRUE(Mine.OutOfGlobalReach() && Other.OutOfGlobalReach());
    }
    // Handed to each window in place of the global Settings, which stays at its defaults.
    TSettings Program;
    void Open(const TCallerRecord* Record)
    {
        View = std::make_unique<TMeiboView>(Mine.Module, Program, Mine.Folder);
        View->ShowRecord(Record);
        View->show();
        (void)QTest::qWaitForWindowExposed(View.get());
    }
    // Reads one column of the history panel's model as text, row by row, so the test can compare
    // what the panel shows.
    QStringList Column(int Column) const
    {
        QStringList Texts;
        const QAbstractItemModel* Model = View->lvHisList->model();
        for (int Row = 0; Row < Model->rowCount(); ++Row)
            Texts << Model->index(Row, Column).data().toString();
        return Texts;
    }

    TOwnTables Mine;
    TOwnTables Other;
    std::unique_ptr<TMeiboView> View;
};

} // namespace

TEST_F(MeiboViewTablesTest, TheHistoryPanelListsTheCallsOfItsOwnTableOnly)
{
    // Mine holds entry 7 and three calls: RecNo 0 and 2 come from the entry's number, and RecNo 1
    // comes from another number.
    Mine.AddEntry(7, QStringLiteral("03-1111-2222"), QStringLiteral("山田太郎"));
    Mine.AddCall(0, QStringLiteral("03-1111-2222"), QStringLiteral("Ａ"));
    Mine.AddCall(1, QStringLiteral("03-9999-0000"));
    Mine.AddCall(2, QStringLiteral("03-1111-2222"), QStringLiteral("Ｂ"));
    // The other folder has more calls of the same number, under other ranks.
    for (int RecNo = 0; RecNo < 4; ++RecNo)
        Other.AddCall(RecNo, QStringLiteral("03-1111-2222"), QStringLiteral("要注意"));

    TCallerRecord Entry;
    Entry.RecNo = 7;
    Entry.Tel[0] = QStringLiteral("03-1111-2222");
    // The search number is built from the digits of the shown number.
    Entry.SchTel[0] = DigitsOnly(Entry.Tel[0]);
    Open(&Entry);
    QTest::mouseClick(View->btnOpenRecv, Qt::LeftButton);

    // Only Mine's calls of the number are listed, with the higher record number first: 2, then 0.
    // RecNo 1 and Other's four calls never appear.
    EXPECT_EQ(View->HistoryRecNos(), (QList<int>{2, 0}));
    EXPECT_EQ(Column(3), (QStringList{QStringLiteral("Ｂ"), QStringLiteral("Ａ")}));
}

TEST_F(MeiboViewTablesTest, ANewEntryGoesIntoItsOwnDirectoryAndOnlyItsEntriesAreDuplicates)
{
    // Each module gets a different rank, so the combo shows whose list it was filled from.
    Mine.Module.Rank()->Add(QStringLiteral("常連"), 45000);
    Other.Module.Rank()->Add(QStringLiteral("新規"), 45000);
    // The same number in the other folder is no entry to replace here.
    Other.AddEntry(0, QStringLiteral("03-1234-5678"), QStringLiteral("他店の客"));

    // Only one answer is scripted: No to going on. A replace question would have shown up as a
    // second text.
    TScriptedBoxes Boxes("No");
    Open(nullptr);
    ASSERT_EQ(View->cbxRank->count(), 1);
    EXPECT_EQ(View->cbxRank->itemText(0), QStringLiteral("常連")) << "the rank list of the module handed in";
    View->edtTel1->setText(QStringLiteral("03-1234-5678"));
    View->nmedtNameKanji->setText(QStringLiteral("鈴木花子"));
    QTest::mouseClick(View->btnAddUpd, Qt::LeftButton);

    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("登録しました  \r\n続けて登録しますか？  ")});
    // The new entry takes RecNo 0 in Mine's directory although Other already holds RecNo 0 with
    // the same number. Other's row is left exactly as it was.
    EXPECT_EQ(SqlRows(Mine.Folder + MeiboFileName, "SELECT RecNo, Tel1, NameKanji FROM Meibo"),
              QStringList{QStringLiteral("0|03-1234-5678|鈴木花子")});
    EXPECT_EQ(SqlRows(Other.Folder + MeiboFileName, "SELECT RecNo, Tel1, NameKanji FROM Meibo"),
              QStringList{QStringLiteral("0|03-1234-5678|他店の客")});
}

TEST_F(MeiboViewTablesTest, TheIncomingCallWindowOffersThePickListsOfItsOwnModule)
{
    Mine.Module.Rank()->Add(QStringLiteral("常連"), 45000);
    Mine.Module.SelItem(0)->Add(QStringLiteral("見積"), 45000);
    Other.Module.Rank()->Add(QStringLiteral("新規"), 45000);
    const TSettings Chosen;
    // The receive view is built from Mine's module, default settings and a callback that returns
    // null. Its rank combo and first select-item combo must each be filled from that module's
    // lists only.
    TReceiveView Recv({&Mine.Module, Chosen, [] { return nullptr; }});
    ASSERT_EQ(Recv.cbxRank->count(), 1);
    EXPECT_EQ(Recv.cbxRank->itemText(0), QStringLiteral("常連"));
    ASSERT_EQ(Recv.cbxSelectItem1->count(), 1);
    EXPECT_EQ(Recv.cbxSelectItem1->itemText(0), QStringLiteral("見積"));
}
