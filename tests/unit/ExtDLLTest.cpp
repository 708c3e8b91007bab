/*
 * Checks the glue to an optional external library: MakeExtDLLBlock must lay a TCallerRecord out
 * byte for byte in a fixed block that the tests expect to be 1024 bytes, and the loader must find,
 * load, bind, call and release the library while reporting failures through a callback and a log
 * file. The block tests compare raw bytes against a zero-filled buffer built from offset and hex
 * pairs, so any moved or resized field shows up as a hex difference. The fixture gives each test
 * fresh program and settings folders. Install copies a library into the program folder under
 * ExtDllFileName. CallExtDll receives the settings path with a trailing slash, and TearDown frees
 * the library until it is no longer loaded.
 */
#include "main/pipeline/ExtDLL.h"

#include "main/common/CallerRec.h"
#include "main/settings/Settings.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copies the struct's whole object representation, padding included, so the comparisons see every
// byte and not just the named fields.
QByteArray BlockBytes(const TCallerRecord& Record)
{
    const TExtDLLBlock Block = MakeExtDLLBlock(Record);
    return QByteArray(reinterpret_cast<const char*>(&Block), sizeof Block);
}

// The expected block, written out by hand: every byte not listed is zero.
QByteArray Golden(std::initializer_list<std::pair<int, const char*>> Parts)
{
    // Starts from 1024 zero bytes, the size the block is expected to have, so a block of any other
    // size fails the whole comparison.
    QByteArray Bytes(1024, '\0');
    for (const auto& [Offset, Hex] : Parts) {
        const QByteArray Value = QByteArray::fromHex(Hex);
        // Replacing with a value of the same length overwrites in place without resizing, so each
        // part lands exactly at its offset; parts are applied in order, so a later overlapping
        // part wins.
        Bytes.replace(Offset, Value.size(), Value);
    }
    return Bytes;
}

// Fills nearly every field with a distinct value; Adrs3, Msg1 and Note hold text that appears
// nowhere in the expected bytes, which proves these fields are left out of the block.
TEST(ExtDLLBlockTest, AKnownRecordGivesTheHandWrittenBytes)
{
    TCallerRecord Record;
    Record.SchTel = {u"0312345678"_qs, u"09011112222"_qs, u"0444444444"_qs, {}};
    Record.Tel = {u"03-1234-5678"_qs, u"090-1111-2222"_qs, u"044-444-4444"_qs, {}};
    Record.TelIndex = 1;
    Record.Pos = u"100-0001"_qs;
    Record.Tdfkn = u"東京都"_qs;
    Record.Adrs1 = u"千代田区"_qs;
    Record.Adrs2 = u"丸の内１－１"_qs;
    Record.Adrs3 = u"not passed"_qs;
    Record.JisCode = u"13101"_qs;
    Record.KajoCode = u"001"_qs;
    Record.CorpKana = u"ｶ)ｱｵｿﾞﾗ"_qs;
    Record.CorpKanji = u"株式会社青空"_qs;
    Record.NameKana = u"ﾔﾏﾀﾞ"_qs;
    Record.NameKanji = u"山田太郎"_qs;
    Record.PrivCorp = 1;
    Record.Memo1 = u"m1"_qs;
    Record.Memo2 = u"m2"_qs;
    Record.Memo3 = u"m3"_qs;
    Record.Rank = u"A"_qs;
    Record.Latitude = 128000000;
    Record.Longitude = -500;
    Record.RecvDateTime = 46365.5;
    Record.BeforeRecvDateTime = 46357.25;
    Record.Division = 1;
    Record.SelItem1 = u"至急"_qs;
    Record.SelItem2 = u"見積"_qs;
    Record.SelItem3 = u"x"_qs;
    Record.EMail = u"a@b.jp"_qs;
    Record.Msg1 = u"not passed"_qs;
    Record.Note = QStringList{u"not passed"_qs};

    const QByteArray Want = Golden({
        {0, "30333132333435363738"},
        {12, "3039303131313132323232"},
        {24, "30332d313233342d35363738"},
        {38, "3039302d313131312d32323232"},
        {52, "01000000"},
        {56, "3130302d30303031"},
        {65, "938c8b9e9373"},
        {74, "90e791e393638be6"},
        {107, "8adb82cc93e08250817c8250"},
        {260, "3133313031"},
        {266, "b629b1b5bfded7"},
        {347, "8a948eae89ef8ed090c28bf3"},
        {460, "d4cfc0de"},
        {481, "8e52936391be9859"},
        {504, "01000000"},
        {508, "6d31"},
        {609, "6d33"},
        {710, "6d32"},
        {811, "41"},
        {832, "0020a107"},
        {836, "0cfeffff"},
        {840, "00000000b0a3e640"},
        {848, "00000000a8a2e640"},
        {856, "01000000"},
        {860, "8e8a8b7d"},
        {891, "8ca990cf"},
        {922, "78"},
        {953, "6140622e6a70"},
    });
    // Comparing hex strings makes a failure print both blocks readably instead of as raw bytes.
    EXPECT_EQ(BlockBytes(Record).toHex(), Want.toHex());
}

