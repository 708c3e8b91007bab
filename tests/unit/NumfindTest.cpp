/*
 * Exercises the number dictionary: LoadNumberDictionary binds the Numfind library from a folder,
 * and SearchNumberDictionary looks a number up in the user's Numfind.csv in a dictionary folder
 * and fills a TNumfindRecord. FreeNumberDictionary unbinds the library, and any search after it
 * fails. Failures are told through message boxes, which TBoxRecorder catches so the tests can
 * check their text and caption. The first test runs load, search and free in that order; the
 * second takes the failing loads.
 */
#include "directory/Numfind.h"

#include "BoxRecorder.h"
#include "directory/DicField.h"
#include "main/common/ProductInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Ends in a slash because the file names are appended directly.
const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");

// An ASSERT here only returns from this helper, so a failed open shows up as a failure but the
// caller goes on.
void WriteList(const QString& Folder, const QByteArray& Content)
{
    QFile File(Folder + QStringLiteral("Numfind.csv"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

TEST(NumfindTest, TheStandInAnswersFromTheUsersNumberList)
{
    TBoxRecorder Recorder;
    QTemporaryDir Dic;
    const QString DicFolder = Dic.path() + QLatin1Char('/');
    // 0 is success; the searches below return 0 for a hit and 1 for no answer.
    ASSERT_EQ(LoadNumberDictionary(BinFolder, ProductName), 0);
    TNumfindRecord Record;

    // Without the list file a search answers 1, the same as for an unknown number.
    EXPECT_EQ(SearchNumberDictionary(QStringLiteral("0312345678"), Record, {}, DicFolder), 1) << "no list";

    // The list starts with a UTF-8 byte order mark and a '#' line, and holds a blank line and rows
    // of three to twelve fields, so that the search must skip what is not a row and leave missing
    // fields empty.
    WriteList(DicFolder, "\xEF\xBB\xBF# number,postal code,name,...\n"
                         "\n"
                         "03-1234-5678,100-0005,東京商事,ﾄｳｷﾖｳｼﾖｳｼﾞ,東京都千代田区,丸の内,１－１,13101,001002,11,"
                         "35.5,140\n"
                         "0466123456,2510052,藤沢太郎\n"
                         "0466999999,,藤沢\x01😀商店\n"
                         "0466111111,2510052,藤沢次郎,,神奈川県藤沢市,藤沢\n");
    // A municipality the list gives no code for takes the postal dictionary's beside the list.
    ASSERT_TRUE(
        QFile::link(QStringLiteral(VX_BIN_DIR "/Dic/PostalDic.db"), DicFolder + QStringLiteral("PostalDic.db")));
    ASSERT_EQ(SearchNumberDictionary(QStringLiteral("0312345678"), Record, {}, DicFolder), 0);
    // Hyphens in the number and in the postal code, 100-0005, are dropped.
    EXPECT_EQ(FixedFieldText(Record.Tel, sizeof(Record.Tel)), QStringLiteral("0312345678"));
    EXPECT_EQ(FixedFieldText(Record.Pos, sizeof(Record.Pos)), QStringLiteral("1000005"));
    EXPECT_EQ(FixedFieldText(Record.NameKanji, sizeof(Record.NameKanji)), QStringLiteral("東京商事"));
    EXPECT_EQ(FixedFieldText(Record.NameKana, sizeof(Record.NameKana)), QStringLiteral("ﾄｳｷﾖｳｼﾖｳｼﾞ"));
    EXPECT_EQ(FixedFieldText(Record.TdfknCity, sizeof(Record.TdfknCity)), QStringLiteral("東京都千代田区"));
    // The municipality code 13101 and the next field 001002 are joined into one field.
    EXPECT_EQ(FixedFieldText(Record.Codes, sizeof(Record.Codes)), QStringLiteral("13101001002"));
    EXPECT_EQ(FixedFieldText(Record.TypeCode, sizeof(Record.TypeCode)), QStringLiteral("11"));
    // Degrees are kept as seconds times 256: 35.5 degrees is 35 * 3600 + 1800 seconds, so 127800 *
    // 256 = 32716800.
    EXPECT_EQ(Record.Latitude, 35u * 3600 * 256 + 1800 * 256);
    EXPECT_EQ(Record.Longitude, 140u * 3600 * 256);

    ASSERT_EQ(SearchNumberDictionary(QStringLiteral("0466123456"), Record, {}, DicFolder), 0);
    EXPECT_EQ(FixedFieldText(Record.NameKanji, sizeof(Record.NameKanji)), QStringLiteral("藤沢太郎"));
    // A three-field row leaves the type code empty and the coordinates zero.
    EXPECT_EQ(FixedFieldText(Record.TypeCode, sizeof(Record.TypeCode)), QString());
    EXPECT_EQ(Record.Latitude, 0u);

    // A control character becomes a blank, a character CP932 lacks the geta mark.
    ASSERT_EQ(SearchNumberDictionary(QStringLiteral("0466999999"), Record, {}, DicFolder), 0);
    EXPECT_EQ(FixedFieldText(Record.NameKanji, sizeof(Record.NameKanji)), QStringLiteral("藤沢 〓商店"));

    ASSERT_EQ(SearchNumberDictionary(QStringLiteral("0466111111"), Record, {}, DicFolder), 0);
    // This row has a town but no codes, so only the five-digit municipality code is filled.
    EXPECT_EQ(FixedFieldText(Record.Codes, sizeof(Record.Codes)), QStringLiteral("14205"));

    EXPECT_EQ(SearchNumberDictionary(QStringLiteral("0999999999"), Record, {}, DicFolder), 1);
    FreeNumberDictionary();
    // Once the library is freed, a search reports a bind error rather than a miss.
    EXPECT_EQ(SearchNumberDictionary(QStringLiteral("0312345678"), Record, {}, DicFolder), NumfindRcBindError);
    // A search that finds nothing shows no box.
    EXPECT_TRUE(Recorder.Boxes.isEmpty());
}

TEST(NumfindTest, LoadAndBindFailuresAreReportedWithTheProductCaption)
{
    TBoxRecorder Recorder;
    QTemporaryDir Folder;
    const QString Path = Folder.path() + QLatin1Char('/');
    // The empty folder has no Numfind.so, so the load fails with one box.
    EXPECT_EQ(LoadNumberDictionary(Path, ProductName), NumfindRcLoadError);
    ASSERT_EQ(Recorder.Boxes.size(), 1);
    EXPECT_EQ(Recorder.Boxes[0].Text, QStringLiteral("Numfind.so LoadLibrary Error\r\nDLLのロードに失敗しました"));
    EXPECT_EQ(Recorder.Boxes[0].Caption, QStringLiteral("Tolvane１６"));
    FreeNumberDictionary();

    // Another library copied under the expected name loads, but it has no SearchTel, so binding
    // fails.
    ASSERT_TRUE(QFile::copy(BinFolder + QStringLiteral("Geomark.so"), Path + QStringLiteral("Numfind.so")));
    EXPECT_EQ(LoadNumberDictionary(Path, ProductName), NumfindRcBindError);
    ASSERT_EQ(Recorder.Boxes.size(), 2);
    EXPECT_EQ(Recorder.Boxes[1].Text,
              QStringLiteral("SearchTel (Numfind.so) GetProcAddress Error\r\n関数の割り当てに失敗しました"));
    // A failed bind leaves the dictionary counted as not loaded.
    EXPECT_FALSE(NumberDictionaryLoaded());
    TNumfindRecord Record;
    EXPECT_EQ(SearchNumberDictionary(QStringLiteral("0312345678"), Record, {}, Path), NumfindRcBindError);

    // An empty folder is the program folder: the stand-in beside the test program is not there,
    // so nothing is picked up from the loader's search path either.
    EXPECT_EQ(LoadNumberDictionary({}, ProductName), NumfindRcLoadError);
    // Freeing after a failed load is still called; the test expects it to be harmless.
    FreeNumberDictionary();
}

} // namespace
