#include "platform/db/TablePages.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// The layout is SQLite's published database file format: a 100-byte header on the first page,
// pages of one size, b-tree pages whose first byte gives their kind, cells found through a pointer
// array, each cell of a table leaf a payload size and a row number as varints and then the
// record, which spills into a chain of overflow pages when it is larger than the page allows.

namespace {

constexpr quint8 TableLeaf = 0x0D;
// The page sizes SQLite allows, the engine's own first: with the header gone, each is tried.
constexpr int PageSizes[] = {8192, 4096, 1024, 2048, 16384, 32768, 65536, 512};

quint32 U32(const QByteArray& Data, qsizetype At)
{
    return qFromBigEndian<quint32>(Data.constData() + At);
}

quint16 U16(const QByteArray& Data, qsizetype At)
{
    return qFromBigEndian<quint16>(Data.constData() + At);
}

// A varint at At, which it moves past; false when it runs beyond End.
bool Varint(const QByteArray& Data, qsizetype& At, qsizetype End, quint64& Value)
{
    Value = 0;
    for (int I = 0; I < 9; ++I) {
        if (At >= End)
            return false;
        const auto Byte = quint8(Data[At++]);
        if (I == 8) {
            Value = (Value << 8) | Byte;
            return true;
        }
        Value = (Value << 7) | (Byte & 0x7f);
        if ((Byte & 0x80) == 0)
            return true;
    }
    return false;
}

// The bytes a value of a serial type takes; -1 for the two types the format keeps unused.
qint64 SerialSize(quint64 Type)
{
    static constexpr int Fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (Type < 10)
        return Fixed[Type];
    if (Type < 12)
        return -1;
    return qint64((Type - 12) / 2);
}

bool IsIntegerType(quint64 Type)
{
    return (Type >= 1 && Type <= 6) || Type == 8 || Type == 9;
}

qint64 IntegerAt(const char* At, quint64 Type)
{
    if (Type == 8 || Type == 9)
        return qint64(Type - 8);
    const qint64 Size = SerialSize(Type);
    auto Value = quint64(qint64(qint8(At[0])));
    for (qint64 I = 1; I < Size; ++I)
        Value = (Value << 8) | quint8(At[I]);
    return qint64(Value);
}

bool Fits32(qint64 Value)
{
    return Value >= std::numeric_limits<qint32>::min() && Value <= std::numeric_limits<qint32>::max();
}

// How a field's value lies in a record of the engine's making.
enum class TKind
{
    RowNumber, // the integer primary key: the row's number, the record holds null
    Integer,
    Real,
    Text,
};

std::vector<TKind> KindsOf(const TTableDef& Def)
{
    const int RowNumber = RowNumberField(Def);
    std::vector<TKind> Kinds;
    for (int I = 0; I < Def.Fields.size(); ++I) {
        const TFieldType Type = Def.Fields[I].Type;
        if (I == RowNumber)
            Kinds.push_back(TKind::RowNumber);
        else if (Type == TFieldType::String || Type == TFieldType::Memo)
            Kinds.push_back(TKind::Text);
        else if (Type == TFieldType::DateTime)
            Kinds.push_back(TKind::Real);
        else
            Kinds.push_back(TKind::Integer);
    }
    return Kinds;
}

// A record's serial types and where each value starts; empty when its header does not hold
// together or it has more than Most values.
struct TRecord
{
    std::vector<quint64> Types;
    std::vector<qsizetype> Starts;
};

std::optional<TRecord> RecordOf(const QByteArray& Payload, size_t Most)
{
    qsizetype At = 0;
    quint64 HeaderSize = 0;
    if (!Varint(Payload, At, Payload.size(), HeaderSize) || HeaderSize > quint64(Payload.size()) ||
        HeaderSize < quint64(At))
        return std::nullopt;
    TRecord Record;
    qsizetype Body = qsizetype(HeaderSize);
    while (At < qsizetype(HeaderSize)) {
        quint64 Type = 0;
        if (Record.Types.size() == Most || !Varint(Payload, At, qsizetype(HeaderSize), Type))
            return std::nullopt;
        const qint64 Size = SerialSize(Type);
        if (Size < 0 || Size > Payload.size() - Body)
            return std::nullopt;
        Record.Types.push_back(Type);
        Record.Starts.push_back(Body);
        Body += qsizetype(Size);
    }
    // A record's values end where its payload does: anything else is not a record.
    if (Body != Payload.size())
        return std::nullopt;
    return Record;
}

std::optional<QString> TextAt(const QByteArray& Payload, qsizetype Start, quint64 Type)
{
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString Text = Decoder(QByteArrayView(Payload.constData() + Start, SerialSize(Type)));
    if (Decoder.hasError())
        return std::nullopt;
    return Text;
}

// The record's values as the table's fields keep them, or nothing when it is no row of theirs.
std::optional<QVariantList> Fit(const QByteArray& Payload, const TRecord& Record, qint64 RowId,
                                const std::vector<TKind>& Kinds)
{
    if (Record.Types.size() != Kinds.size())
        return std::nullopt;
    QVariantList Values;
    Values.reserve(qsizetype(Kinds.size()));
    for (size_t I = 0; I < Kinds.size(); ++I) {
        const quint64 Type = Record.Types[I];
        const char* At = Payload.constData() + Record.Starts[I];
        switch (Kinds[I]) {
        case TKind::RowNumber:
            if (Type != 0 || !Fits32(RowId))
                return std::nullopt;
            Values << RowId;
            break;
        case TKind::Integer:
            if (!IsIntegerType(Type) || !Fits32(IntegerAt(At, Type)))
                return std::nullopt;
            Values << IntegerAt(At, Type);
            break;
        case TKind::Real:
            // SQLite keeps a whole number of a real column as an integer.
            if (IsIntegerType(Type)) {
                Values << double(IntegerAt(At, Type));
            } else if (Type == 7) {
                double Value;
                const quint64 Bits = qFromBigEndian<quint64>(At);
                std::memcpy(&Value, &Bits, sizeof Value);
                if (!std::isfinite(Value))
                    return std::nullopt;
                Values << Value;
            } else {
                return std::nullopt;
            }
            break;
        case TKind::Text: {
            if (Type < 13 || Type % 2 == 0)
                return std::nullopt;
            std::optional<QString> Text = TextAt(Payload, Record.Starts[I], Type);
            if (!Text)
                return std::nullopt;
            Values << *Text;
            break;
        }
        }
    }
    return Values;
}

} // namespace

