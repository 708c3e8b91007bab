/*
 * Tests THistoryData, a list of texts with stamps backed by one file. Load reads the file into
 * Items, where a missing or empty file gives an empty list. Add, Insert, Delete and Clear change
 * the list in memory, and Save writes the whole list. After a four-byte count, each item is stored
 * as a length byte (its CP932 byte count plus eight, wrapping at 256), the stamp's eight bytes,
 * then the CP932 bytes inverted. Texts are cut to the item size without splitting a character, and
 * texts with the same stored bytes are one item. Errors are exceptions whose message is the file
 * name, CR LF, then the reason.
 */
#include "main/tables/HisInfo.h"

#include "FileSizeLimit.h"
#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty instead
// of failing here.
QByteArray ReadAll(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// ASSERT_TRUE inside this void helper only leaves the helper; the calling test goes on with a file
// that was not written.
void WriteAll(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

const QString Aiu = QString::fromUtf16(u"あい"); // 82 A0 82 A2 in CP932

// "A" at 45000.5 and "あい" at 46000.25, laid out by hand: count, then per item the length byte,
// the stamp's eight bytes and the inverted text.
const QByteArray Golden = QByteArray::fromHex("02000000"
                                              "09"
                                              "0000000010f9e540"
                                              "be"
                                              "0c"
                                              "000000000876e640"
                                              "7d5f7d5d");

// The message every failed Load is expected to raise: the file name, CR LF, then the fixed text.
QString LoadError(const QString& FileName)
{
    return FileName + QStringLiteral("\r\nデータが読み込めませんでした");
}

TEST(HistoryData, SavesAndLoadsTheFileLayout)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("Sub/Rank.mtd"); // the missing folder is made by Save
    // True lets the list start from a missing file; 20 is the item size in bytes.
    THistoryData List(Name, true, 20);
    ASSERT_TRUE(List.Load());
    List.Add("A", 45000.5);
    List.Add(Aiu, 46000.25);
    ASSERT_TRUE(List.Save());
    const QByteArray Saved = ReadAll(Name);
    // 27 bytes: the count's 4, then 1 + 8 + 1 for A and 1 + 8 + 4 for あい. Offset 4 is A's length
    // byte 1 + 8 = 9, and offset 13, right after the stamp, is A inverted.
    ASSERT_EQ(Saved.size(), 27);
    EXPECT_EQ(static_cast<unsigned char>(Saved[4]), 0x09);
    EXPECT_EQ(static_cast<unsigned char>(Saved[13]), 0xBE);
    EXPECT_EQ(Saved.toHex(), Golden.toHex());

    // The hand-laid bytes are read with false, which requires the file to exist, and must give
    // back the same texts and stamps.
    WriteAll(Dir.filePath("Golden.mtd"), Golden);
    THistoryData Read(Dir.filePath("Golden.mtd"), false, 20);
    ASSERT_TRUE(Read.Load());
    ASSERT_EQ(Read.Count(), 2);
    EXPECT_EQ(Read.GetText(0), "A");
    EXPECT_EQ(Read.GetText(1), Aiu);
    EXPECT_EQ((*Read.Items())[0].Stamp, 45000.5);
    EXPECT_EQ((*Read.Items())[1].Stamp, 46000.25);
}

TEST(HistoryData, LengthByteWrapsForLongTexts)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("Long.mtd");
    THistoryData List(Name, true, 255);
    ASSERT_TRUE(List.Load());
    const QString Text(250, QLatin1Char('x'));
    List.Add(Text, 1.0);
    ASSERT_TRUE(List.Save());
    EXPECT_EQ(static_cast<unsigned char>(ReadAll(Name)[4]), 2); // (250 + 8) mod 256
    List.FreeItems();
    // The reload still yields all 250 characters, so the wrapped length byte does not cut the text
    // short.
    ASSERT_TRUE(List.Load());
    EXPECT_EQ(List.GetText(0), Text);
}

