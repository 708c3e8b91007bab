#pragma once

#include "platform/db/TableConditions.h"

#include <QList>
#include <QString>
#include <array>
#include <deque>
#include <map>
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
// the rows are read as the panel draws them, in runs: a row next to a run already read (or to an end
// of the order) lengthens that run from its key, a row farther away starts a run of its own there, the
// rows before it passed over from the nearer end of the order. So a window opens, End shows the oldest
// calls and a drag of the thumb to the middle shows the calls there, at the cost of what it shows (and
// of SQLite counting past the rows before it), not of reading every call on the way. The table's
// cursor is left alone. None when the first number has no digit.
class TMeiboHistory
{
public:
    TMeiboHistory() = default;
    TMeiboHistory(const QString& Tel1, const QString& Tel2);

    void Open(TTable& RecvHis);
    [[nodiscard]] int Count() const { return FCount; }
    // Reads the row Row (from 0) and the rows around it that one read takes, unless the calls ended.
    void ReadThrough(TTable& RecvHis, int Row);
    void ReadAll(TTable& RecvHis);
    [[nodiscard]] bool Has(int Row) const;
    [[nodiscard]] int Read() const { return FRead; }
    [[nodiscard]] int RecNo(int Row) const;
    [[nodiscard]] THistoryTexts Texts(int Row) const;

private:
    struct TCall
    {
        int RecNo = 0;
        double When = 0;
        std::array<QString, 4> Items; // rank and the three select items, trimmed
    };
    // Calls read one after another, newest first, with the keys of its two ends: a read of newer calls
    // goes on behind the first's, one of older calls behind the last's.
    struct TRun
    {
        std::deque<TCall> Calls;
        TQueryKey Newest;
        TQueryKey Oldest;
    };
    QStringList FPrefixes; // the digits a call's number begins with, none inside another
    TQueryConditions FWhere;
    int FCount = 0;
    bool FWalkTime = false;
    bool FEnded = true;
    std::map<int, TRun> FRuns; // by the row of their first call; none overlaps another
    int FRead = 0;

    // Reads the rows from Start on, Limit of them, into the runs: behind a run that ends at Start, or
    // before one that begins after them, or else passing over the rows from the nearer end.
    void ReadRows(TTable& RecvHis, int Start, int Limit);
    [[nodiscard]] const TCall* Call(int Row) const;
};

// RecNo of each row of the open RecvHis table that belongs to the entry, in the panel's order.
[[nodiscard]] QList<int> LoadHistoryRecNos(TTable& RecvHis, const QString& Tel1, const QString& Tel2);

// The texts of the row RecNo at Position. Empty texts when the row is gone.
[[nodiscard]] THistoryTexts HistoryRowTexts(TTable& RecvHis, int RecNo, int Position);