TEST(ExtDLLBlockTest, LongTextsAreCutInsideTheirSlotWithoutHalfCharacters)
{
    TCallerRecord Record;
    Record.CorpKanji = QString(60, u'あ');           // 120 bytes into a slot of 113
    Record.NameKanji = u"a"_qs + QString(14, u'い'); // 29 bytes; 22 would split the eleventh character
    Record.SchTel[0] = u"P"_qs;
    Record.Tel[0] = u"P"_qs;
    Record.RecvDateTime = 1.5;
    const QByteArray Bytes = BlockBytes(Record);
    // Of the 113-byte slot, 112 bytes hold 56 whole two-byte characters; a 57th would need bytes
    // 113 and 114, so it is dropped entirely.
    EXPECT_EQ(Bytes.mid(347, 112), QByteArray::fromHex(QByteArray("82a0").repeated(56)));
    EXPECT_EQ(Bytes.at(459), '\0');
    // 1 + 10 × 2 = 21 bytes are written and the last 2 stay zero, because the next whole character
    // would end on the slot's final byte.
    EXPECT_EQ(Bytes.mid(481, 23),
              QByteArray("a") + QByteArray::fromHex(QByteArray("82a2").repeated(10)) + QByteArray(2, '\0'));
    // A caller-number code: "P" in both first slots, the times, and nothing else.
    QByteArray Rest = Bytes;
    // Blanks both text slots so the rest of the block can be checked against Golden, showing that
    // the long texts spilled into no neighbouring field.
    Rest.replace(347, 113, QByteArray(113, '\0')).replace(481, 23, QByteArray(23, '\0'));
    // Apart from the two first phone slots and the receive time at offset 840, every field of a
    // default record gives zero bytes.
    EXPECT_EQ(Rest.toHex(), Golden({{0, "50"}, {24, "50"}, {840, "000000000000f83f"}}).toHex());
}

class ExtDLLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both temporary folders must exist, or every path the tests build below would point
        // nowhere.
        ASSERT_TRUE(Program.isValid() && Settings.isValid());
        // SettingsPath is not a member of the fixture. CallExtDll is handed it as the settings
        // folder, and the last test replaces it with a path to a folder that does not exist.
        SettingsPath = Settings.path() + u'/';
        Record.SchTel[0] = u"0312345678"_qs;
        Record.Tel[0] = u"03-1234-5678"_qs;
        Record.NameKanji = u"山田太郎"_qs;
        Record.RecvDateTime = 46365.5; // 2026-12-09 12:00
    }
    void TearDown() override
    {
        // Loads are counted, so a single free may leave the library loaded; freeing until
        // ExtDllLoaded is false keeps one test's library from reaching the next.
        while (ExtDllLoaded())
            FreeExtDll();
        // Cleared because it lives outside the fixture and would otherwise carry this test's
        // folder into the next one.
        SettingsPath.clear();
    }
    // QFile::copy refuses to overwrite an existing target, so each test installs at most one
    // library into its fresh program folder.
    void Install(const QString& Source) { ASSERT_TRUE(QFile::copy(Source, Program.filePath(ExtDllFileName))); }
    QByteArray Read(const QString& Name) const
    {
        QFile File(Settings.filePath(Name));
        // A missing or unreadable file reads as empty, which the tests use to check that nothing
        // was logged.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    QTemporaryDir Program;
    QTemporaryDir Settings;
    TCallerRecord Record;
    QStringList Shown;
    // Collects every message LoadExtDll hands to the callback, so the tests can compare the exact
    // text, trailing spaces and CRLF included.
    std::function<void(const QString&)> Show = [this](const QString& Text) { Shown << Text; };
};

