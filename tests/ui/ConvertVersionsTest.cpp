/*
 * Drives the conversion of an older version's stores into the current data folder through
 * TConvertWorld, which is built for a source version. The tests check the rows written,
 * ConvertCounts, the progress reported and the message boxes TBoxRecorder catches. ConvertCounts
 * follows the order of the end message: history, directory, the three pick lists, then rank.
 * THandOverTest checks CarryOverAdapterSettings, which moves the older adapter settings and the
 * device library's version into the settings file. For some versions it also copies the IP file.
 */
#include "main/settings/IPPBXIni.h"
#include "main/tables/HisInfo.h"
#include "platform/db/Table.h"
#include "tests/support/ConvertWorld.h"
#include "tests/support/OlderVersionFixture.h"
#include "tests/support/SqlRows.h"
#include "tests/support/UtilityWorld.h"
#include "tests/unit/BoxRecorder.h"
#include "utility/convert/Convert.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Utility;
using OlderFixture::TRow;

namespace {

// A history row with the number in both the search and display fields; the tests never read the
// date value, so it is fixed.
TRow History(const QString& Tel, const QString& Division = QStringLiteral("0"))
{
    return {{QStringLiteral("RecvDateTime"), 45000.25},
            {QStringLiteral("SchTel"), Tel},
            {QStringLiteral("Tel"), Tel},
            {QStringLiteral("Division"), Division}};
}

// A directory row with its two search numbers and its name.
TRow Entry(const QString& SchTel1, const QString& SchTel2, const QString& Name)
{
    return {{QStringLiteral("SchTel1"), SchTel1},
            {QStringLiteral("SchTel2"), SchTel2},
            {QStringLiteral("NameKanji"), Name}};
}

TEST(ConvertVersionsTest, HistoryRowsAreNumberedOnFromTheDestinationAndDoubledByASecondRun)
{
    TConvertWorld World(12);
    World.Source.WriteRecvHis(
        {History(QStringLiteral("0311")), History(QStringLiteral("0322")), History(QStringLiteral("0333"))});
    World.Source.WriteMeibo({});
    TBoxRecorder Boxes;
    // The first run numbers the three rows 0, 1 and 2 on an empty destination.
    World.Run();
    EXPECT_EQ(World.Rows(QStringLiteral("RecvHis"), QStringLiteral("RecNo, SchTel")),
              (QList<QStringList>{{"0", "0311"}, {"1", "0322"}, {"2", "0333"}}));
    EXPECT_EQ(World.Progress.Total, 3);
    EXPECT_EQ(World.Progress.Steps, 3);
    EXPECT_TRUE(World.Progress.Finished);
    // History rows are not checked for duplicates here, so a second run adds the same three again,
    // six in all.
    World.Run();
    EXPECT_EQ(World.Rows(QStringLiteral("RecvHis"), QStringLiteral("RecNo")).size(), 6);
    EXPECT_EQ(ConvertCounts[0], 6);
    // No box means neither run hit a full table or counter.
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

// The bar moves by every row of a small run, by a thousandth of a large one, and always reaches
// the end of the rows, however the total divides.
TEST(ConvertVersionsTest, TheBarMovesByAThousandthOfTheRowsAndEndsOnTheLast)
{
    // For 1999 the stride is 1999 / 1000 = 1, so every row moves the bar; for 200000 it is 200,
    // which gives 1000 moves. The moves must still add up to Total, so the last row carries what
    // the division leaves.
    for (const int Total : {1, 7, 1000, 1999, 200000}) {
        TProgressStride Stride;
        Stride.Start(Total);
        int Moved = 0;
        int Moves = 0;
        int Last = 0;
        for (int Row = 0; Row < Total; ++Row)
            if ((Last = Stride.Step()) > 0) {
                Moved += Last;
                ++Moves;
            }
        EXPECT_EQ(Moved, Total) << Total;
        EXPECT_GT(Last, 0) << Total;
        EXPECT_EQ(Moves, Total <= 1000 ? Total : Total / (Total / 1000)) << Total;
    }
}

TEST(ConvertVersionsTest, ADestinationEndingAt57GoesOnWith58)
{
    TConvertWorld World(9);
    // Numbering continues from the highest existing number, 57, not from the row count of two.
    World.MakeTable(TDataTable::RecvHis, {3, 57});
    World.Source.WriteRecvHis({History(QStringLiteral("0311"))});
    TBoxRecorder Boxes;
    World.Run();
    EXPECT_EQ(World.Rows(QStringLiteral("RecvHis"), QStringLiteral("RecNo")),
              (QList<QStringList>{{"3"}, {"57"}, {"58"}}));
}

TEST(ConvertVersionsTest, AtTheLastRecordNumberNothingIsAddedAndTheRightReasonIsGiven)
{
    {
        TConvertWorld World(10);
        // A destination holding number 99999 has no next number, though a row would still fit.
        World.MakeTable(TDataTable::RecvHis, {99999});
        World.Source.WriteRecvHis({History(QStringLiteral("0311"))});
        World.Source.WriteMeibo({Entry(QStringLiteral("0311"), {}, QStringLiteral("一"))});
        TBoxRecorder Boxes;
        World.Run();
        EXPECT_EQ(World.Rows(QStringLiteral("RecvHis"), QStringLiteral("RecNo")).size(), 1);
        ASSERT_EQ(Boxes.Boxes.size(), 1);
        // The counter-full reason, not the table-full one.
        EXPECT_EQ(Boxes.Boxes[0].Text, CounterFullMessage);
        EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Tolvane１６"));
        // The steps after it still run.
        EXPECT_EQ(ConvertCounts[1], 1);
    }
    {
        TConvertWorld World(10);
        QList<int> Full;
        // All 100000 numbers, 0 to 99999, are taken: the table itself is full, which gives a
        // different message.
        for (int RecNo = 0; RecNo <= 99999; ++RecNo)
            Full.append(RecNo);
        World.MakeTable(TDataTable::RecvHis, Full);
        World.Source.WriteRecvHis({History(QStringLiteral("0311"))});
        TBoxRecorder Boxes;
        World.Run();
        ASSERT_EQ(Boxes.Boxes.size(), 1);
        EXPECT_EQ(Boxes.Boxes[0].Text, TableFullMessage);
        EXPECT_EQ(ConvertCounts[0], 0);
    }
}

TEST(ConvertVersionsTest, DirectoryRowsWhoseNumbersAreKnownAreLeftOut)
{
    TConvertWorld World(11);
    // Destination rows: 0311 as the first number, 0622 as the second.
    World.MakeEntries({{QStringLiteral("0311"), QString()}, {QString(), QStringLiteral("0622")}});
    // Source rows matching a known number in either field are dropped. 0622 matches the
    // destination's second number, and 0311 in the second field matches its first. ' 0844 ' after
    // trimming matches the 0844 written earlier in the same run. Both numberless rows are kept,
    // numbered on from 2.
    World.Source.WriteMeibo({Entry({}, QStringLiteral("0622"), QStringLiteral("重複二")),
                             Entry({}, QStringLiteral("0311"), QStringLiteral("重複一")),
                             Entry({}, QStringLiteral("0733"), QStringLiteral("新")),
                             Entry(QStringLiteral("0844"), {}, QStringLiteral("先")),
                             Entry(QStringLiteral(" 0844 "), {}, QStringLiteral("後")),
                             Entry({}, {}, QStringLiteral("無一")), Entry({}, {}, QStringLiteral("無二"))});
    TBoxRecorder Boxes;
    World.Run();
    EXPECT_EQ(World.Rows(QStringLiteral("Meibo"), QStringLiteral("RecNo, SchTel1, SchTel2, NameKanji")).mid(2),
              (QList<QStringList>{
                  {"2", "", "0733", "新"}, {"3", "0844", "", "先"}, {"4", "", "", "無一"}, {"5", "", "", "無二"}}));
    // The count and the progress steps both count the four rows written, not the seven read.
    EXPECT_EQ(ConvertCounts[1], 4);
    EXPECT_EQ(World.Progress.Steps, 4);
}

// Empty tables are loaded without their secondary indexes, which the commit builds: the duplicate
// test still finds a number the run itself wrote (trimmed, in either field, beyond ASCII too, and
// after such a number as before it), and each table ends with every index it was made with.
TEST(ConvertVersionsTest, EmptyTablesAreFilledAndEndWithEveryIndexOfTheirOwn)
{
    TConvertWorld World(15);
    World.Source.WriteRecvHis({History(QStringLiteral("0311")), History(QStringLiteral("0322"))});
    // 0844 reappears in the second field, and 0966 was already the second number of 別. ' 0955 '
    // trims to 別's first, and full-width ０９７７ matches itself in the other field. Only 先, 別, 全 and
    // 新 remain.
    World.Source.WriteMeibo({Entry(QStringLiteral("0844"), {}, QStringLiteral("先")),
                             Entry({}, QStringLiteral("0844"), QStringLiteral("後")),
                             Entry(QStringLiteral("0955"), QStringLiteral("0966"), QStringLiteral("別")),
                             Entry(QStringLiteral("0966"), {}, QStringLiteral("重")),
                             Entry(QStringLiteral(" 0955 "), {}, QStringLiteral("空白")),
                             Entry(QStringLiteral("０９７７"), {}, QStringLiteral("全")),
                             Entry({}, QStringLiteral("０９７７"), QStringLiteral("全重")),
                             Entry({}, QStringLiteral("0966"), QStringLiteral("後重")),
                             Entry(QStringLiteral("0988"), {}, QStringLiteral("新"))});
    TBoxRecorder Boxes;
    World.Run();
    EXPECT_EQ(World.Rows(QStringLiteral("Meibo"), QStringLiteral("RecNo, NameKanji")),
              (QList<QStringList>{{"0", "先"}, {"1", "別"}, {"2", "全"}, {"3", "新"}}));
    EXPECT_EQ(World.Rows(QStringLiteral("RecvHis"), QStringLiteral("RecNo")).size(), 2);
    // Reopening the destination through a fresh module shows what the commit left on disk.
    const TConversionModule Into(World.Data(), SettingsPath);
    TDMVxRelvo16& Dest = Into.Data();
    Dest.CreateRecvHisTable();
    Dest.CreateMeiboTable();
    for (const TDataTable Which : {TDataTable::RecvHis, TDataTable::Meibo}) {
        const QString Name = Which == TDataTable::RecvHis ? QStringLiteral("RecvHis") : QStringLiteral("Meibo");
        SCOPED_TRACE(Name.toStdString());
        TTableUse Use(Dest, Which);
        ASSERT_TRUE(Use.Opened());
        TTable& Table = Which == TDataTable::RecvHis ? *Dest.RecvHis() : *Dest.Meibo();
        QStringList Made;
        // Each expected index name is the table name, an underscore and a non-primary index name,
        // sorted to compare with what the database file reports.
        for (const TIndexDef& Index : Table.Definition().Indexes)
            if (!Index.Primary)
                Made << Name + u'_' + Index.Name;
        Made.sort();
        ASSERT_GT(Made.size(), 2);
        EXPECT_EQ(SqlIndexNames(Table.FileName()), Made);
        // An empty integrity report means the built indexes agree with the rows.
        EXPECT_EQ(Table.IntegrityCheck(), QStringList());
    }
}

TEST(ConvertVersionsTest, AddressesSplitAt100BytesAndDivisionsAreOneOrZero)
{
    TConvertWorld World(13);
    // Exactly 100 single-byte letters stay whole in Adrs2, and one more spills 'b' into Adrs3.
    // With 99 letters, the next character あ takes more than the one byte left. Adrs2 is padded
    // with a space, and あい moves on whole.
    const QString A100(100, u'a');
    World.Source.WriteMeibo({{{QStringLiteral("Adrs2"), A100}},
                             {{QStringLiteral("Adrs2"), A100 + u'b'}},
                             {{QStringLiteral("Adrs2"), QString(99, u'a') + QStringLiteral("あい")}}});
    // Division becomes 1 only from exactly '1'; '2', empty and ' 1' all become 0.
    World.Source.WriteRecvHis({History({}, QStringLiteral("0")), History({}, QStringLiteral("2")), History({}, {}),
                               History({}, QStringLiteral(" 1")), History({}, QStringLiteral("1"))});
    TBoxRecorder Boxes;
    World.Run();
    EXPECT_EQ(World.Rows(QStringLiteral("Meibo"), QStringLiteral("Adrs2, Adrs3")),
              (QList<QStringList>{{A100, ""}, {A100, "b"}, {QString(99, u'a') + u' ', QStringLiteral("あい")}}));
    EXPECT_EQ(World.Rows(QStringLiteral("RecvHis"), QStringLiteral("Division")),
              (QList<QStringList>{{"0"}, {"0"}, {"0"}, {"0"}, {"1"}}));
}

TEST(ConvertVersionsTest, TheDirectoryFieldsOfVersion15AreCopiedAndOthersGetTheirDefaults)
{
    for (int Version : {14, 15}) {
        SCOPED_TRACE(Version);
        TConvertWorld World(Version);
        TRow Row = Entry(QStringLiteral("0311"), {}, QStringLiteral("一"));
        // Latitude is copied in both versions.
        Row.insert(QStringLiteral("Latitude"), 128000000);
        if (Version == 15) {
            Row.insert(QStringLiteral("Msg"), 2);
            Row.insert(QStringLiteral("Msg1"), QStringLiteral("伝言"));
            Row.insert(QStringLiteral("BGColor"), QStringLiteral("$FFFFFF"));
            Row.insert(QStringLiteral("Note"), QStringLiteral("覚え"));
        }
        World.Source.WriteMeibo({Row});
        TBoxRecorder Boxes;
        World.Run();
        // The last column is a single 0/1 check: added no later than updated, less than a second
        // apart (1 / 86400 of a day), and on a whole second within a millisecond.
        const QList<QStringList> Rows = World.Rows(
            QStringLiteral("Meibo"),
            QStringLiteral("Latitude, Msg, Msg1, Msg2, BGColor, ExtFile, Note, AddDateTime <= UpdDateTime AND "
                           "UpdDateTime - AddDateTime < 1.0 / 86400 AND "
                           "abs(AddDateTime * 86400 - round(AddDateTime * 86400)) < 1e-3"));
        ASSERT_EQ(Rows.size(), 1);
        if (Version == 14) {
            // Version 14 rows are given no message, colour or note, so these take defaults:
            // message 0, colour $D8E9EC, empty texts.
            EXPECT_EQ(Rows[0], (QStringList{"128000000", "0", "", "", "$D8E9EC", "", "", "1"}));
        } else {
            EXPECT_EQ(Rows[0], (QStringList{"128000000", "2", "伝言", "", "$FFFFFF", "", "覚え", "1"}));
        }
    }
}

TEST(ConvertVersionsTest, PickListsPutTheSourceOnTopOnceAndCountEveryEntry)
{
    TConvertWorld World(7);
    World.Source.WriteSelItems(0, {QStringLiteral("X"), QStringLiteral("Y")});
    World.Source.WriteRank({QStringLiteral("Ａ")});
    // The destination's list already holds Y and Z.
    OlderFixture::WriteMtd(World.Data() + QStringLiteral("SelItem1.mtd"), {QStringLiteral("Y"), QStringLiteral("Z")});
    TBoxRecorder Boxes;
    World.Run();
    THistoryData Result(World.Data() + QStringLiteral("SelItem1.mtd"), false, 60);
    ASSERT_TRUE(Result.Load());
    QStringList Texts;
    for (int I = 0; I < Result.Count(); ++I)
        Texts.append(Result.GetText(I));
    // Source entries go first and Y appears once, yet the count is 2: every source entry is
    // counted, even the one already there.
    EXPECT_EQ(Texts, (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(ConvertCounts[2], 2);
    EXPECT_EQ(ConvertCounts[3], 0);
    EXPECT_EQ(ConvertCounts[5], 1);
}

TEST(ConvertVersionsTest, AFolderWithoutStoresConvertsNothingAndHandsNothingOver)
{
    TConvertWorld World(15);
    // Captured to show the settings file is left byte for byte.
    const QByteArray Before = TUtilityWorld::Bytes(SettingsFileName());
    TBoxRecorder Boxes;
    World.Run();
    EXPECT_EQ(ConvertCounts, (std::array<int, 6>{}));
    // With no stores, Total stays at -1 and no destination table is created.
    EXPECT_EQ(World.Progress.Total, -1);
    EXPECT_EQ(TUtilityWorld::Bytes(SettingsFileName()), Before);
    EXPECT_FALSE(QFileInfo::exists(World.Data() + QStringLiteral("RecvHis.DB")));
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_EQ(ConvertEndMessage(15),
              QStringLiteral("コンバートが終了しました  \r\n\r\nコンバート件数\r\n着信対応履歴\t0件　\r\n"
                             "登録名簿\t\t0件　\r\n選択項目１\t0件　\r\n選択項目２\t0件　\r\n"
                             "選択項目３\t0件　\r\nランク\t\t0件　"));
    // The end message for version 6 has no rank line.
    EXPECT_FALSE(ConvertEndMessage(6).contains(QStringLiteral("ランク")));
}

TEST(ConvertVersionsTest, HistoryConvertsWithoutASourceDirectory)
{
    TConvertWorld World(12);
    // Only the history store exists, and its step runs without the directory's.
    World.Source.WriteRecvHis({History(QStringLiteral("0311"))});
    TBoxRecorder Boxes;
    World.Run();
    EXPECT_EQ(ConvertCounts[0], 1);
}

TEST(ConvertVersionsTest, ADestinationTableThatDoesNotOpenSkipsOnlyItsOwnStep)
{
    TConvertWorld World(12);
    World.Source.WriteRecvHis({History(QStringLiteral("0311"))});
    World.Source.WriteMeibo({Entry(QStringLiteral("0311"), {}, QStringLiteral("一"))});
    // 8192 bytes of 'x' make a RecvHis.DB that cannot be opened as a table.
    OlderFixture::WriteBytes(World.Data() + QStringLiteral("RecvHis.DB"), QByteArray(8192, 'x'));
    TBoxRecorder Boxes;
    World.Run();
    EXPECT_EQ(ConvertCounts[0], 0);
    EXPECT_EQ(ConvertCounts[1], 1);
    // The file that would not open is left as it was, not replaced.
    EXPECT_EQ(TUtilityWorld::Bytes(World.Data() + QStringLiteral("RecvHis.DB")), QByteArray(8192, 'x'));
}

// Each test starts from a settings file holding a screen position and a COM9 port, with empty
// older adapter settings and the program path on the built binaries, where the device library is
// looked up.
class THandOverTest : public ::testing::Test
{
protected:
    TUtilityWorld World;
    void SetUp() override
    {
        TMemIniFile Ini(SettingsFileName());
        Ini.WriteString(QStringLiteral("SCREEN VIEW"), QStringLiteral("Left"), QStringLiteral("12"));
        Ini.WriteString(QStringLiteral("COMMON"), QStringLiteral("Port"), QStringLiteral("COM9"));
        ASSERT_TRUE(Ini.UpdateFile());
        OlderAdapterSettings = {};
        ProgramPath = QStringLiteral(VX_BIN_DIR "/");
    }
    [[nodiscard]] static QString Read(const QString& Section, const QString& Key)
    {
        return TMemIniFile(SettingsFileName()).ReadString(Section, Key, QStringLiteral("<none>"));
    }
};

TEST_F(THandOverTest, Version12WritesItsAdapterAndTheLibrarysVersionButCopiesNoIpFile)
{
    (void)OlderFixture::InstallVersion(12, World.Data(), {}, {}, "[IP]\r\nUser=12\r\n");
    OlderAdapterSettings[3] = {false, 7, QStringLiteral("/dev/ttyUSB1")};
    TBoxRecorder Boxes;
    // Adapter 7 on /dev/ttyUSB1 from slot 3 overwrites COM9 and writes IPPBX 0; the unrelated
    // screen position stays, and DataPath points at the data folder.
    CarryOverAdapterSettings(12, SettingsPath);
    EXPECT_EQ(Read(QStringLiteral("COMMON"), QStringLiteral("IPPBX")), QStringLiteral("0"));
    EXPECT_EQ(Read(QStringLiteral("COMMON"), QStringLiteral("Adapter")), QStringLiteral("7"));
    EXPECT_EQ(Read(QStringLiteral("COMMON"), QStringLiteral("Port")), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_NE(Read(QStringLiteral("VERSION"), QStringLiteral("DLL")), QStringLiteral("<none>"));
    EXPECT_EQ(Read(QStringLiteral("SCREEN VIEW"), QStringLiteral("Left")), QStringLiteral("12"));
    EXPECT_EQ(Read(QStringLiteral("COMMON"), QStringLiteral("DataPath")), World.Data());
    EXPECT_FALSE(QFileInfo::exists(SettingsPath + IPPBXIniName));
}

TEST_F(THandOverTest, Version14CopiesItsIpFileForItsOwnerOnly)
{
    // Found without regard to the case of the folder's name.
    (void)OlderFixture::InstallVersion(14, World.Data(), {true, 3, QStringLiteral("COM2")}, {}, "[IP]\r\nUser=14\r\n",
                                       QStringLiteral("vxrelvo14"));
    // Slot 1 has its flag true, which is written as IPPBX 1.
    OlderAdapterSettings[1] = {true, 3, QStringLiteral("COM2")};
    TBoxRecorder Boxes;
    CarryOverAdapterSettings(14, SettingsPath);
    EXPECT_EQ(TUtilityWorld::Bytes(SettingsPath + IPPBXIniName), QByteArray("[IP]\r\nUser=14\r\n"));
    // The copy is readable and writable by its owner and nobody else.
    EXPECT_EQ(QFileInfo(SettingsPath + IPPBXIniName).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(Read(QStringLiteral("COMMON"), QStringLiteral("IPPBX")), QStringLiteral("1"));
}

TEST_F(THandOverTest, TheLibrarysVersionIsWrittenUnsigned)
{
    ProgramPath = QStringLiteral(VX_FIXTURE_DIR "/highversion/");
    TBoxRecorder Boxes;
    CarryOverAdapterSettings(12, SettingsPath);
    // 2147483649 is one past 2^31, so a signed 32-bit write would show it as negative.
    EXPECT_EQ(Read(QStringLiteral("VERSION"), QStringLiteral("DLL")), QStringLiteral("2147483649"));
}

TEST_F(THandOverTest, WithoutADeviceLibraryNothingChanges)
{
    (void)OlderFixture::InstallVersion(14, World.Data(), {}, {}, "[IP]\r\nUser=14\r\n");
    // A current IP file already present must survive the aborted run.
    OlderFixture::WriteBytes(SettingsPath + IPPBXIniName, "[IP]\r\nUser=16\r\n");
    const QByteArray Before = TUtilityWorld::Bytes(SettingsFileName());
    ProgramPath = World.Path(QStringLiteral("nolib/"));
    TBoxRecorder Boxes;
    // Without the library the hand-over throws EConvertAborted after one box, and neither file
    // changes.
    EXPECT_THROW(CarryOverAdapterSettings(14, SettingsPath), EConvertAborted);
    EXPECT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(TUtilityWorld::Bytes(SettingsFileName()), Before);
    EXPECT_EQ(TUtilityWorld::Bytes(SettingsPath + IPPBXIniName), QByteArray("[IP]\r\nUser=16\r\n"));
}

} // namespace
