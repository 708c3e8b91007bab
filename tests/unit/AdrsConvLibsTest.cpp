/*
 * Tests for the address-conversion library loader and its record helpers. Both libraries are
 * loaded from a fixture folder through TLoaded, and load failures are checked through the message
 * boxes that TBoxRecorder captures. nm lists each built library's exported symbols. ConvertAddress
 * runs against libraries that write the records they receive to received.bin, so each input and
 * output record can be checked byte range by byte range. The last tests call the output readers
 * and the folder-length check directly, with nothing loaded.
 */
#include "utility/fixes/AdrsConvLibs.h"

#include "tests/unit/BoxRecorder.h"
#include "utility/fixes/AdrsPosConvert.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

using namespace Utility;

namespace {

const QString BinFolder = QStringLiteral(VX_BIN_DIR "/");
const QString RecordingFolder = QStringLiteral(VX_FIXTURE_DIR "/addrconv_recording/");

// Both libraries loaded from one folder for one test, freed at its end.
struct TLoaded
{
    // Addrmend is loaded before Postmend, so any failure boxes appear in that order.
    explicit TLoaded(const QString& Folder)
    {
        AddrmendRc = LoadAddrmend(Folder);
        PostmendRc = LoadPostmend(Folder);
    }
    // Both libraries are freed whatever their load results were.
    ~TLoaded()
    {
        FreeAddrmend();
        FreePostmend();
    }
    int AddrmendRc;
    int PostmendRc;
};

// Text must be no longer than Size; the result is then exactly Size bytes, with NULs after the
// text.
QByteArray Padded(const QByteArray& Text, int Size)
{
    return Text + QByteArray(Size - Text.size(), '\0');
}

} // namespace

TEST(AdrsConvLibsTest, LoadFailuresAreShownWithTheLibraryAndExportNames)
{
    TBoxRecorder Boxes;
    {
        // In this folder Addrmend does not load at all, while Postmend loads but has no YJgZipTo
        // export.
        TLoaded Loaded(QStringLiteral(VX_FIXTURE_DIR "/postmend_nojgzip/"));
        EXPECT_EQ(Loaded.AddrmendRc, AdrsLibLoadError);
        EXPECT_EQ(Loaded.PostmendRc, AdrsLibBindError);
    }
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Addrmend.so LoadLibrary Error"));
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Addrmend.so\r\nDLLのロードに失敗しました"));
    EXPECT_EQ(Boxes.Boxes[1].Caption, QStringLiteral("Postmend.so GetProcAddress Error"));
    EXPECT_EQ(Boxes.Boxes[1].Text, QStringLiteral("YJgZipTo\r\n関数の割り当てに失敗しました"));
    for (const auto& Box : Boxes.Boxes) {
        // The mask keeps only the icon bits of the box flags, so the stop icon is checked whatever
        // buttons were chosen.
        EXPECT_EQ(Box.Flags & 0xF0u, unsigned(MB_ICONSTOP));
    }
    // A library that did not bind answers "not loaded" without calling anything.
    TYAdrsToIn In{};
    TYAdrsToOut Out{};
    std::int32_t Rc = 0;
    // Loaded went out of scope above, so both libraries have already been freed by this call.
    EXPECT_FALSE(CallYAdrsTo(In, Out, Rc));
    EXPECT_EQ(Rc, AdrsLibNotLoaded);
}

TEST(AdrsConvLibsTest, EachLibraryExportsExactlyItsEntryPoints)
{
    const std::pair<const char*, QStringList> Libraries[] = {
        {"Addrmend.so", {"CvtAdrs"}},
        {"Postmend.so",
         {"YAdrsTo", "YJgJis5To", "YJgNameTo", "YJgZipTo", "YJgZipToEx", "YJis2To", "YJis5To", "YZipTo"}},
    };
    // nm -D --defined-only prints one "address type name" line for each dynamic symbol the library
    // defines.
    for (const auto& [Library, Expected] : Libraries) {
        QProcess Nm;
        Nm.start(QStringLiteral("nm"),
                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), BinFolder + QString::fromLatin1(Library)});
        ASSERT_TRUE(Nm.waitForFinished(30000));
        QStringList Names;
        for (const QByteArray& Line : Nm.readAllStandardOutput().split('\n'))
            // Every kind of symbol: the standard library's weak template code counts as much as our text.
            if (const QList<QByteArray> Parts = Line.simplified().split(' '); Parts.size() == 3)
                Names << QString::fromLatin1(Parts[2]);
        // The names are sorted here, so each Expected list must be written in sorted order.
        Names.sort();
        EXPECT_EQ(Names, Expected) << Library;
    }
}