int RowNumberField(const TTableDef& Def)
{
    for (const TIndexDef& Index : Def.Indexes) {
        if (!Index.Primary || Index.FieldList().size() != 1)
            continue;
        for (int I = 0; I < Def.Fields.size(); ++I) {
            const TFieldDef& Field = Def.Fields[I];
            if ((Field.Type == TFieldType::Integer || Field.Type == TFieldType::AutoInc) &&
                Field.Name.compare(Index.FieldList().constFirst(), Qt::CaseInsensitive) == 0)
                return I;
        }
    }
    return -1;
}

TTablePages::TTablePages(qint64 Size, TRead Read) : FSize(std::max<qint64>(Size, 0)), FRead(std::move(Read)) {}

QByteArray TTablePages::Page(const TLayout& Layout, qint64 Number) const
{
    const qint64 Offset = (Number - 1) * Layout.PageSize;
    if (Number < 1 || Number > Layout.Pages || Offset >= FSize)
        return {};
    return FRead(Offset, std::min<qint64>(Layout.PageSize, FSize - Offset));
}

TTablePages::TLayout TTablePages::Guessed(int PageSize) const
{
    TLayout Layout;
    Layout.PageSize = PageSize;
    Layout.Usable = PageSize;
    Layout.Pages = (FSize + PageSize - 1) / PageSize;
    return Layout;
}

std::optional<TTablePages::TLayout> TTablePages::LayoutFromHeader() const
{
    if (FSize < 100)
        return std::nullopt;
    const QByteArray Header = FRead(0, 100);
    if (Header.size() < 100 || std::memcmp(Header.constData(), "SQLite format 3", 16) != 0)
        return std::nullopt;
    const int PageSize = U16(Header, 16) == 1 ? 65536 : U16(Header, 16);
    const int Usable = PageSize - quint8(Header[20]);
    if (PageSize < 512 || (PageSize & (PageSize - 1)) != 0 || Usable < 480)
        return std::nullopt;
    TLayout Layout = Guessed(PageSize);
    Layout.Usable = Usable;
    // The header's page count stands only while its change counter agrees with the one it was
    // written with; pages past it are no part of the database.
    if (const quint32 Count = U32(Header, 28); Count != 0 && U32(Header, 92) == U32(Header, 24))
        Layout.Pages = std::min<qint64>(Layout.Pages, Count);
    // A file of UTF-16 text was made by no program of ours: nothing in it fits.
    if (U32(Header, 56) > 1)
        Layout.Pages = 0;
    Layout.Free.assign(size_t(Layout.Pages + 1), false);
    quint32 Trunk = U32(Header, 32);
    for (qint64 Hops = 0; Trunk != 0 && Trunk <= Layout.Pages && !Layout.Free[Trunk] && Hops < Layout.Pages; ++Hops) {
        Layout.Free[Trunk] = true;
        const QByteArray Data = Page(Layout, Trunk);
        if (Data.size() < 8)
            break;
        const qint64 Leaves = std::min<qint64>(U32(Data, 4), (Data.size() - 8) / 4);
        for (qint64 I = 0; I < Leaves; ++I)
            if (const quint32 Leaf = U32(Data, 8 + 4 * I); Leaf <= Layout.Pages)
                Layout.Free[Leaf] = true;
        Trunk = U32(Data, 0);
    }
    return Layout;
}

