/*
 * Checks how TPreviewWalk steps through one page of the call history or of the directory, giving
 * each row a running number and an item's text, and how MakeListPage frames a list page. The
 * fixture writes ten history rows and two directory entries into a temporary folder and closes the
 * history table. Each walk test builds its pages through Page, which reads at most PerPage rows
 * from a fresh walk.
 */
#include "transfer/print/PreviewWalk.h"

#include "FakePrinters.h"
#include "HisTableFixture.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PreviewWalkTest : public ::testing::Test
{
protected:
    QTemporaryDir Folder;
    std::unique_ptr<THisFixtureData> Data;

    void SetUp() override
    {
        Data = std::make_unique<THisFixtureData>(Folder.path());
        // Row I is called at 45000 + I quarter-hours: the higher I, the newer.
        AppendHistoryRows(Data->Table(), 10, [](int I) {
            THisFixtureRow Row = GeneratedRow(I * 3);
            // Each row's number is its index padded to four digits, so row 9 reads 03-0000-0009
            // and the expected texts name rows directly.
            Row.Tel = QStringLiteral("03-0000-%1").arg(I, 4, 10, QLatin1Char('0'));
            return Row;
        });
        // Closed here so that each walk opens the history itself; the first test then checks that
        // the walks leave both open counts at zero.
        Data->Module.CloseRecvHis();
        Data->Module.CreateMeiboTable();
        TTableUse Use(Data->Module, TDataTable::Meibo);
        ASSERT_TRUE(Use.Opened());
        for (int I : {2, 7}) {
            MeiboTable->Append();
            MeiboTable->FieldByName(QStringLiteral("RecNo")).SetAsInteger(I);
            // The caller of row 7 is found by the directory's second number.
            const QString Tel = QStringLiteral("0300000%1").arg(I, 3, 10, QLatin1Char('0'));
            // The stored number carries only digits: for I = 7 it is 0300000007, history row 7's
            // 03-0000-0007 without hyphens, so a match must compare digits rather than text.
            MeiboTable->FieldByName(QString::fromLatin1(I == 7 ? "SchTel2" : "SchTel1")).SetAsString(Tel);
            MeiboTable->FieldByName(QStringLiteral("Tel1")).SetAsString(QStringLiteral("entry %1").arg(I));
            MeiboTable->FieldByName(QStringLiteral("Pos")).SetAsString(QStringLiteral("1000001"));
            MeiboTable->FieldByName(QStringLiteral("Tdfkn")).SetAsString(QStringLiteral("東京都"));
            MeiboTable->FieldByName(QStringLiteral("Adrs1")).SetAsString(QStringLiteral("千代田区%1").arg(I));
            MeiboTable->Post();
        }
    }
    void TearDown() override { Data->Module.OpenRecvHis(); } // the fixture closes it once more

    QStringList Page(int Source, int PageNo, int PerPage, int ItemNo)
    {
        TPreviewWalk Walk(Data->Module, Source, PageNo, PerPage, false);
        QStringList Texts;
        // The row bound stops the loop after PerPage rows even where the walk runs on, and a
        // PerPage of 0 gives an empty list.
        for (int Row = 0; Row < PerPage && !Walk.AtEnd(); ++Row, Walk.Next())
            Texts << QStringLiteral("%1 %2").arg(Walk.RunningNumber()).arg(Walk.GetItemText(ItemNo));
        return Texts;
    }
};

