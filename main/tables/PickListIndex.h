#pragma once

#include "main/tables/HisInfo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A hash kept beside a pick list for a run that touches the list once per line (an import): each
// value is found, moved to the front or added at the end in constant time, where the list itself
// would compare the value with every item. Apply gives the list the order the same moves made one
// by one on the list would have given it.
class TPickListIndex
{
public:
    // List must be loaded; it is read here and changed only by Apply. Room is made at once for
    // the values of Expected more lines, each of which may bring one of its own: a hash grown
    // value by value hashes every value again each time it doubles.
    explicit TPickListIndex(THistoryData& List, qsizetype Expected = 0);

    [[nodiscard]] bool Contains(const QString& Text) const;
    // Text to the front, as a new item when absent, else in place of the equal item.
    void MoveToFront(const QString& Text);
    // Text at the end when no item is equal to it.
    void AddIfAbsent(const QString& Text);
    // Whether a move or an addition changed the order since the last Apply.
    [[nodiscard]] bool Changed() const { return FChanged; }
    // Writes the order into the list; items of their own (stamp 0) get the time of the Apply.
    void Apply();
    // The slots looked at and moved since the index was made: the measure of its work.
    [[nodiscard]] qint64 SlotsVisited() const { return FVisited; }

private:
    struct TEntry
    {
        THistoryStruct Item;
        // Where the item stands: below 0 the fronts, the most recent most negative; 0 upwards the
        // items as the list had them, then the added ones.
        qint64 Place = 0;
    };
    // The saved form of an indexed entry, in FBytes.
    struct TKey
    {
        quint32 Hash = 0;  // the low bits of the form's hash
        qint32 Entry = -1; // -1: the slot is free
        qint32 Offset = 0;
        qint32 Length = 0;
    };

    // The slot of Bytes: the one holding its entry, or the free one where it would go.
    [[nodiscard]] qsizetype SlotOf(QByteArrayView Bytes, size_t Hash) const;
    // Indexes Entry under Bytes, whose slot SlotOf answered.
    void Index(qsizetype Slot, QByteArrayView Bytes, size_t Hash, qsizetype Entry);
    void Grow(qsizetype Keys);

    THistoryData& FList;
    QList<TEntry> FEntries;
    // An open table of the first entry of each saved form, the forms one after another in FBytes:
    // a run of many values of their own makes no block of the heap for each of them, nor frees one.
    QList<TKey> FSlots;
    qsizetype FKeys = 0;
    QByteArray FBytes;
    qint64 FFronts = 0;
    qint64 FNextEnd = 0;
    bool FChanged = false;
    mutable qint64 FVisited = 0;
};