TEST_F(ExtDLLTest, NoLibraryMeansNoCallNoMessageNoLog)
{
    // Without the library file the call is refused before anything is written, so the settings
    // folder stays empty.
    EXPECT_FALSE(ExtDllExists(Program.path()));
    EXPECT_EQ(CallExtDll(Record, SettingsPath), ExtDllRcNotLoaded);
    EXPECT_TRUE(QDir(Settings.path()).entryList(QDir::Files).isEmpty());
    // Asked to load all the same, it says why it cannot.
    EXPECT_EQ(LoadExtDll(Show), ExtDllRcLoadError);
    EXPECT_EQ(Shown, QStringList{u"ExtDLL.so LoadLibrary Error  \r\nDLLのロードに失敗しました  "_qs});
    FreeExtDll();
}

TEST_F(ExtDLLTest, ALibraryWithoutTheExportIsRefusedAndLetGo)
{
    // A shared library that lacks the expected export: binding fails, the message names the
    // export, and the library is released at once.
    Install(QStringLiteral(VX_BIN_DIR "/VxComm3.so"));
    ASSERT_TRUE(ExtDllExists(Program.path()));
    EXPECT_EQ(LoadExtDll(Show), ExtDllRcBindError);
    EXPECT_EQ(Shown,
              QStringList{u"ExtendDLLFunc (ExtDLL.so) GetProcAddress Error  \r\n関数の割り当てに失敗しました  "_qs});
    EXPECT_FALSE(ExtDllLoaded());
    EXPECT_EQ(CallExtDll(Record, SettingsPath), ExtDllRcNotLoaded);
}

TEST_F(ExtDLLTest, TheSampleWritesEachCallAndAFailingCallAddsOneLogLineToWhatWasThere)
{
    Install(QStringLiteral(VX_BIN_DIR "/samples/ExtDLL.so"));
    ASSERT_TRUE(ExtDllExists(Program.path()));
    ASSERT_EQ(LoadExtDll(Show), 0);
    // Two successful loads need two frees: after the first FreeExtDll the library is still loaded,
    // which shows that loads are counted.
    ASSERT_EQ(LoadExtDll(Show), 0); // a second use of the loaded library
    FreeExtDll();
    ASSERT_TRUE(ExtDllLoaded());

    // The sample returns 1 on success and appends a tab-separated line to calls.txt in the
    // settings folder; a successful call adds nothing to the log.
    EXPECT_EQ(CallExtDll(Record, SettingsPath), 1);
    EXPECT_EQ(QString::fromUtf8(Read(u"calls.txt"_qs)), u"2026/12/09 12:00:00\t03-1234-5678\t山田太郎\n"_qs);
    EXPECT_TRUE(Read(ExtDllLogFileName).isEmpty());

    // The sample cannot write where calls.txt is a folder: it answers 0, and the log keeps its old lines.
    ASSERT_TRUE(QFile::remove(Settings.filePath(u"calls.txt"_qs)));
    ASSERT_TRUE(QDir(Settings.path()).mkdir(u"calls.txt"_qs));
    {
        // A new log is the owner's alone, whatever the umask.
        const TUmask Open(0);
        EXPECT_EQ(CallExtDll(Record, SettingsPath), 0);
        EXPECT_EQ(ModeOf(Settings.filePath(ExtDllLogFileName)), 0600);
    }
    {
        // Replaces the log with one known line, so the next failure can be shown to append rather
        // than overwrite.
        QFile Log(Settings.filePath(ExtDllLogFileName));
        ASSERT_TRUE(Log.open(QIODevice::WriteOnly));
        Log.write("earlier line\r\n");
    }
    EXPECT_EQ(CallExtDll(Record, SettingsPath), 0);
    const QString Log = QString::fromLatin1(Read(ExtDllLogFileName));
    // Each log line is a timestamp, a comma and the error text with the return code, ended by
    // CRLF; the anchors prove there are exactly two lines.
    EXPECT_TRUE(QRegularExpression(u"^earlier line\r\n\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d,"
                                   "extended dll call error \\[rc=0\\]\r\n$"_qs)
                    .match(Log)
                    .hasMatch())
        << Log.toStdString();

    // A log that cannot be written costs only its line.
    SettingsPath = Settings.filePath(u"missing/"_qs);
    // With the log folder missing, the call still returns the library's own 0.
    EXPECT_EQ(CallExtDll(Record, SettingsPath), 0);
    // This second free balances the second load, so the library is now released.
    FreeExtDll();
    EXPECT_FALSE(ExtDllLoaded());
}

} // namespace
