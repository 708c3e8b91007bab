/*
 * Defines the printable items of each source and the layout built from them. It converts layouts
 * to and from their comma-separated text form and applies the layout edits of the contents page.
 * Item numbers are positions in the item tables: 0 is the blank column and 1 the running number.
 * Every edit checks its arguments first and leaves the layout untouched when it refuses.
 */
#include "transfer/print/PrintItems.h"

#include "main/common/CommonText.h"
#include "platform/text/Cp932.h"

#include <QSet>

namespace {

// The list position is the item number that layouts store, so inserting or reordering entries here
// would remap every saved layout.
QList<PrintItem> HistoryItems(const QString& Select1, const QString& Select2, const QString& Select3)
{
    return {
        {QStringLiteral("＜空白＞"), 2},
        {QStringLiteral("＜通番＞"), 5},
        {QStringLiteral("着信日付"), 10},
        {QStringLiteral("着信時刻"), 8},
        {QStringLiteral("電話番号"), 13},
        {QStringLiteral("会社名カナ"), 30},
        {QStringLiteral("会社名漢字"), 50},
        {QStringLiteral("名前カナ"), 14},
        {QStringLiteral("名前漢字"), 14},
        {QStringLiteral("区分"), 4},
        {QStringLiteral("ランク"), 10},
        {Select1, 10},
        {Select2, 10},
        {Select3, 10},
        // Half-width parentheses up to the names, full-width ones after, as the list has always shown.
        {QStringLiteral("郵便番号(名簿)"), 8},
        {QStringLiteral("住所(名簿)"), 50},
        {QStringLiteral("住所コード(名簿)"), 5},
        {QStringLiteral("会社名カナ(名簿)"), 30},
        {QStringLiteral("会社名漢字(名簿)"), 50},
        {QStringLiteral("名前カナ(名簿)"), 14},
        {QStringLiteral("名前漢字(名簿)"), 14},
        {QStringLiteral("登録メモ１（名簿）"), 30},
        {QStringLiteral("登録メモ２（名簿）"), 30},
        {QStringLiteral("登録メモ３（名簿）"), 30},
        {QStringLiteral("メールアドレス（名簿）"), 30},
        {QStringLiteral("備考（名簿）"), 60},
    };
}

// Same numbering rule as the history items; the directory has one more item.
QList<PrintItem> DirectoryItems()
{
    return {
        {QStringLiteral("＜空白＞"), 2},
        {QStringLiteral("＜通番＞"), 5},
        {QStringLiteral("電話番号１"), 13},
        {QStringLiteral("電話番号２"), 13},
        {QStringLiteral("郵便番号"), 8},
        {QStringLiteral("住所"), 50},
        {QStringLiteral("住所コード"), 5},
        {QStringLiteral("会社名カナ"), 30},
        {QStringLiteral("会社名漢字"), 50},
        {QStringLiteral("名前カナ"), 14},
        {QStringLiteral("名前漢字"), 14},
        {QStringLiteral("個人法人区分"), 4},
        {QStringLiteral("登録メモ１"), 30},
        {QStringLiteral("登録メモ２"), 30},
        {QStringLiteral("登録メモ３"), 30},
        {QStringLiteral("メールアドレス"), 30},
        {QStringLiteral("ランク"), 10},
        {QStringLiteral("着信時メッセージ設定"), 20},
        {QStringLiteral("着信時メッセージ(１行目)"), 32},
        {QStringLiteral("着信時メッセージ(２行目)"), 32},
        {QStringLiteral("備考"), 60},
        {QStringLiteral("登録日時"), 19},
        {QStringLiteral("登録日付"), 10},
        {QStringLiteral("登録時刻"), 8},
        {QStringLiteral("更新日時"), 19},
        {QStringLiteral("更新日付"), 10},
        {QStringLiteral("更新時刻"), 8},
    };
}

// Any field that is not an integer after trimming rejects the whole text. LayoutFromText reads
// Commas + 1 values from the result.
std::optional<QList<int>> Numbers(const QString& Text, int Count)
{
    const QStringList Fields = SplitText(Text, Count, SplitPlain, QStringLiteral(","));
    QList<int> Result;
    for (const QString& Field : Fields) {
        bool Ok = false;
        const int Value = Field.trimmed().toInt(&Ok);
        if (!Ok)
            return std::nullopt;
        Result.append(Value);
    }
    return Result;
}

} // namespace

QList<PrintItem> BuildItemTable(int Source, const QString& SelectItem1, const QString& SelectItem2,
                                const QString& SelectItem3)
{
    return Source == SourceMeibo ? DirectoryItems() : HistoryItems(SelectItem1, SelectItem2, SelectItem3);
}

// The titles are left empty because only the count matters here.
int PrintItemCount(int Source)
{
    return static_cast<int>(BuildItemTable(Source, {}, {}, {}).size());
}