TEST(HistoryData, InsertCutsWithoutSplittingACharacter)
{
    // The path cannot exist, yet with true Load succeeds with an empty list; this list is never
    // saved.
    THistoryData List("/nonexistent/x.mtd", true, 20);
    ASSERT_TRUE(List.Load());
    const QString Ascii21(21, QLatin1Char('a'));
    const QString Split = QString(19, QLatin1Char('b')) + QString::fromUtf16(u"あ"); // bytes 20-21 one character
    const QString Fits = QString(18, QLatin1Char('c')) + QString::fromUtf16(u"あ");
    // With item size 20, the 21 a's are cut to 20. The b's plus あ need 21 bytes, so the whole あ is
    // dropped, while 18 c's plus あ fit in exactly 20.
    List.Insert(0, Ascii21, 1);
    List.Insert(1, Split, 1);
    List.Insert(2, Fits, 1);
    List.Insert(3, "  padded  ", 0);
    EXPECT_EQ(List.GetText(0), Ascii21.left(20));
    EXPECT_EQ(List.GetText(1), QString(19, QLatin1Char('b')));
    EXPECT_EQ(List.GetText(2), Fits);
    EXPECT_EQ(List.GetText(3), "  padded  ");
    EXPECT_GT((*List.Items())[3].Stamp, 40000.0); // 0 means now

    // In memory, IndexOf matches the whole text exactly: another case or the trimmed text is not
    // found.
    EXPECT_EQ(List.IndexOf("  padded  "), 3);
    EXPECT_EQ(List.IndexOf("  PADDED  "), -1);
    EXPECT_EQ(List.IndexOf("  padded"), -1);

    // The file keeps no surrounding spaces: after a reload the text is found only without them.
    QTemporaryDir Dir;
    THistoryData Reloaded(Dir.filePath("Pad.mtd"), true, 20);
    ASSERT_TRUE(Reloaded.Load());
    Reloaded.Insert(0, "  padded  ", 1);
    ASSERT_TRUE(Reloaded.Save());
    Reloaded.FreeItems();
    ASSERT_TRUE(Reloaded.Load());
    EXPECT_EQ(Reloaded.GetText(0), "padded");
    EXPECT_EQ(Reloaded.IndexOf("  padded  "), -1);
}

// Texts that CP932 stores as the same bytes are one item: the most-recently-used update finds the
// earlier one instead of adding a second that a restart would show as its twin.
TEST(HistoryData, TextsStoredAsTheSameBytesAreOneItem)
{
    // Each pair is tried in both orders, each starting from a removed file, so either spelling may
    // be the one saved first.
    const std::pair<QString, QString> Pairs[] = {
        {QString::fromUtf16(u"10〜12時"), QString::fromUtf16(u"10～12時")},
        {QString::fromUtf16(u"A−B"), QString::fromUtf16(u"A－B")},
        {QString::fromUtf16(u"‖"), QString::fromUtf16(u"∥")},
        {QString::fromUtf16(u"¥100"), QStringLiteral("\\100")},
        {QString(25, QLatin1Char('x')), QString(20, QLatin1Char('x')) + QStringLiteral("yyyyy")}, // both cut to 20
    };
    QTemporaryDir Dir;
    for (const auto& [One, Other] : Pairs) {
        for (const QStringList& Uses : {QStringList{One, Other}, QStringList{Other, One}}) {
            const QString FileName = Dir.filePath("Rank.mtd");
            QFile::remove(FileName);
            for (const QString& Used : Uses) {
                // A start of the program: load, move the used text to the top, save.
                THistoryData List(FileName, true, 20);
                ASSERT_TRUE(List.Load());
                const int Index = List.IndexOf(Used);
                // Index 0 means the text is already on top and nothing is saved. -1 means it is
                // new and is only inserted, and any other index is deleted and inserted at the
                // top.
                if (Index != 0) {
                    if (Index > 0)
                        List.Delete(Index);
                    List.Insert(0, Used, 0);
                    ASSERT_TRUE(List.Save());
                }
            }
            THistoryData List(FileName, true, 20);
            ASSERT_TRUE(List.Load());
            // A count of 2 would mean the second spelling was added beside the first one.
            EXPECT_EQ(List.Count(), 1) << Uses.join(" then ").toStdString();
        }
    }
    // The same identity holds in memory: ～ is found by 〜, while a different character or a letter
    // is not.
    THistoryData List("/nonexistent/x.mtd", true, 20);
    ASSERT_TRUE(List.Load());
    List.Add(QString::fromUtf16(u"～"), 1);
    EXPECT_EQ(List.IndexOf(QString::fromUtf16(u"〜")), 0);
    EXPECT_EQ(List.IndexOf(QString::fromUtf16(u"ー")), -1);
    EXPECT_EQ(List.IndexOf(QStringLiteral("a")), -1);
}

