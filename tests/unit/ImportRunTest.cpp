/*
 * Unit tests drive TImportRun over a CSV written into a fresh TRecvData folder, then check the
 * counts RunImport returns, the summary text, the error file's bytes and rows read back from the
 * tables. The fixture's HistoryRun writes the text CP932-encoded to in.csv and maps file fields 0
 * to 2 onto mapping slots 1 to 3. Each test adjusts the run before calling RunImport. The last two
 * tests call the field counter and line reader directly.
 */
#include "transfer/import/ImportRun.h"

#include "platform/text/Cp932.h"
#include "tests/support/OwnTables.h"
#include "tests/support/RecvData.h"
#include "tests/unit/BoxRecorder.h"
#include "transfer/import/ImportStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Truncate makes a rewrite replace the earlier content rather than overlay it; a failed
// ASSERT_TRUE here returns from this helper only, not from the calling test.
void WriteBytes(const QString& Name, const QByteArray& Bytes)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Bytes);
}

QByteArray ReadBytes(const QString& Name)
{
    QFile File(Name);
    // A missing file yields a marker text, so a comparison fails visibly instead of matching an
    // empty array.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

class ImportRunTest : public ::testing::Test
{
protected:
    // A history run whose file has date, time, number and company in its first three or four fields.
    TImportRun HistoryRun(const QString& Text, int SourceCount, bool SkipRecord)
    {
        WriteBytes(Input, Cp932Encode(Text));
        TImportRun Run(*DMVxRelvo16);
        Run.FileName = Input;
        Run.DataPath = Data.Folder;
        Run.ProgramPath = QStringLiteral(VX_BIN_DIR) + QLatin1Char('/');
        Run.SourceCount = SourceCount;
        Run.Options.SkipRecord = SkipRecord;
        // Sized HisItem::Last + 1 so every history item index has a slot; slot 0 is left empty
        // below.
        Run.Mapping = TImportMapping(HisItem::Last + 1);
        for (int Field = 0; Field < 3; ++Field)
            Run.Mapping[Field + 1] = {FieldPiece(Field, {})};
        return Run;
    }
    QString ErrorFile() const { return Data.Folder + QStringLiteral("InError.txt"); }

    TRecvData Data;
    // Declared after Data, so Data.Folder is already set when this initialiser runs.
    QString Input = Data.Folder + QStringLiteral("in.csv");
};

TEST_F(ImportRunTest, AFieldCountThatDiffersIsNumberedAmongTheLinesRead)
{
    // Every line has three fields except the fifth, which has four; the third line's quoted comma
    // keeps it at three.
    const QString Text = QStringLiteral("20130401,090000,03\r\n20130401,090000,03\r\n20130401,090000,\"0,3\"\r\n"
                                        "20130401,090000,03\r\n20130401,090000,03,x\r\n");
    // Runs once skipping the first line and once reading it, so both numberings are checked.
    for (const bool Skip : {true, false}) {
        TImportRun Run = HistoryRun(Text, 3, Skip);
        const TImportCounts Counts = Run.RunImport();
        const QByteArray Errors = ReadBytes(ErrorFile());
        // Line 5 of the file is the fourth line read when line 1 is skipped.
        EXPECT_TRUE(Errors.startsWith((Skip ? "4," : "5,") + Cp932Encode(QStringLiteral("１件目と項目数が不一致,"))))
            << Errors.constData();
        EXPECT_EQ(Counts.ReadCount, Skip ? 4 : 5);
        // The quoted comma never counted.
        EXPECT_EQ(Counts.StoredCount, Skip ? 3 : 4);
    }
}

// The window counts the lines before the run; a file someone cuts short meanwhile ends early, and
// the summary says so instead of passing a part for the whole.
TEST_F(ImportRunTest, AFileCutShortDuringTheRunSaysSo)
{
    const QString Summary =
        QStringLiteral("テキストファイルの取り込みが完了しました  \r\n\r\n読込件数 : 2 件\r\n登録件数 : 2 件");
    // Counts of 2 and 0 give the plain summary; 100000, above the two lines present, adds the note
    // naming both numbers.
    for (const auto& [Counted, Text] :
         {std::pair{qint64(2), Summary}, std::pair{qint64(0), Summary},
          std::pair{qint64(100000), Summary + QStringLiteral("\r\n\r\n取り込み中にテキストファイルが短くなったため  "
                                                             "\r\n100000 件のうち 2 件目までで終了しました  ")}}) {
        TImportRun Run = HistoryRun(QStringLiteral("20130401,090000,03\r\n20130402,090000,04\r\n"), 3, false);
        // LineCount is set directly rather than counted, so the mismatch arises without cutting
        // the file.
        Run.LineCount = Counted;
        EXPECT_EQ(ImportSummaryText(Run.RunImport()), Text) << Counted;
    }
}

TEST_F(ImportRunTest, ErrorFileIsMadeAnewByARunsFirstErrorAndKeptWithout)
{
    // Prior content shows that a run with no rejected line leaves the file untouched.
    WriteBytes(ErrorFile(), "old contents\r\n");
    TImportRun Clean = HistoryRun(QStringLiteral("20130401,090000,03\r\n"), 3, false);
    (void)Clean.RunImport();
    EXPECT_EQ(ReadBytes(ErrorFile()), "old contents\r\n");
    // Neither line has a valid date or time; the second ends in a bare LF yet is written back
    // ending in CRLF.
    TImportRun Failing = HistoryRun(QStringLiteral("x,y,z\r\nu,v,w\n"), 3, false);
    (void)Failing.RunImport();
    EXPECT_EQ(ReadBytes(ErrorFile()), Cp932Encode(QStringLiteral("1,着信日付か着信時刻の書式不正,x,y,z\r\n"
                                                                 "2,着信日付か着信時刻の書式不正,u,v,w\r\n")));

    // A link in its place is not written through: the run stops instead.
    const QString Elsewhere = Data.Folder + QStringLiteral("elsewhere.txt");
    WriteBytes(Elsewhere, "the user's\r\n");
    ASSERT_TRUE(QFile::remove(ErrorFile()));
    // ErrorFile is now a symlink whose target is Elsewhere.
    ASSERT_TRUE(QFile::link(Elsewhere, ErrorFile()));
    TImportRun Linked = HistoryRun(QStringLiteral("x,y,z\r\n"), 3, false);
    EXPECT_THROW((void)Linked.RunImport(), Exception);
    EXPECT_EQ(ReadBytes(Elsewhere), "the user's\r\n");
}

// Bytes written by hand: a line with half-width katakana and one with a quoted comma, each as read.
TEST_F(ImportRunTest, ErrorFileGoldenBytes)
{
    const QByteArray File = "20130401,0900,\xB6\xDE\xB2\r\n"
                            "2013,090000,\"0,3\"\r\n";
    WriteBytes(Input, File);
    TImportRun Run = HistoryRun({}, 3, false);
    // HistoryRun wrote its own empty text to Input, so the hand-made bytes are written again after
    // it.
    WriteBytes(Input, File);
    (void)Run.RunImport();
    const QByteArray Reason = "\x92\x85\x90\x4D\x93\xFA\x95\x74\x82\xA9\x92\x85\x90\x4D\x8E\x9E\x8D\x8F\x82\xCC"
                              "\x8F\x91\x8E\xAE\x95\x73\x90\xB3"; // 着信日付か着信時刻の書式不正
    // Each rejected line follows its number and reason exactly as its bytes stood in the file.
    EXPECT_EQ(ReadBytes(ErrorFile()),
              "1," + Reason + ",20130401,0900,\xB6\xDE\xB2\r\n" + "2," + Reason + ",2013,090000,\"0,3\"\r\n");
}

TEST_F(ImportRunTest, BytesThatAreNoCp932RefuseTheLineAsRead)
{
    // The first line's third field does not decode as CP932; the second line is valid.
    const QByteArray File = "20130401,090000,\x81\x20\r\n20130401,090000,03\r\n";
    WriteBytes(Input, File);
    TImportRun Run = HistoryRun({}, 3, false);
    WriteBytes(Input, File);
    const TImportCounts Counts = Run.RunImport();
    EXPECT_EQ(Counts.StoredCount, 1);
    EXPECT_EQ(ReadBytes(ErrorFile()),
              "1," + Cp932Encode(QStringLiteral("その他のエラー")) + ",20130401,090000,\x81\x20\r\n");
    // Only the valid line's number reaches the history table.
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT Tel FROM RecvHis"), QStringList({"03"}));
}

TEST_F(ImportRunTest, DirectoryRunNumbersFromZeroAndUnquotesDoubledQuotes)
{
    // The first name field, once unquoted, reads a "b", c.
    WriteBytes(Input, Cp932Encode(QStringLiteral("0311111111,\"a \"\"b\"\", c\"\r\n0322222222,x\r\n")));
    // The run writes into the tables it is handed, not those the program-wide pointers lead to.
    TOwnTables Own;
    // TOwnTables supplies a module and folder of its own, separate from DMVxRelvo16 and
    // Data.Folder.
    TImportRun Run(Own.Module);
    Run.FileName = Input;
    Run.DataPath = Own.Folder;
    Run.ProgramPath = Data.Folder; // no address library here: completion is off
    Run.SourceCount = 2;
    Run.Options.Dest = TImportDest::Meibo;
    Run.Options.NotAutoSupplement = true;
    Run.Mapping = TImportMapping(MeiboItem::Last + 1);
    Run.Mapping[MeiboItem::Tel1] = {FieldPiece(0, {})};
    // The name is field 1 followed by a constant suffix, joined in piece order.
    Run.Mapping[MeiboItem::NameKanji] = {FieldPiece(1, {}), ConstantPiece(QStringLiteral("様"))};
    const TImportCounts Counts = Run.RunImport();
    EXPECT_EQ(Counts.StoredCount, 2);
    EXPECT_EQ(SqlRows(Own.Folder + MeiboFileName, "SELECT RecNo, NameKanji FROM Meibo ORDER BY RecNo"),
              QStringList({"0|a \"b\", c様", "1|x様"}));
    // Data's directory stays empty, so the rows went only to Own's tables.
    EXPECT_EQ(Data.Rows(MeiboFileName, "SELECT RecNo FROM Meibo"), QStringList());
}

TEST_F(ImportRunTest, AMissingAddressLibraryStopsOnlyARunThatCompletesAddresses)
{
    WriteBytes(Input, "0311111111\r\n");
    TImportRun Run(*DMVxRelvo16);
    Run.FileName = Input;
    Run.DataPath = Data.Folder;
    // Address completion is on by default here, and ProgramPath has no address library.
    Run.ProgramPath = Data.Folder;
    Run.SourceCount = 1;
    Run.Options.Dest = TImportDest::Meibo;
    Run.Mapping = TImportMapping(MeiboItem::Last + 1);
    Run.Mapping[MeiboItem::Tel1] = {FieldPiece(0, {})};
    // The same run object throws with completion on and then stores the line once completion is
    // off.
    EXPECT_THROW((void)Run.RunImport(), std::exception);
    Run.Options.NotAutoSupplement = true;
    EXPECT_EQ(Run.RunImport().StoredCount, 1);
}

TEST_F(ImportRunTest, TheLimitStopsTheRunAndKeepsWhatWasStored)
{
    Data.AddCall(99998, "03");
    TBoxRecorder Boxes;
    TImportRun Run =
        HistoryRun(QStringLiteral("20130401,090000,03\r\n20130401,090000,04\r\n20130401,090000,05\r\n"), 3, false);
    const TImportCounts Counts = Run.RunImport();
    EXPECT_EQ(Counts.ReadCount, 2);
    EXPECT_EQ(Counts.StoredCount, 1);
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.Boxes[0].Text, ImportCounterFull);
    EXPECT_EQ(Data.Rows(RecvHisFileName, "SELECT RecNo FROM RecvHis ORDER BY RecNo"), QStringList({"99998", "99999"}));
    // Reaching the limit is not a line error, so no error file is made.
    EXPECT_FALSE(QFile::exists(ErrorFile()));
}

