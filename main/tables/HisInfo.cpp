/*
 * Implements the pick-list file as THistoryData: Load reads the .mtd file into an optional item
 * list, the edit methods change that list in memory behind index checks, and Save writes the whole
 * list back through a replace-when-complete write. Every method that touches the items goes
 * through List(), which throws logic_error until Load (or SetItems) has created the list. Texts
 * are turned into CP932 by a converter made on first use and kept, and IndexOf compares items
 * through StoredBytes, each call of which is counted.
 */
#include "main/tables/HisInfo.h"

#include "platform/sys/Folders.h"
#include "platform/sys/SafeWrite.h"
#include "platform/sys/UserFile.h"
#include "platform/text/Cp932.h"
#include "platform/text/Cp932Characters.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <bit>
#include <stdexcept>

namespace {

const QString IndexError = QStringLiteral("Indexが範囲外です");

constexpr int ItemHeadBytes = 9; // length byte and stamp

// The framework's date-time of this moment, local time.
double NowAsDateTime()
{
    const QDateTime Now = QDateTime::currentDateTime();
    // Days since 30 December 1899 plus the time of day as a fraction: noon on 31 December 1899
    // gives 1 + 43200000 / 86400000 = 1.5.
    const qint64 Days = QDate(1899, 12, 30).daysTo(Now.date());
    return double(Days) + double(Now.time().msecsSinceStartOfDay()) / 86400000.0;
}

// Complementing each byte twice gives the bytes back, so the same function scrambles the text on
// Save and restores it on Load.
QByteArray Inverted(QByteArray Bytes)
{
    for (char& Byte : Bytes)
        Byte = static_cast<char>(~static_cast<unsigned char>(Byte));
    return Bytes;
}

// Values lose the control characters and blanks around them when read back.
QByteArray TrimmedBytes(const QByteArray& Bytes)
{
    qsizetype First = 0;
    qsizetype End = Bytes.size();
    while (First < End && static_cast<unsigned char>(Bytes[First]) <= 32)
        ++First;
    while (End > First && static_cast<unsigned char>(Bytes[End - 1]) <= 32)
        --End;
    return Bytes.mid(First, End - First);
}

} // namespace

THistoryData::THistoryData(const QString& FileName, bool AllowMissing, int ItemBytes)
    : FFileName(FileName), FItemBytes(ItemBytes)
{
    // The file is checked before the size, so a missing file throws EInOutError even when
    // ItemBytes is also out of range.
    if (!QFileInfo::exists(FileName) && !AllowMissing)
        throw EInOutError(FileName + QStringLiteral("\r\n") + QStringLiteral("ファイルが見つかりません"));
    if (ItemBytes < 1 || ItemBytes > 255)
        throw ERangeError(FileName + QStringLiteral("\r\n") +
                          QStringLiteral("項目サイズには1～255の値を指定してください"));
}

THistoryData::~THistoryData()
{
    FreeItems();
}

QByteArray THistoryData::Encoded(const QString& Text, int* Substituted) const
{
    // A list of an import's values is encoded a value at a time, hundreds of thousands of them: the
    // converter is asked once a character, not once a value.
    if (!FCharacters)
        FCharacters = std::make_unique<TCp932Characters>();
    QByteArray Bytes;
    const bool Lacking = FCharacters->AppendAny(Text, Bytes);
    // The count of the substitutes is the converter's, asked only of a text that has any.
    if (Substituted)
        *Substituted = Lacking ? Cp932EncodeChecked(Text).Substituted : 0;
    return Bytes;
}

QList<THistoryStruct>& THistoryData::List()
{
    if (!FItems)
        throw std::logic_error("THistoryData used before Load");
    return *FItems;
}

const QList<THistoryStruct>& THistoryData::List() const
{
    if (!FItems)
        throw std::logic_error("THistoryData used before Load");
    return *FItems;
}

void THistoryData::CheckIndex(int Index, int Last) const
{
    if (Index < 0 || Index > Last)
        throw EHistoryDataError(IndexError);
}

bool THistoryData::Load()
{
    // The list exists, empty, before anything is read: a missing file, an unopenable one or a
    // throw part-way through all leave a usable list.
    FItems.emplace();
    const TUserFile Opened = OpenUserFile(FFileName);
    if (Opened.Fault == TUserFileFault::Missing)
        return true;
    if (!Opened.Ok())
        return false;
    QFile& File = *Opened.File;
    const qint64 Size = File.size();
    if (Size == 0)
        return true;

    const QString ReadError = FFileName + QStringLiteral("\r\n") + QStringLiteral("データが読み込めませんでした");
    const QByteArray CountBytes = File.read(4);
    if (CountBytes.size() != 4)
        throw EHistoryDataError(ReadError);
    const qint32 Count = qFromLittleEndian<qint32>(CountBytes.constData());
    if (Count < 0)
        throw EHistoryDataError(ReadError);
    // The count is only a claim: never reserve more items than the file has bytes for.
    FItems->reserve(qMin<qint64>(Count, (Size - 4) / ItemHeadBytes));

    for (qint32 I = 0; I < Count; ++I) {
        const QByteArray Head = File.read(ItemHeadBytes);
        if (Head.size() != ItemHeadBytes)
            throw EHistoryDataError(ReadError);
        // The length byte holds (bytes + 8) mod 256, undone the same way: 0x0D gives 5 text bytes,
        // 7 gives (7 - 8) & 0xFF = 255.
        const int TextBytes = (static_cast<unsigned char>(Head[0]) - 8) & 0xFF;
        const QByteArray Text = File.read(TextBytes);
        if (Text.size() != TextBytes)
            throw EHistoryDataError(ReadError);
        THistoryStruct Item;
        // The eight stamp bytes are the double's own bits, stored little-endian.
        Item.Stamp = std::bit_cast<double>(qFromLittleEndian<quint64>(Head.constData() + 1));
        Item.Text = Cp932DecodeLenient(TrimmedBytes(Inverted(Text)));
        FItems->append(Item);
    }
    return true;
}