// Whatever a text holds (characters CP932 lacks, halves of a pair, one character met again), the
// file and the item's identity get the converter's bytes for it.
TEST(HistoryData, EveryTextIsSavedAsTheConverterWritesIt)
{
    // Item size 60 cuts none of these texts, so each item's bytes are exactly what the converter
    // gives.
    const QString Texts[] = {Aiu,
                             QString::fromUtf16(u"한국"),
                             QString::fromUtf16(u"a한b한"),
                             QString::fromUtf16(u"😀x"),
                             QString(QChar(0xD800)) + QStringLiteral("x"),
                             QString::fromUtf16(u"〜～¥")};
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("SelItem1.mtd");
    THistoryData List(Name, true, 60);
    ASSERT_TRUE(List.Load());
    // Expected starts with the count six and gains, per item, the length byte, stamp 1.0's eight
    // bytes and the inverted text.
    QByteArray Expected("\x06\0\0\0", 4);
    for (const QString& Text : Texts) {
        List.Add(Text, 1.0);
        const QByteArray Bytes = Cp932Encode(Text);
        // StoredBytes, the bytes that identify an item, must equal Cp932Encode's result for the
        // same text.
        EXPECT_EQ(List.StoredBytes(Text).toHex(), Bytes.toHex()) << Text.toStdString();
        QByteArray Inverted = Bytes;
        for (char& Byte : Inverted)
            Byte = static_cast<char>(~static_cast<unsigned char>(Byte));
        Expected += char(Bytes.size() + 8) + QByteArray::fromHex("000000000000f03f") + Inverted;
    }
    ASSERT_TRUE(List.Save());
    EXPECT_EQ(ReadAll(Name).toHex(), Expected.toHex());
}

TEST(HistoryData, IndexErrorsChangeNothing)
{
    THistoryData List("/nonexistent/x.mtd", true, 20);
    ASSERT_TRUE(List.Load());
    List.Add("one", 1);
    // Add returns the new item's index: 1 for the second item.
    EXPECT_EQ(List.Add("two", 1), 1);
    List.Insert(2, "three", 1); // at Count appends

    // Fails the test when the call raises nothing. Any exception type other than EHistoryDataError
    // escapes the catch and fails it too.
    const auto ExpectIndexError = [](auto&& Call) {
        try {
            Call();
            ADD_FAILURE() << "no error";
        } catch (const EHistoryDataError& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf16(u"Indexが範囲外です"));
        }
    };
    ExpectIndexError([&] { List.Insert(4, "x", 1); });
    ExpectIndexError([&] { List.Insert(-1, "x", 1); });
    ExpectIndexError([&] { List.Delete(3); });
    ExpectIndexError([&] { List.Delete(-1); });
    ExpectIndexError([&] { (void)List.GetText(3); });
    // After the five rejected calls the list still holds its three items.
    ASSERT_EQ(List.Count(), 3);
    List.Delete(1);
    EXPECT_EQ(List.GetText(1), "three");
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(HistoryData, CreationChecksFileAndItemSize)
{
    QTemporaryDir Dir;
    const QString Missing = Dir.filePath("Missing.mtd");
    try {
        // With false, a missing file raises EInOutError from the constructor itself, before any
        // Load.
        THistoryData List(Missing, false, 20);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& Error) {
        EXPECT_EQ(Error.Message(), Missing + QString::fromUtf16(u"\r\nファイルが見つかりません"));
    }
    // 0 and 256 lie just outside 1 to 255 and raise ERangeError even when a missing file is
    // allowed.
    for (int Bytes : {0, 256}) {
        try {
            THistoryData List(Missing, true, Bytes);
            ADD_FAILURE() << "no error for " << Bytes;
        } catch (const ERangeError& Error) {
            EXPECT_EQ(Error.Message(), Missing + QString::fromUtf16(u"\r\n項目サイズには1～255の値を指定してください"));
        }
    }

    // A missing file and an empty file are both empty lists.
    THistoryData List(Missing, true, 20);
    // Items stays null until Load makes the list.
    EXPECT_EQ(List.Items(), nullptr);
    ASSERT_TRUE(List.Load());
    EXPECT_EQ(List.Count(), 0);
    WriteAll(Missing, {});
    List.FreeItems();
    ASSERT_TRUE(List.Load());
    EXPECT_EQ(List.Count(), 0);
}

