/*
 * Each test fills two TOwnTables folders with different calls and callers in SetUp. It hands one
 * module to a run, then compares the run's output, or the rows read back by SQL, against that
 * module's data alone. TearDown then checks, for both modules, that no history or directory table
 * is left open and that each is still out of global reach. It also checks that the program-wide
 * RecvHisTable and MeiboTable pointers are still null. So a run that opened or published tables
 * through the wrong module fails even when its own result looks right.
 */
#include "calls/RecvSave.h"
#include "directory/picklist/PickListEdit.h"
#include "main/settings/Settings.h"
#include "platform/text/Cp932.h"
#include "tests/support/OwnTables.h"
#include "tests/support/RecvData.h"
#include "tests/support/SqlRows.h"
#include "transfer/export/ExportRun.h"
#include "transfer/print/ListPrt.h"
#include "transfer/print/PreviewWalk.h"

#include <QFile>
#include <gtest/gtest.h>

// The export and print runs, the incoming-call window's save and the pick-list editor's tabs walk the tables of the data module they are handed, never the
// program-wide ones: two offices' folders side by side, each with calls and callers of its own.

namespace {

class HandedTablesRunsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mine knows only the ...1111 caller but also has a call from ...2222. Other knows ...2222
        // and has five calls from it, so reading the wrong module changes both the counts and the
        // names found.
        Mine.AddEntry(0, QStringLiteral("03-1111-1111"), QStringLiteral("一の客"));
        Mine.AddCall(0, QStringLiteral("03-1111-1111"), QStringLiteral("Ａ"));
        Mine.AddCall(1, QStringLiteral("03-2222-2222"), QStringLiteral("Ｂ"));
        Other.AddEntry(0, QStringLiteral("03-2222-2222"), QStringLiteral("他店の客"));
        for (int RecNo = 0; RecNo < 5; ++RecNo)
            Other.AddCall(RecNo, QStringLiteral("03-2222-2222"), QStringLiteral("要注意"));
    }
    void TearDown() override
    {
        // Both modules are checked, not just the one a test used, so a run that left the other
        // module's tables open is caught too.
        for (TOwnTables* Tables : {&Mine, &Other}) {
            EXPECT_EQ(Tables->Module.RecvHisOpenCount(), 0) << "every run closes what it opened";
            EXPECT_EQ(Tables->Module.MeiboOpenCount(), 0);
            EXPECT_TRUE(Tables->OutOfGlobalReach());
        }
        EXPECT_EQ(RecvHisTable, nullptr);
        EXPECT_EQ(MeiboTable, nullptr);
    }

    TOwnTables Mine;
    TOwnTables Other;
};

} // namespace

TEST_F(HandedTablesRunsTest, AnExportWritesTheCallsOfItsModuleWithItsOwnCallers)
{
    const QString Out = Mine.Folder + QStringLiteral("calls.csv");
    {
        // With false the history is the walked table, and the caller directory joined to it must
        // be the handed module's Meibo.
        const TExportTables Tables(Mine.Module, false);
        ASSERT_TRUE(Tables.Opened());
        ASSERT_EQ(Tables.CallerDirectory(), Mine.Module.Meibo());
        TExportSource Walk;
        Walk.Table = Tables.Table();
        Walk.Meibo = Tables.CallerDirectory();
        // The rank and the caller's name from the directory.
        Walk.Layout = {TExportLayoutEntry{1, 8}, TExportLayoutEntry{2, 21}};
        Walk.ItemNames = ExportItemNames(ExportSourceHistory, {"s1", "s2", "s3"});
        // No header line, so the file holds exactly the two data lines compared below.
        Walk.Settings.OutHeader = false;
        TExportTextFile File;
        ASSERT_TRUE(File.Open(Out, false));
        // Two calls are written, and the call with RecNo 1 comes first with an empty name. Mine's
        // directory lacks ...2222 even though Other's has it.
        EXPECT_EQ(ExportAll(File, Walk).Written, 2);
        ASSERT_TRUE(File.Commit());
    }
    QFile Written(Out);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    EXPECT_EQ(Cp932DecodeLenient(Written.readAll()), QStringLiteral("Ｂ,\r\nＡ,一の客\r\n"));
}

TEST_F(HandedTablesRunsTest, TheDirectoryIsItsOwnSourceWithoutCallers)
{
    // With true the directory itself is the walked table, no caller directory is joined and the
    // history stays closed.
    const TExportTables Tables(Other.Module, true);
    ASSERT_TRUE(Tables.Opened());
    EXPECT_EQ(Tables.Table(), Other.Module.Meibo());
    EXPECT_EQ(Tables.CallerDirectory(), nullptr);
    EXPECT_EQ(Other.Module.RecvHisOpenCount(), 0) << "the history stays closed for the directory";
    EXPECT_EQ(Tables.Table()->RecordCount(), 1);
}