std::optional<QByteArray> TTablePages::Payload(const TLayout& Layout, const QByteArray& Page, qsizetype At,
                                               quint64 Size, qint64& Pages) const
{
    const qsizetype Limit = std::min<qsizetype>(Page.size(), Layout.Usable);
    const qint64 Usable = Layout.Usable;
    const qint64 MostLocal = Usable - 35;
    if (Size <= quint64(MostLocal)) {
        if (qint64(Size) > Limit - At)
            return std::nullopt;
        return Page.mid(At, qsizetype(Size));
    }
    // No record is larger than the file that holds it.
    if (Size > quint64(FSize))
        return std::nullopt;
    const qint64 LeastLocal = ((Usable - 12) * 32 / 255) - 23;
    const qint64 Spilled = LeastLocal + (qint64(Size) - LeastLocal) % (Usable - 4);
    const qint64 Local = Spilled <= MostLocal ? Spilled : LeastLocal;
    if (Local + 4 > Limit - At)
        return std::nullopt;
    QByteArray Result = Page.mid(At, qsizetype(Local));
    quint32 Next = U32(Page, At + qsizetype(Local));
    for (qint64 Hops = 0; Result.size() < qsizetype(Size); ++Hops) {
        if (Next == 0 || Hops >= Layout.Pages)
            return std::nullopt;
        const QByteArray Overflow = this->Page(Layout, Next);
        ++Pages;
        const qsizetype Chunk = std::min<qsizetype>(qsizetype(Usable - 4), qsizetype(Size) - Result.size());
        if (Overflow.size() < 4 + Chunk)
            return std::nullopt;
        Result.append(Overflow.constData() + 4, Chunk);
        Next = U32(Overflow, 0);
    }
    return Result;
}

TTablePages::TFound TTablePages::Scan(const TLayout& Layout, const TTableDef& Def, const QByteArray& SequenceName,
                                      const TTake& Take)
{
    const std::vector<TKind> Kinds = KindsOf(Def);
    TFound Found;
    for (qint64 Number = 1; Number <= Layout.Pages; ++Number) {
        if (!Layout.Free.empty() && Layout.Free[size_t(Number)])
            continue;
        const QByteArray Data = Page(Layout, Number);
        ++Found.Pages;
        // A page cut off by the end of the file still gives the cells that lie whole before it.
        const qsizetype Limit = std::min<qsizetype>(Data.size(), Layout.Usable);
        const qsizetype Head = Number == 1 ? 100 : 0;
        if (Limit < Head + 8 || quint8(Data[Head]) != TableLeaf)
            continue;
        const qsizetype Cells = U16(Data, Head + 3);
        const qsizetype Pointers = Head + 8;
        if (Pointers + 2 * Cells > Limit)
            continue;
        for (qsizetype Cell = 0; Cell < Cells; ++Cell) {
            qsizetype At = U16(Data, Pointers + 2 * Cell);
            quint64 Size = 0;
            quint64 RowId = 0;
            if (At < Pointers + 2 * Cells || !Varint(Data, At, Limit, Size) || !Varint(Data, At, Limit, RowId))
                continue;
            const std::optional<QByteArray> Payload = this->Payload(Layout, Data, At, Size, Found.Pages);
            if (!Payload)
                continue;
            const std::optional<TRecord> Record = RecordOf(*Payload, std::max<size_t>(Kinds.size(), 2));
            if (!Record)
                continue;
            // SQLite's own record of the numbers an auto-increment field gave: (name, number).
            if (!SequenceName.isEmpty() && Record->Types.size() == 2 && IsIntegerType(Record->Types[1]) &&
                Record->Types[0] == quint64(13 + 2 * SequenceName.size()) &&
                Payload->mid(Record->Starts[0], SequenceName.size()) == SequenceName) {
                const qint64 Given = IntegerAt(Payload->constData() + Record->Starts[1], Record->Types[1]);
                Found.Sequence = std::max(Found.Sequence.value_or(Given), Given);
            }
            if (std::optional<QVariantList> Values = Fit(*Payload, *Record, qint64(RowId), Kinds)) {
                ++Found.Records;
                if (Take)
                    Take(qint64(RowId), *Values);
            }
        }
    }
    if (Found.Records > 0)
        Found.PageSize = Layout.PageSize;
    return Found;
}

TTablePages::TFound TTablePages::ReadRecords(const TTableDef& Def, const QString& SequenceName, const TTake& Take)
{
    const QByteArray Sequence = SequenceName.toUtf8();
    if (const std::optional<TLayout> Layout = LayoutFromHeader())
        return Scan(*Layout, Def, Sequence, Take);
    // Without the header the page size is the one under which the most records fit: under a
    // wrong one, only the pages that happen to start where a real one does could give any.
    qint64 Read = 0;
    int Best = 0;
    qint64 Most = 0;
    for (const int Size : PageSizes) {
        const TFound Counted = Scan(Guessed(Size), Def, Sequence, {});
        Read += Counted.Pages;
        if (Counted.Records > Most) {
            Most = Counted.Records;
            Best = Size;
        }
    }
    if (Best == 0) {
        TFound None;
        None.Pages = Read;
        return None;
    }
    TFound Found = Scan(Guessed(Best), Def, Sequence, Take);
    Found.Pages += Read;
    return Found;
}