TEST(HistoryData, ShortOrDamagedFilesRaiseTheLoadError)
{
    struct TCase
    {
        const char* What;
        QByteArray Bytes;
        // How many items Load had read before it hit the damage.
        int ItemsKept;
    };
    // Golden's two items without their count.
    const QByteArray TwoItems = Golden.mid(4);
    // Worked: stamp cut short keeps 4 + 10 + 5 bytes, that is the count, the whole first item and
    // 5 bytes into the second, so one item survives. A negative count reads none.
    const TCase Cases[] = {
        {"count says three", QByteArray::fromHex("03000000") + TwoItems, 2},
        {"count beyond any file", QByteArray::fromHex("ffffff7f") + TwoItems, 2},
        {"negative count", QByteArray::fromHex("ffffffff") + TwoItems, 0},
        {"count cut short", QByteArray::fromHex("0200"), 0},
        {"stamp cut short", Golden.left(4 + 10 + 5), 1},
        {"text cut short", Golden.left(Golden.size() - 1), 1},
    };
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("Bad.mtd");
    for (const TCase& Case : Cases) {
        WriteAll(Name, Case.Bytes);
        THistoryData List(Name, false, 20);
        try {
            List.Load();
            ADD_FAILURE() << Case.What << ": no error";
        } catch (const EHistoryDataError& Error) {
            EXPECT_EQ(Error.Message(), LoadError(Name)) << Case.What;
        }
        // A failed Load still leaves a list holding the items read before the damage.
        ASSERT_NE(List.Items(), nullptr) << Case.What;
        EXPECT_EQ(List.Count(), Case.ItemsKept) << Case.What;
    }
}

TEST(HistoryData, FailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("SelItem1.mtd");
    WriteAll(Name, Golden);
    THistoryData List(Name, false, 60);
    ASSERT_TRUE(List.Load());
    // The 60 z's fill the item size, so the file would grow from 27 bytes by 1 + 8 + 60 to 96,
    // above the limit of 40.
    List.Insert(0, QString(60, QLatin1Char('z')), 1);
    {
        TFileSizeLimit Limit(40); // the new file would be 96 bytes
        try {
            List.Save();
            ADD_FAILURE() << "no error";
        } catch (const EHistoryDataError& Error) {
            EXPECT_EQ(Error.Message(), Name + QString::fromUtf16(u"\r\nデータが書き込めませんでした"));
        }
    }
    // The failed save leaves the old bytes in place, no second file beside them, and all three
    // items in memory.
    EXPECT_EQ(ReadAll(Name), Golden);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({"SelItem1.mtd"}));
    EXPECT_EQ(List.Count(), 3);

    // A folder that cannot hold the file: false, nothing raised.
    WriteAll(Dir.filePath("NotAFolder"), "x");
    // NotAFolder is a plain file, so this path can never be made into a folder; true still lets
    // Load start empty.
    THistoryData Nowhere(Dir.filePath("NotAFolder/SelItem2.mtd"), true, 60);
    ASSERT_TRUE(Nowhere.Load());
    EXPECT_FALSE(Nowhere.Save());
}

} // namespace
