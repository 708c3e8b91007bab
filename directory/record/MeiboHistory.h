#pragma once

#include "platform/db/TableConditions.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

class TTable;

// The calls of one directory entry, as the record window's call-history panel lists them.

// A history row belongs to the entry when its trimmed search number begins with the digits of the
// entry's first number, else with those of its second; a number without a digit matches nothing.
[[nodiscard]] bool HistoryRowMatches(const QString& SchTel, const QString& Tel1, const QString& Tel2);

// The panel's texts of one row: its position from 1, date "yyyy/mm/dd", time "hh:nn:ss", rank and the
// three select items, trimmed.
using THistoryTexts = std::array<QString, 7>;

// The entry's calls as one ordered query of the open RecvHis table: newest call first (a tie in time:
// the later row first), each row once though both numbers find it. Open counts them and reads none;
// the rows are read as the panel draws them, from whichever end of the order is nearer, each batch
// behind the last row read there, so a window opens, and End or a drag to the bottom shows the oldest
// calls, at the cost of what it shows, not of the entry's calls. The table's cursor is left alone.
// None when the first number has no digit.
class TMeiboHistory
{
public:
    TMeiboHistory() = default;
    TMeiboHistory(const QString& Tel1, const QString& Tel2);

    void Open(TTable& RecvHis);
    [[nodiscard]] int Count() const { return FCount; }
    // Reads on from the nearer end until the row Row (from 0) is read or the calls end.
    void ReadThrough(TTable& RecvHis, int Row);
    void ReadAll(TTable& RecvHis);
    [[nodiscard]] bool Has(int Row) const;
    [[nodiscard]] int Read() const { return static_cast<int>(FRows.size() + FTail.size()); }
    [[nodiscard]] int RecNo(int Row) const;
    [[nodiscard]] THistoryTexts Texts(int Row) const;

private:
    struct TCall
    {
        int RecNo = 0;
        double When = 0;
        std::array<QString, 4> Items; // rank and the three select items, trimmed
    };
    QStringList FPrefixes; // the digits a call's number begins with, none inside another
    TQueryConditions FWhere;
    int FCount = 0;
    bool FWalkTime = false;
    bool FEnded = true;
    TQueryKey FAfter;
    TQueryKey FTailAfter;
    std::vector<TCall> FRows; // from the newest on
    std::vector<TCall> FTail; // from the oldest on

    // Reads up to Limit rows behind the last one read at the newest (or the oldest) end.
    void ReadFrom(TTable& RecvHis, bool Newest, int Limit);
    [[nodiscard]] const TCall& Call(int Row) const;
};

// RecNo of each row of the open RecvHis table that belongs to the entry, in the panel's order.
[[nodiscard]] QList<int> LoadHistoryRecNos(TTable& RecvHis, const QString& Tel1, const QString& Tel2);

// The texts of the row RecNo at Position. Empty texts when the row is gone.
[[nodiscard]] THistoryTexts HistoryRowTexts(TTable& RecvHis, int RecNo, int Position);