int CountCommas(const QString& Text)
{
    // Counted on the CP932 bytes, so a comma byte that is the trail byte of a double-byte
    // character is not counted, and neither is a full-width comma.
    const QByteArray Bytes = Cp932Encode(Text);
    int Count = 0;
    for (int I = 0; I < Bytes.size(); ++I) {
        if (IsCp932LeadByte(static_cast<unsigned char>(Bytes[I])))
            ++I; // its trail byte, whatever it is, is no comma
        else if (Bytes[I] == ',')
            ++Count;
    }
    return Count;
}

// For example, entries {2, 10} and {0, 2} become "2,0" and "10,2".
TLayoutText LayoutToText(const TLayout& Layout)
{
    QStringList Numbers;
    QStringList Sizes;
    for (const LayoutEntry& Entry : Layout) {
        Numbers << QString::number(Entry.ItemNo);
        Sizes << QString::number(Entry.ItemSize);
    }
    return {Numbers.join(QLatin1Char(',')), Sizes.join(QLatin1Char(','))};
}

std::optional<TLayout> LayoutFromText(const TLayoutText& Text)
{
    if (Text.ItemNo.isEmpty() || Text.ItemSize.isEmpty())
        return std::nullopt;
    const int Commas = CountCommas(Text.ItemNo);
    // 100 commas would mean 101 entries, one more than MaxLayoutEntries allows.
    if (Commas != CountCommas(Text.ItemSize) || Commas >= MaxLayoutEntries)
        return std::nullopt;
    const auto Items = Numbers(Text.ItemNo, Commas);
    const auto Sizes = Numbers(Text.ItemSize, Commas);
    if (!Items || !Sizes)
        return std::nullopt;
    TLayout Layout;
    // For example, "2,5" with "10,8" has one comma and yields the entries {2, 10} and {5, 8}.
    for (int I = 0; I <= Commas; ++I)
        Layout.append({(*Items)[I], (*Sizes)[I]});
    return Layout;
}

// Widths are kept as stored; only the item numbers are checked.
TLayout CleanLayout(const TLayout& Layout, int ItemCount)
{
    TLayout Clean;
    QSet<int> Placed;
    for (const LayoutEntry& Entry : Layout) {
        if (Entry.ItemNo < 0 || Entry.ItemNo >= ItemCount)
            continue;
        // The first place of a non-blank item wins. Blanks may repeat any number of times.
        if (Entry.ItemNo != BlankItemNo && Placed.contains(Entry.ItemNo))
            continue;
        Placed.insert(Entry.ItemNo);
        Clean.append(Entry);
    }
    return Clean;
}

TLayoutEdit SetLayoutEntry(TLayout& Layout, int Index, int ItemNo, const QList<PrintItem>& Items)
{
    // Checked before the item itself, so a full layout answers Full even for an invalid item
    // number.
    if (Layout.size() >= MaxLayoutEntries)
        return TLayoutEdit::Full;
    if (ItemNo < 0 || ItemNo >= Items.size())
        return TLayoutEdit::Nothing;
    if (ItemNo != BlankItemNo) {
        for (const LayoutEntry& Entry : Layout)
            if (Entry.ItemNo == ItemNo)
                return TLayoutEdit::AlreadySet;
    }
    // A negative Index inserts at the front, and an Index past the end appends.
    Layout.insert(qBound(0, Index, static_cast<int>(Layout.size())), {ItemNo, Items[ItemNo].DefaultWidth});
    return TLayoutEdit::Done;
}

// Index equal to the size is accepted and removes the last entry, as the insertion row does.
TLayoutEdit RemoveLayoutEntry(TLayout& Layout, int Index)
{
    if (Layout.isEmpty() || Index < 0 || Index > Layout.size())
        return TLayoutEdit::Nothing;
    Layout.removeAt(qMin(Index, static_cast<int>(Layout.size()) - 1));
    return TLayoutEdit::Done;
}

// Moving the top entry up or the bottom entry down answers Nothing.
TLayoutEdit MoveLayoutEntry(TLayout& Layout, int Index, bool Up)
{
    const int Other = Up ? Index - 1 : Index + 1;
    if (Index < 0 || Index >= Layout.size() || Other < 0 || Other >= Layout.size())
        return TLayoutEdit::Nothing;
    Layout.swapItemsAt(Index, Other);
    return TLayoutEdit::Done;
}

// The numbers come out in ascending order, and the blank item is offered even when it is already
// placed.
QList<int> AvailableItems(const TLayout& Layout, int ItemCount)
{
    QSet<int> Placed;
    for (const LayoutEntry& Entry : Layout)
        Placed.insert(Entry.ItemNo);
    QList<int> Result;
    for (int No = 0; No < ItemCount; ++No)
        if (No == BlankItemNo || !Placed.contains(No))
            Result.append(No);
    return Result;
}