TEST_F(ImportRunTest, ErrorFileIsRecognisedUnderAnyCaseAndThroughALink)
{
    WriteBytes(ErrorFile(), "x");
    // Another case of the existing error file's name in the same folder still matches.
    EXPECT_TRUE(IsImportErrorFile(Data.Folder + QStringLiteral("inerror.TXT"), Data.Folder));
    ASSERT_TRUE(QFile::link(ErrorFile(), Data.Folder + QStringLiteral("link.csv")));
    // A symlink with a different name and extension matches through its target.
    EXPECT_TRUE(IsImportErrorFile(Data.Folder + QStringLiteral("link.csv"), Data.Folder));
    WriteBytes(Input, "x");
    // An ordinary file in the same folder does not.
    EXPECT_FALSE(IsImportErrorFile(Input, Data.Folder));
}

TEST(ImportTextTest, FieldsCountOnlyOutsideQuotesAndDoubleByteCharactersPassWhole)
{
    EXPECT_EQ(CountFields("a,\"b,c\",d"), 2);
    // Each doubled quote stays inside the quoted span, so every comma is quoted and the count is
    // 0.
    EXPECT_EQ(CountFields("\"a\"\",\"\",b\""), 0);
    // 0x8C 0x2C is no CP932 character, but a lead byte always takes the byte after it.
    EXPECT_EQ(CountFields("\x8C,a,b"), 1);
    // FirstLineFields keeps a field's quotes; LineValues below strips them, undoubles inner quotes
    // and gives an empty text for an empty quoted field.
    EXPECT_EQ(FirstLineFields("a,\"b,c\",d"), QStringList({"a", "\"b,c\"", "d"}));
    EXPECT_EQ(*LineValues("a,\"b\"\"c\",\"\"", 3), QStringList({"a", "b\"c", ""}));
    // An undecodable byte becomes one U+FFFD character.
    EXPECT_EQ(FirstLineFields("\xFF"), QStringList({QString(QChar(0xFFFD))}));
}

