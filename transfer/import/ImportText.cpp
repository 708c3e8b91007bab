#include "transfer/import/ImportText.h"

#include "main/common/CommonText.h"
#include "platform/sys/UserFile.h"
#include "platform/text/Cp932.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

bool IsLeadByte(unsigned char Byte)
{
    return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
}

QString Unquoted(const QString& Field)
{
    if (Field.size() < 2 || !Field.startsWith(u'"') || !Field.endsWith(u'"'))
        return Field;
    QString Inner = Field.mid(1, Field.size() - 2);
    Inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return Inner;
}

std::optional<QString> Utf8Decode(const QByteArray& Bytes)
{
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Text = Decoder.decode(Bytes);
    if (Decoder.hasError())
        return std::nullopt;
    return Text;
}

QByteArray WithoutBom(const QByteArray& Line)
{
    return Line.startsWith(Utf8ByteOrderMark) ? Line.mid(3) : Line;
}

} // namespace

namespace {

// The length of the well-formed UTF-8 sequence that starts at Bytes[At] (a byte beyond ASCII): 0
// when none starts there, -1 when the bytes end before it can be told and more may follow.
int SequenceAt(QByteArrayView Bytes, qsizetype At, bool Last)
{
    const auto Lead = static_cast<unsigned char>(Bytes[At]);
    int Length = 0;
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        // Neither a character written longer than it needs nor half of a surrogate pair.
        Low = Lead == 0xE0 ? 0xA0 : 0x80;
        High = Lead == 0xED ? 0x9F : 0xBF;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Low = Lead == 0xF0 ? 0x90 : 0x80;
        High = Lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (int I = 1; I < Length; ++I) {
        if (At + I >= Bytes.size())
            return Last ? 0 : -1;
        const auto Byte = static_cast<unsigned char>(Bytes[At + I]);
        if (Byte < (I == 1 ? Low : 0x80) || Byte > (I == 1 ? High : 0xBF))
            return 0;
    }
    return Length;
}

// The characters beyond ASCII a text holds as UTF-8, and the places where it stops being UTF-8: a
// run of bytes that neither start nor continue a character counts once, however long. A byte
// broken in transit breaks a character into at most two such places and takes at most that one
// character away, while CP932 text breaks off at almost every character it holds.
struct TUtf8Tally
{
    qint64 Characters = 0;
    qint64 Breaks = 0;
    bool InBreak = false;

    // Counts Bytes and returns how many it took: a character cut by the end stays for the next
    // piece unless Last.
    qsizetype Count(QByteArrayView Bytes, bool Last)
    {
        qsizetype At = 0;
        while (At < Bytes.size()) {
            if (!(Bytes[At] & 0x80)) {
                InBreak = false;
                ++At;
                continue;
            }
            const int Length = SequenceAt(Bytes, At, Last);
            if (Length < 0)
                break;
            if (Length > 0) {
                ++Characters;
                InBreak = false;
                At += Length;
            } else {
                Breaks += InBreak ? 0 : 1;
                InBreak = true;
                ++At;
            }
        }
        return At;
    }
};

} // namespace

bool LooksLikeUtf8(QIODevice& File, qint64 Piece)
{
    if (File.peek(3) == QByteArrayView(Utf8ByteOrderMark))
        return true;
    const qint64 Start = File.pos();
    TUtf8Tally Tally;
    QByteArray Carried;
    for (;;) {
        const QByteArray Read = File.read(Piece);
        const bool Last = Read.isEmpty();
        const QByteArray Bytes = Carried + Read;
        Carried = Bytes.mid(Tally.Count(Bytes, Last));
        if (Last)
            break;
    }
    (void)File.seek(Start);
    // Twice as many characters as breaks: one broken byte does not turn a file with five characters
    // beyond ASCII, and everyday CP932 text never comes near (it has about as many breaks as it
    // has such characters, or more).
    return Tally.Characters > 0 && Tally.Characters >= 2 * Tally.Breaks;
}

bool TImportLineReader::Refill()
{
    constexpr qint64 Piece = 256 * 1024;
    if (FPos > 0) {
        FBuffer.remove(0, FPos);
        FScanned -= FPos;
        FPos = 0;
    }
    const qsizetype Kept = FBuffer.size();
    FBuffer.resize(Kept + Piece);
    const qint64 Read = FDevice.read(FBuffer.data() + Kept, Piece);
    FBuffer.resize(Kept + std::max<qint64>(Read, 0));
    return Read > 0;
}

