#pragma once

#include "platform/db/Table.h"

#include <QString>
#include <optional>
#include <vector>

// The numbers a directory holds in its two search fields, read once by an import and kept beside
// the rows it adds: a line's number that none of them equals is in no entry and needs no look-up in
// the table's indexes, which cost a fifth of a line where most numbers are new. Read again whenever
// anyone else has written to the table since it was read.
class TKnownNumbers
{
public:
    explicit TKnownNumbers(TTable& Table) : FTable(Table) {}

    // Reads the numbers again unless the table is as this set last saw it. Called within the run's
    // write transaction, so that no other writer's rows come between the read and the look-ups.
    void Refresh();
    // False only where no entry holds Number in either field: Number is ASCII digits alone (17 at
    // most), which the table's order holds equal to no other text, and none of the numbers read or
    // added.
    [[nodiscard]] bool MayHold(const QString& Number) const;
    // A number the run has written to a row.
    void Add(const QString& Number);
    // The run's writes since Refresh are committed, and added already: the next Refresh reads
    // again only for what others write from now on.
    void Settle();

private:
    // The numbers as keys that are never 0, in open addressing, at most half the slots taken: a
    // node a number, as a hash set keeps them, cost a line more than the look-up it spares.
    void Insert(quint64 Key);
    [[nodiscard]] bool Holds(quint64 Key) const;

    TTable& FTable;
    std::vector<quint64> FSlots;
    size_t FKeys = 0;
    TTable::TWriteStamp FSeen;
    bool FRead = false;
};