TEST_F(HandedTablesRunsTest, ThePrintPreviewWalksAndCountsTheTableOfItsModule)
{
    TListPrintModel Model;
    Model.PrintSource = SourceRecvHis;
    // The same model counts whichever module it is given: 2 for Mine, then 5 for Other, the second
    // call replacing the first count.
    Model.CountSourceRecords(Mine.Module);
    EXPECT_EQ(Model.SourceRecordCount, 2);
    Model.CountSourceRecords(Other.Module);
    EXPECT_EQ(Model.SourceRecordCount, 5);

    QStringList Texts;
    {
        TPreviewWalk Walk(Mine.Module, SourceRecvHis, 1, 10, false);
        for (; !Walk.AtEnd(); Walk.Next())
            Texts << Walk.GetItemText(10) + u'|' + Walk.GetItemText(20);
    }
    // The second text is the caller's name from Mine's directory: empty for Ｂ, 一の客 for Ａ.
    EXPECT_EQ(Texts, (QStringList{QStringLiteral("Ｂ|"), QStringLiteral("Ａ|一の客")}));
}

TEST_F(HandedTablesRunsTest, TheIncomingCallsSaveRegistersItsCallerInItsOwnModule)
{
    const TSettings Chosen;
    // The other folder knows the number: there it would be a duplicate to replace.
    TReceiveSave Save(&Mine.Module, Chosen);
    QStringList Texts;
    // The hook collects messages instead of showing them, so an empty list afterwards proves none
    // was raised.
    Save.Hooks.Message = [&Texts](const QString& Text, unsigned) {
        Texts << Text;
        return 0;
    };
    Save.SetCallRecord(CallRecordFor(1, QStringLiteral("03-2222-2222")));
    TRecvViewInput Input;
    Input.Tel1 = QStringLiteral("03-2222-2222");
    Input.NameKanji = QStringLiteral("二の客");
    Input.Rank = QStringLiteral("常連");
    TRecvFocus Focus = TRecvFocus::None;
    // Mine's directory lacks ...2222, so the caller is saved without any message and added as
    // RecNo 1 beside the existing 0. Call record 1 takes the new name and rank.
    EXPECT_EQ(Save.RegisterCaller(Input, Focus), TRegisterResult::Saved);
    EXPECT_EQ(Texts, QStringList());

    EXPECT_EQ(SqlRows(Mine.Folder + MeiboFileName, "SELECT RecNo, NameKanji FROM Meibo ORDER BY RecNo"),
              (QStringList{QStringLiteral("0|一の客"), QStringLiteral("1|二の客")}));
    EXPECT_EQ(SqlRows(Mine.Folder + RecvHisFileName, "SELECT NameKanji, Rank FROM RecvHis WHERE RecNo = 1"),
              QStringList{QStringLiteral("二の客|常連")});
    // The rank typed in lands in Mine's rank pick list only, never in Other's.
    EXPECT_EQ(Mine.Module.Rank()->GetText(0), QStringLiteral("常連"));
    EXPECT_EQ(Other.Module.Rank()->IndexOf(QStringLiteral("常連")), -1);
    EXPECT_EQ(SqlRows(Other.Folder + MeiboFileName, "SELECT NameKanji FROM Meibo"),
              QStringList{QStringLiteral("他店の客")});
}

TEST_F(HandedTablesRunsTest, ThePickListTabsRewriteTheListsOfTheirOwnModule)
{
    // Other's rank list gets an item first, so its count of 1 afterwards shows the save left it
    // alone.
    Other.Module.Rank()->Add(QStringLiteral("他店"), 1);
    TPickListTabs Tabs(&Mine.Module, {QStringLiteral("内容"), QString(), QString()});
    Tabs.Prepare(false);
    Tabs.Tab(0).Changed = true;
    Tabs.Tab(0).ItemsCopy = QStringList{QStringLiteral("常連")};
    Tabs.Tab(1).Changed = true;
    Tabs.Tab(1).ItemsCopy = QStringList{QStringLiteral("見積")};
    // An empty result from SaveChanged means success. Each tab was marked Changed along with its
    // new items, and Other's lists must keep their counts of 1 and 0.
    ASSERT_TRUE(Tabs.SaveChanged().isEmpty());
    EXPECT_EQ(Mine.Module.Rank()->GetText(0), QStringLiteral("常連"));
    EXPECT_EQ(Mine.Module.SelItem(0)->GetText(0), QStringLiteral("見積"));
    EXPECT_EQ(Other.Module.Rank()->Count(), 1);
    EXPECT_EQ(Other.Module.SelItem(0)->Count(), 0);
}