TEST(ImportTextTest, LinesComeWholeWhereverTheReadsOfTheFileEnd)
{
    // Lines of every length up to one longer than a read, each end of line, an empty line, a last
    // line without its end; what a read cuts lies anywhere in them. Under a bound a longer line
    // comes as its head, marked, and the next line is whole; one of just the bound is not cut.
    QList<QByteArray> Lines;
    // Lengths sit below, at and above 262144 and 1000, together with much longer and very short
    // lines.
    for (int Length : {0, 1, 7, 1000, 70000, 262143, 262144, 262145, 600000, 3})
        Lines.append(QByteArray(Length, 'a' + char(Lines.size())));
    QByteArray Bytes;
    for (qsizetype I = 0; I < Lines.size(); ++I)
        Bytes += Lines[I] + (I % 2 ? "\r\n" : "\n");
    for (const qint64 Max : {std::numeric_limits<qint64>::max(), qint64(1000), qint64(262144)}) {
        for (const QByteArray& Last :
             {QByteArray(), QByteArray("z"), QByteArray("z\r"), QByteArray("\r"), QByteArray(2000, 'q') + '\r'}) {
            QByteArray File = Bytes + Last;
            QBuffer Device(&File);
            ASSERT_TRUE(Device.open(QIODevice::ReadOnly));
            TImportLineReader Reader(Device, Max);
            QList<QByteArray> Read;
            QList<bool> Cut;
            QByteArray Line;
            while (Reader.ReadLine(Line)) {
                Read.append(Line);
                Cut.append(Reader.Cut());
            }
            QList<QByteArray> Expected = Lines;
            if (!Last.isEmpty())
                Expected.append(QByteArray(Last).replace("\r", ""));
            ASSERT_EQ(Read.size(), Expected.size()) << Last.left(3).constData() << Max;
            for (qsizetype I = 0; I < Read.size(); ++I) {
                EXPECT_EQ(Read[I], Expected[I].left(qsizetype(std::min<qint64>(Max, Expected[I].size()))))
                    << "line " << I << " " << Max;
                // Cut is set exactly when the line is longer than Max, so a line of exactly Max
                // bytes is not cut.
                EXPECT_EQ(Cut[I], Expected[I].size() > Max) << "line " << I << " " << Max;
            }
            // Once the end is reached, ReadLine keeps returning false.
            EXPECT_FALSE(Reader.ReadLine(Line));
        }
    }
}

} // namespace