bool TImportLineReader::ReadLine(QByteArray& Line)
{
    FCut = false;
    for (;;) {
        const char* Begin = FBuffer.constData();
        if (const auto* End =
                static_cast<const char*>(std::memchr(Begin + FScanned, '\n', size_t(FBuffer.size() - FScanned)))) {
            const qsizetype Length = End - (Begin + FPos);
            if (!FCut) {
                // The line's own storage is used again when nobody kept the line before.
                Line.resize(Length);
                std::memcpy(Line.data(), Begin + FPos, size_t(Length));
            }
            FPos += Length + 1;
            FScanned = FPos;
            break;
        }
        FScanned = FBuffer.size();
        // The last byte may be the carriage return of a line end still to come.
        if (!FCut && FScanned - FPos - 1 > FMaxLine) {
            Line = FBuffer.mid(FPos, qsizetype(FMaxLine));
            FCut = true;
        }
        // What is left of a cut line is dropped as it comes.
        if (FCut)
            FPos = FScanned;
        if (FEnded || !Refill()) {
            FEnded = true;
            if (FCut)
                return true;
            if (FPos == FBuffer.size())
                return false;
            Line = FBuffer.mid(FPos);
            FPos = FScanned = FBuffer.size();
            break;
        }
    }
    if (FCut)
        return true;
    if (Line.endsWith('\r'))
        Line.chop(1);
    if (Line.size() > FMaxLine) {
        Line.truncate(qsizetype(FMaxLine));
        FCut = true;
    }
    return true;
}

qint64 CountFileLines(const QString& FileName)
{
    const TUserFile Opened = OpenUserFile(FileName);
    if (!Opened.Ok())
        return -1;
    TImportLineReader Reader(*Opened.File, MaxImportLineBytes);
    QByteArray Line;
    qint64 Count = 0;
    while (Reader.ReadLine(Line))
        ++Count;
    return Count;
}

int CountFields(const QByteArray& Line, TImportEncoding Encoding)
{
    // UTF-8 never puts an ASCII byte inside a character: every byte stands for itself.
    const bool Cp932 = Encoding == TImportEncoding::Cp932;
    int Commas = 0;
    bool Quoted = false;
    for (qsizetype I = 0; I < Line.size(); ++I) {
        const auto Byte = static_cast<unsigned char>(Line.at(I));
        if (Cp932 && IsLeadByte(Byte)) {
            ++I;
            continue;
        }
        if (Byte == '"')
            Quoted = !Quoted;
        else if (Byte == ',' && !Quoted)
            ++Commas;
    }
    return Commas;
}

QStringList FirstLineFields(const QByteArray& Line, TImportEncoding Encoding)
{
    const QString Text = Encoding == TImportEncoding::Utf8 ? QString::fromUtf8(WithoutBom(Line))
                                                           : *Cp932Decode(Line, TDecodeMode::Substitute);
    return SplitText(Text, CountFields(Line, Encoding), SplitQuotedKeepQuotes, QStringLiteral(","));
}

std::optional<QStringList> LineValues(const QByteArray& Line, int Count, TImportEncoding Encoding)
{
    const std::optional<QString> Text =
        Encoding == TImportEncoding::Utf8 ? Utf8Decode(WithoutBom(Line)) : Cp932Decode(Line, TDecodeMode::Strict);
    if (!Text)
        return std::nullopt;
    QStringList Fields = SplitText(*Text, std::max(Count, 1) - 1, SplitQuotedKeepQuotes, QStringLiteral(","));
    for (QString& Field : Fields)
        Field = Unquoted(Field);
    return Fields;
}

TImportPiece FieldPiece(int Index, const QString& Text)
{
    return {QString::number(Index), Text};
}

TImportPiece BlankFieldPiece(int Index)
{
    return {BlankFieldMark + QString::number(Index), QStringLiteral("項目") + QString::number(Index + 1)};
}

TImportPiece ConstantPiece(const QString& Value)
{
    return {QString(ConstantMark), Value};
}

int PieceFieldIndex(const QString& Code)
{
    if (Code.isEmpty() || Code.at(0) == ConstantMark)
        return -1;
    bool Ok = false;
    const int Index = (Code.at(0) == BlankFieldMark ? Code.mid(1) : Code).toInt(&Ok);
    return Ok && Index >= 0 ? Index : -1;
}

QStringList BuildItemValues(const TImportMapping& Mapping, const QStringList& Fields)
{
    QStringList Values(Mapping.size());
    for (qsizetype Row = 1; Row < Mapping.size(); ++Row) {
        QString Value;
        for (const TImportPiece& Piece : Mapping.at(Row)) {
            if (Piece.Code.isEmpty())
                break;
            if (Piece.Code.at(0) == ConstantMark) {
                Value += Piece.Text;
                continue;
            }
            const int Index = PieceFieldIndex(Piece.Code);
            if (Index >= 0 && Index < Fields.size())
                Value += Fields.at(Index);
        }
        Values[Row] = Value;
    }
    return Values;
}

bool IsBlankHeader(const QString& Text)
{
    const QString Stripped = StripSpacesToAnsi(TrimBlanks(Text));
    return Stripped.isEmpty() || Stripped == QStringLiteral("\"\"");
}