TEST_F(PreviewWalkTest, HistoryPagesRunNewestFirstWithTheirRunningNumbers)
{
    // Page 1 at four a page holds the newest rows 9 to 6, numbered 1 to 4.
    EXPECT_EQ(Page(SourceRecvHis, 1, 4, 4),
              (QStringList{"1 03-0000-0009", "2 03-0000-0008", "3 03-0000-0007", "4 03-0000-0006"}));
    // Reached from the oldest end: the last page holds the two oldest rows.
    EXPECT_EQ(Page(SourceRecvHis, 3, 4, 4), (QStringList{"9 03-0000-0001", "10 03-0000-0000"}));
    EXPECT_EQ(Page(SourceRecvHis, 2, 4, 4).first(), QStringLiteral("5 03-0000-0005"));
    // Ten rows at four a page fill three pages (4, 4 and 2), so page 4 is empty.
    EXPECT_TRUE(Page(SourceRecvHis, 4, 4, 4).isEmpty());
    EXPECT_TRUE(Page(SourceRecvHis, 1, 0, 4).isEmpty());
    EXPECT_EQ(Data->Module.RecvHisOpenCount(), 0);
    EXPECT_EQ(Data->Module.MeiboOpenCount(), 0);
}

TEST_F(PreviewWalkTest, HistoryRowsFindTheirCallerByEitherDirectoryNumber)
{
    const QStringList Texts = Page(SourceRecvHis, 1, 10, 15);
    // Item 15 joins Tdfkn and Adrs1: running number 3 is row 7, found through SchTel2, and 8 is
    // row 2, found through SchTel1; row 9 has no entry and gives an empty text.
    EXPECT_EQ(Texts[2], QStringLiteral("3 東京都千代田区7"));
    EXPECT_EQ(Texts[7], QStringLiteral("8 東京都千代田区2"));
    EXPECT_EQ(Texts[0], QStringLiteral("1 "));
    // Item 14 shows Pos 1000001 split after its third digit.
    EXPECT_EQ(Page(SourceRecvHis, 1, 10, 14)[7], QStringLiteral("8 100-0001"));
}

TEST_F(PreviewWalkTest, DirectoryPagesFollowThePrimaryIndex)
{
    // With one row a page, page 1 is RecNo 2 and page 2 is RecNo 7; item 2 is the Tel1 text.
    EXPECT_EQ(Page(SourceMeibo, 1, 1, 2), QStringList{"1 entry 2"});
    EXPECT_EQ(Page(SourceMeibo, 2, 1, 2), QStringList{"2 entry 7"});
    EXPECT_TRUE(Page(SourceMeibo, 3, 1, 2).isEmpty());
}

} // namespace

namespace {

TEST(ListPageTest, ThePreviewFramesThePrintableAreaInsideTheSheetAndThePrintPageStartsAtIt)
{
    QTemporaryDir Folder;
    TFakePrinters Printers;
    Printers.Add(QStringLiteral("Office Laser"), FakeCaps({QPageSize::A4}, 600, QMarginsF(5, 5, 5, 5)));
    TListPrintModel Model;
    TMemIniFile Ini(Folder.filePath(QStringLiteral("VxRelvo16.ini")));
    // Only the Meibo layout is set: items 1 and 16 with sizes 5 and 10, which come back as the
    // headers and the layout pairs.
    Ini.FromBytes("[LIST PRINT]\nPrintSource=1\n[LIST PRINT LAYOUT MEIBO]\nItemNo=1,16\nItemSize=5,10\n");
    Model.LoadPrintSettings(Ini, Folder.filePath(QStringLiteral("LstPrint.pi")));
    Model.RecordsPerPage = 52;
    const TListPage Preview = MakeListPage(Model, 2, 5, true);
    // At 600 dpi a 5 mm margin is 118 pixels and A4 is 4961 by 7016; the preview offsets the frame
    // by the margin and shrinks it by both margins, while the print frame has the same size but
    // starts at the origin.
    EXPECT_EQ(Preview.Frame, QRect(118, 118, 4961 - 236, 7016 - 236));
    EXPECT_TRUE(Preview.Outline);
    EXPECT_EQ(Preview.Headers, (QStringList{"No.", "RANK"}));
    EXPECT_EQ(Preview.Layout, (TLayout{{1, 5}, {16, 10}}));
    EXPECT_EQ(Preview.PageNo, 2);
    const TListPage Print = MakeListPage(Model, 2, 5, false);
    EXPECT_EQ(Print.Frame, QRect(0, 0, 4961 - 236, 7016 - 236));
    EXPECT_FALSE(Print.Outline);
}

} // namespace