bool THistoryData::Save()
{
    const QList<THistoryStruct>& Items = List();
    (void)CreateOwnerOnlyFolder(QFileInfo(FFileName).absolutePath());

    QByteArray Bytes;
    char Number[8];
    // Number serves the 4-byte count here and each 8-byte stamp below.
    qToLittleEndian<qint32>(static_cast<qint32>(Items.size()), Number);
    Bytes.append(Number, 4);
    for (const THistoryStruct& Item : Items) {
        int Substituted = 0;
        const QByteArray Encoded = this->Encoded(Item.Text, &Substituted);
        if (Substituted > 0)
            qWarning("%s: %d characters the code page lacks are saved as substitutes", qPrintable(FFileName),
                     Substituted);
        // Insert keeps texts within 255 bytes; the cut only guards the length byte against a
        // text that grew by substitution.
        const QByteArray Text = Cp932LeftBytes(Encoded, 255);
        // A 255-byte text is written as (255 + 8) & 0xFF = 7, which Load reads back as 255.
        Bytes.append(static_cast<char>((Text.size() + 8) & 0xFF));
        qToLittleEndian<quint64>(std::bit_cast<quint64>(Item.Stamp), Number);
        Bytes.append(Number, 8);
        Bytes.append(Inverted(Text));
    }

    // Only a failed write reaches the throw below; a file that cannot be created answers false.
    switch (WriteFileSafely(FFileName, Bytes, TFileAccess::OwnerOnly)) {
    case TSafeWriteResult::Written:
        return true;
    case TSafeWriteResult::CannotCreate:
        return false;
    case TSafeWriteResult::WriteFailed:
        break;
    }
    throw EHistoryDataError(FFileName + QStringLiteral("\r\n") + QStringLiteral("データが書き込めませんでした"));
}

void THistoryData::FreeItems()
{
    FItems.reset();
}

void THistoryData::Insert(int Index, const QString& Text, double Stamp)
{
    QList<THistoryStruct>& Items = List();
    // Last is Count here, so Index may equal Count and the item is appended.
    CheckIndex(Index, static_cast<int>(Items.size()));
    THistoryStruct Item;
    Item.Text = Cp932Left(Text, FItemBytes);
    // The stamp is taken at insert time, so items inserted at once in one call sequence still
    // differ by their moments.
    Item.Stamp = Stamp == 0 ? NowAsDateTime() : Stamp;
    Items.insert(Index, Item);
}

int THistoryData::Add(const QString& Text, double Stamp)
{
    // The new item's index is Count before the insert.
    const int Index = Count();
    Insert(Index, Text, Stamp);
    return Index;
}

void THistoryData::Delete(int Index)
{
    QList<THistoryStruct>& Items = List();
    // On an empty list Last is -1, so every index throws.
    CheckIndex(Index, static_cast<int>(Items.size()) - 1);
    Items.removeAt(Index);
}

void THistoryData::Clear()
{
    QList<THistoryStruct>& Items = List();
    // Unlike FreeItems, the list stays loaded, only empty.
    while (!Items.isEmpty())
        Items.removeLast();
}

void THistoryData::SetItems(QList<THistoryStruct> Items)
{
    FItems = std::move(Items);
}

int THistoryData::IndexOf(const QString& Text) const
{
    const QList<THistoryStruct>& Items = List();
    // The wanted text is encoded once, each item once per comparison: a miss over n items costs n
    // + 1 encodings.
    const QByteArray Wanted = StoredBytes(Text);
    for (qsizetype I = 0; I < Items.size(); ++I) {
        if (StoredBytes(Items[I].Text) == Wanted)
            return static_cast<int>(I);
    }
    return -1;
}

QByteArray THistoryData::StoredBytes(const QString& Text) const
{
    // The counter behind EncodedTexts; mutable so that const searches can count.
    ++FEncodedTexts;
    return Encoded(Cp932Left(Text, FItemBytes));
}

void THistoryData::GetText(int Index, QString& Text) const
{
    Text = GetText(Index);
}

QString THistoryData::GetText(int Index) const
{
    const QList<THistoryStruct>& Items = List();
    CheckIndex(Index, static_cast<int>(Items.size()) - 1);
    return Items[Index].Text;
}

int THistoryData::Count() const
{
    // Throws logic_error before Load, like every other use of the items.
    return static_cast<int>(List().size());
}
