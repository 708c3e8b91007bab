#include "main/tables/PickListIndex.h"

#include "platform/db/TableDays.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <utility>

TPickListIndex::TPickListIndex(THistoryData& List, qsizetype Expected) : FList(List)
{
    const QList<THistoryStruct>* Items = List.Items();
    if (!Items)
        return;
    // The room is bounded: a file of a million lines of a few values each holds no more than a few
    // megabytes for it, and one of a million values each grows the rest of the way.
    const qsizetype Room = Items->size() + std::clamp<qsizetype>(Expected, 0, 200'000);
    FEntries.reserve(Room);
    Grow(Room);
    for (const THistoryStruct& Item : *Items) {
        const qsizetype At = FEntries.size();
        FEntries.append({Item, FNextEnd++});
        // A later item of the same saved form stays where it is, as the list's own search never
        // reaches it.
        const QByteArray Bytes = FList.StoredBytes(Item.Text);
        const size_t Hash = qHash(Bytes);
        if (const qsizetype Slot = SlotOf(Bytes, Hash); FSlots[Slot].Entry < 0)
            Index(Slot, Bytes, Hash, At);
    }
}

qsizetype TPickListIndex::SlotOf(QByteArrayView Bytes, size_t Hash) const
{
    const qsizetype Mask = FSlots.size() - 1;
    for (qsizetype Slot = static_cast<qsizetype>(Hash) & Mask;; Slot = (Slot + 1) & Mask) {
        ++FVisited;
        const TKey& Key = FSlots[Slot];
        if (Key.Entry < 0 ||
            (Key.Hash == static_cast<quint32>(Hash) && QByteArrayView(FBytes).sliced(Key.Offset, Key.Length) == Bytes))
            return Slot;
    }
}

void TPickListIndex::Index(qsizetype Slot, QByteArrayView Bytes, size_t Hash, qsizetype Entry)
{
    FSlots[Slot] = {static_cast<quint32>(Hash), static_cast<qint32>(Entry), static_cast<qint32>(FBytes.size()),
                    static_cast<qint32>(Bytes.size())};
    FBytes.append(Bytes);
    // At most half the slots are taken, so that a search ends within a few.
    if (++FKeys * 2 > FSlots.size())
        Grow(FKeys);
}

void TPickListIndex::Grow(qsizetype Keys)
{
    qsizetype Size = 16;
    while (Size < Keys * 2 + 2)
        Size *= 2;
    if (Size <= FSlots.size())
        return;
    QList<TKey> Old = std::exchange(FSlots, QList<TKey>(Size));
    const qsizetype Mask = Size - 1;
    for (const TKey& Key : std::as_const(Old)) {
        if (Key.Entry < 0)
            continue;
        qsizetype Slot = static_cast<qsizetype>(Key.Hash) & Mask;
        while (FSlots[Slot].Entry >= 0) {
            ++FVisited;
            Slot = (Slot + 1) & Mask;
        }
        ++FVisited;
        FSlots[Slot] = Key;
    }
}

bool TPickListIndex::Contains(const QString& Text) const
{
    if (FSlots.isEmpty())
        return false;
    const QByteArray Bytes = FList.StoredBytes(Text);
    return FSlots[SlotOf(Bytes, qHash(Bytes))].Entry >= 0;
}

void TPickListIndex::MoveToFront(const QString& Text)
{
    if (FSlots.isEmpty())
        Grow(1);
    const QByteArray Bytes = FList.StoredBytes(Text);
    const size_t Hash = qHash(Bytes);
    const qint64 Place = -(++FFronts);
    FChanged = true;
    if (const qsizetype Slot = SlotOf(Bytes, Hash); FSlots[Slot].Entry >= 0) {
        TEntry& Entry = FEntries[FSlots[Slot].Entry];
        // An item this index has already moved is in its cut form (one the file brought may be
        // longer than the list keeps): nearly every line of an import names one of those again.
        const bool Cut = Entry.Place < 0 && Entry.Item.Text == Text;
        Entry.Item = {0, Cut ? Entry.Item.Text : Cp932Left(Text, FList.ItemBytes())};
        Entry.Place = Place;
    } else {
        FEntries.append({{0, Cp932Left(Text, FList.ItemBytes())}, Place});
        Index(Slot, Bytes, Hash, FEntries.size() - 1);
    }
}

void TPickListIndex::AddIfAbsent(const QString& Text)
{
    if (FSlots.isEmpty())
        Grow(1);
    const QByteArray Bytes = FList.StoredBytes(Text);
    const size_t Hash = qHash(Bytes);
    const qsizetype Slot = SlotOf(Bytes, Hash);
    if (FSlots[Slot].Entry >= 0)
        return;
    FChanged = true;
    FEntries.append({{0, Cp932Left(Text, FList.ItemBytes())}, FNextEnd++});
    Index(Slot, Bytes, Hash, FEntries.size() - 1);
}

void TPickListIndex::Apply()
{
    QList<const TEntry*> Order;
    Order.reserve(FEntries.size());
    for (const TEntry& Entry : FEntries)
        Order.append(&Entry);
    std::sort(Order.begin(), Order.end(), [](const TEntry* A, const TEntry* B) { return A->Place < B->Place; });

    const double Now = DateTimeToDays(QDateTime::currentDateTime());

    QList<THistoryStruct> Items;
    Items.reserve(Order.size());
    for (const TEntry* Entry : Order) {
        THistoryStruct Item = Entry->Item;
        if (Item.Stamp == 0)
            Item.Stamp = Now;
        Items.append(Item);
    }
    FList.SetItems(std::move(Items));
    FChanged = false;
}