TEST(AdrsConvLibsTest, RecordsCarryTheAddressAndFolderBytesAndOutputsStartZeroed)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.path() + QStringLiteral("/");
    TLoaded Loaded(RecordingFolder);
    ASSERT_EQ(Loaded.AddrmendRc, 0);
    ASSERT_EQ(Loaded.PostmendRc, 0);
    TAdrsWork Work{QStringLiteral("東京"), QStringLiteral("1"), {}, {}, {}, {}};
    // The callback answers false for any string it is given, and the conversion reports Unchanged.
    EXPECT_EQ(ConvertAddress(Work, Folder, [](const QString&) { return false; }), TAdrsOutcome::Unchanged);

    QFile Received(Folder + QStringLiteral("received.bin"));
    ASSERT_TRUE(Received.open(QIODevice::ReadOnly));
    const QByteArray Bytes = Received.readAll();
    // There are four records in call order: the CvtAdrs input (442 bytes) and output (374), then
    // the YAdrsTo input (636) and output (390), 1842 bytes in all.
    ASSERT_EQ(Bytes.size(), 442 + 374 + 636 + 390);
    // "東京" and the widened "１", NUL-padded; the folder behind it.
    const QByteArray Address("\x93\x8C\x8B\x9E\x82\x50");
    const QByteArray FolderBytes = QFile::encodeName(Folder);
    // The CvtAdrs input is 186 address bytes followed by a 256-byte folder field.
    EXPECT_EQ(Bytes.mid(0, 186), Padded(Address, 186));
    EXPECT_EQ(Bytes.mid(186, 256), Padded(FolderBytes, 256));
    EXPECT_EQ(Bytes.mid(442, 374), QByteArray(374, '\0'));
    // The YAdrsTo input begins with 194 zero bytes, then the same address and folder fields: 194 +
    // 186 + 256 = 636.
    const QByteArray YIn = Bytes.mid(816, 636);
    EXPECT_EQ(YIn.left(194), QByteArray(194, '\0'));
    EXPECT_EQ(YIn.mid(194, 186), Padded(Address, 186));
    EXPECT_EQ(YIn.mid(380, 256), Padded(FolderBytes, 256));
    EXPECT_EQ(Bytes.mid(1452, 390), QByteArray(390, '\0'));
}

TEST(AdrsConvLibsTest, OutputFieldsAreReadNoFurtherThanTheirLength)
{
    TCvtAdrsOut Out;
    // Every byte starts as 'x', so a reader that ran past a field's end would pick up 'x' or the
    // next field's bytes.
    std::memset(&Out, 'x', sizeof(Out));
    std::memcpy(Out.Whole, "\x93\x8C\x8B\x9E", 5);
    std::memcpy(Out.Tdfkn, "\x93\x8C\x8B\x9E\x93\x73\x81\x40\x41\x42", 10); // full, no NUL
    std::memcpy(Out.City, "\x90\xE7\x91\xE3\x93\x63\x8B\xE6", 9);
    std::memset(Out.Rest, 0, sizeof(Out.Rest));
    const TCvtAdrsResult Result = ReadCvtAdrsOut(Out);
    EXPECT_EQ(Result.Whole, QStringLiteral("東京"));
    // Tdfkn has no NUL of its own, so its text must stop at its tenth byte and not run into City.
    EXPECT_EQ(Result.Tdfkn, QStringLiteral("東京都　AB"));
    EXPECT_EQ(Result.City, QStringLiteral("千代田区"));
    // A field of zero bytes reads as a null QString.
    EXPECT_EQ(Result.Rest, QString());

    TYAdrsToOut Codes;
    std::memset(&Codes, '9', sizeof(Codes));
    std::memcpy(Codes.JisCode, "13101", 6);
    const TYAdrsToResult Parsed = ReadYAdrsToOut(Codes);
    EXPECT_EQ(Parsed.JisCode, QStringLiteral("13101"));
    // Pos was never written, so it shows its eight '9' bytes and nothing from beyond the field.
    EXPECT_EQ(Parsed.Pos, QStringLiteral("99999999"));
}

TEST(AdrsConvLibsTest, AFolderNameTooLongForItsFieldIsRefused)
{
    // "/" plus 254 letters plus "/" makes 256 characters, the full width of the folder field.
    // Without the leading slash it is 255 and fits, which leaves room for at least one NUL.
    const QString Long = QStringLiteral("/") + QString(254, QLatin1Char('a')) + QStringLiteral("/");
    EXPECT_FALSE(ConversionFolderFits(Long));
    EXPECT_FALSE(MakeCvtAdrsIn(QStringLiteral("東京"), Long));
    EXPECT_FALSE(MakeYAdrsToIn(QStringLiteral("東京"), Long));
    EXPECT_TRUE(ConversionFolderFits(Long.mid(1)));
}
