// The text import's reading of a comma-separated file, on any bytes: the lines, the field count,
// the first line's fields and the values of every later line, with the export's quoting as the
// round trip of each line's values.

#include "FuzzSupport.h"
#include "platform/text/Cp932.h"
#include "transfer/import/ImportText.h"

#include <QBuffer>
#include <QStringDecoder>

namespace {

// A value as a writer of such files quotes it: inside double quotes, each quote doubled.
QString Quoted(QString Value)
{
    return QLatin1Char('"') + Value.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void CheckLine(const QByteArray& Line, bool First)
{
    VX_FUZZ_CHECK(!Line.contains('\n'));
    const int Commas = CountFields(Line);
    VX_FUZZ_CHECK(Commas >= 0 && Commas <= Line.count(','));
    if (First)
        VX_FUZZ_CHECK_EQ(FirstLineFields(Line).size(), qsizetype(Commas) + 1);

    const std::optional<QStringList> Values = LineValues(Line, Commas + 1);
    VX_FUZZ_CHECK_EQ(Values.has_value(), Cp932Decode(Line, TDecodeMode::Strict).has_value());
    if (!Values)
        return;
    VX_FUZZ_CHECK_EQ(Values->size(), qsizetype(Commas) + 1);

    // Written back with every value quoted, the line reads as the same values.
    QStringList Written;
    for (const QString& Value : *Values)
        Written.append(Quoted(Value));
    const TCp932Encoded Again = Cp932EncodeChecked(Written.join(QLatin1Char(',')));
    if (Again.Substituted != 0)
        return;
    VX_FUZZ_CHECK_EQ(CountFields(Again.Bytes), Commas);
    VX_FUZZ_CHECK_EQ(*LineValues(Again.Bytes, Commas + 1), *Values);
}

// The same line read as UTF-8: every comma counts outside quotes alone, the values come only from
// valid UTF-8, and written back quoted in UTF-8 they read the same.
void CheckUtf8Line(const QByteArray& Line, bool First)
{
    const int Commas = CountFields(Line, TImportEncoding::Utf8);
    VX_FUZZ_CHECK(Commas >= 0 && Commas <= Line.count(','));
    if (First)
        VX_FUZZ_CHECK_EQ(FirstLineFields(Line, TImportEncoding::Utf8).size(), qsizetype(Commas) + 1);
    const std::optional<QStringList> Values = LineValues(Line, Commas + 1, TImportEncoding::Utf8);
    if (!Values)
        return;
    VX_FUZZ_CHECK_EQ(Values->size(), qsizetype(Commas) + 1);
    QStringList Written;
    for (const QString& Value : *Values)
        Written.append(Quoted(Value));
    const QByteArray Again = Written.join(QLatin1Char(',')).toUtf8();
    VX_FUZZ_CHECK_EQ(CountFields(Again, TImportEncoding::Utf8), Commas);
    VX_FUZZ_CHECK_EQ(*LineValues(Again, Commas + 1, TImportEncoding::Utf8), *Values);
}

// Whether LooksLikeUtf8 takes Bytes for UTF-8, read in pieces of Piece bytes; it leaves the file
// where it stood.
bool LooksUtf8(const QByteArray& Bytes, qint64 Piece)
{
    QBuffer File;
    File.setData(Bytes);
    File.open(QIODevice::ReadOnly);
    const bool Utf8 = LooksLikeUtf8(File, Piece);
    VX_FUZZ_CHECK(File.pos() == 0);
    return Utf8;
}

// A UTF-8 text with five characters beyond ASCII or more stays UTF-8 with any one byte broken, at
// whatever place and in whatever bits the input picks.
void CheckBrokenUtf8(const QByteArray& Bytes)
{
    const QByteArray Text = (QStringLiteral("株式会社山田,") + QString::fromUtf8(Bytes)).toUtf8();
    const std::size_t Seed = qHash(Bytes);
    for (int Flip = 0; Flip < 8; ++Flip) {
        QByteArray Broken = Text;
        const qsizetype At = qsizetype((Seed + std::size_t(Flip) * 7919) % std::size_t(Text.size()));
        Broken[At] = char(Broken[At] ^ char((Seed >> Flip) & 0xFF ? (Seed >> Flip) & 0xFF : 0x80));
        VX_FUZZ_CHECK(LooksUtf8(Broken, 256 * 1024));
        VX_FUZZ_CHECK(LooksUtf8(Broken, 3));
    }
}

// Everyday directory words written in CP932, in any order and number the input picks, are never
// taken for UTF-8; some of them hold bytes that are UTF-8 by chance.
void CheckCp932Words(const QByteArray& Bytes)
{
    static const QStringList Words =
        QStringLiteral(
            "株式会社 有限会社 山田 佐藤 鈴木 高橋 田中 渡辺 伊藤 中村 東京都 大阪府 千代田区 梅田 営業部 総務課 "
            "ｶﾌﾞｼｷｶﾞｲｼｬ ﾔﾏﾀﾞ ｻﾄｳ ﾀﾛｳ ﾄｳｷｮｳ 〒 ０３ 電話 携帯 様 一郎 花子")
            .split(u' ');
    QString Text;
    for (const char Byte : Bytes) {
        const auto Pick = static_cast<unsigned char>(Byte);
        Text += Words.at(Pick % Words.size()) + (Pick & 0x80 ? QStringLiteral("\r\n") : QStringLiteral(","));
    }
    VX_FUZZ_CHECK(!LooksUtf8(Cp932Encode(Text), 256 * 1024));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QBuffer Device(&Bytes);
    Device.open(QIODevice::ReadOnly);
    TImportLineReader Reader(Device);
    // A bounded reader gives the same lines, each cut to its head where longer than the bound.
    QByteArray Again = Bytes;
    QBuffer Bounded(&Again);
    Bounded.open(QIODevice::ReadOnly);
    constexpr qint64 Bound = 7;
    TImportLineReader Short(Bounded, Bound);
    QByteArray Line;
    QByteArray Head;
    qint64 Lines = 0;
    qint64 Read = 0;
    while (Reader.ReadLine(Line)) {
        CheckLine(Line, Lines == 0);
        CheckUtf8Line(Line, Lines == 0);
        VX_FUZZ_CHECK(Short.ReadLine(Head));
        VX_FUZZ_CHECK(Head == Line.left(Bound));
        VX_FUZZ_CHECK(Short.Cut() == (Line.size() > Bound));
        Read += Line.size();
        ++Lines;
    }
    VX_FUZZ_CHECK(!Short.ReadLine(Head));
    // A byte-order mark always says UTF-8, bytes all ASCII never do, and valid UTF-8 with
    // characters beyond ASCII always does; the whole file decides, however it is read in pieces (a
    // piece's end may cut a character), and the file is left where it stood.
    const bool Utf8 = LooksUtf8(Bytes, 256 * 1024);
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString Decoded = Decoder.decode(Bytes); // the decoding happens here, on conversion
    const bool BeyondAscii = std::any_of(Bytes.begin(), Bytes.end(), [](char Byte) { return Byte & 0x80; });
    if (Bytes.startsWith(Utf8ByteOrderMark) || (!Decoder.hasError() && BeyondAscii))
        VX_FUZZ_CHECK(Utf8);
    else if (!BeyondAscii)
        VX_FUZZ_CHECK(!Utf8);
    for (const qint64 Piece : {qint64(1), qint64(2), qint64(3), qint64(5)})
        VX_FUZZ_CHECK(LooksUtf8(Bytes, Piece) == Utf8);
    CheckBrokenUtf8(Bytes);
    CheckCp932Words(Bytes);
    // Every byte is in a line or in its line end; a last line without an end is a line too.
    VX_FUZZ_CHECK(Lines == Bytes.count('\n') + (Bytes.isEmpty() || Bytes.endsWith('\n') ? 0 : 1));
    VX_FUZZ_CHECK(Read <= qint64(Size) && Read >= qint64(Size) - 2 * Lines);
    return 0;
}
