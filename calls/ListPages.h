#pragma once

#include "platform/db/Table.h"
#include "platform/db/TableConditions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

struct TTableQuery;
struct TPassingRows;

// What the paged lists of the program share (the call history and the directory): a line, the
// outcome of a page load, the page arithmetic and the keyset walks around a page's anchors.

// One line of a paged list: the row behind it and its cell texts.
struct TListLine
{
    int RecNo = 0;
    QStringList Cells;
    // The cells as the list keeps a line: each text followed by a tab.
    [[nodiscard]] QString Text() const;
};

enum class TListLoadResult
{
    Loaded,
    Empty,      // nothing passes: no lines
    Gone,       // the row the page was anchored on no longer exists
    NoPrevious, // no page before this one
    NoNext,     // no page after this one
};

// A list's pages of ListMaxCount lines over TotalRows passing rows. A page is found from its
// neighbour's first or last row, or by walking from the first row; rows are never addressed by
// their offset.
class TListPages
{
public:
    enum TMode
    {
        Reload = 0,
        Previous = 1,
        Next = 2,
    };

    int ListMaxCount = 200;
    int CurrentPage = 1;
    int TotalRows = 0;
    int FirstRecNo = 0; // top line of the page
    int LastRecNo = 0;  // bottom line
    QList<TListLine> Lines;
    int LastMode = Reload;
    // Where a page past the rows falls back to: false, the last full page (TotalRows div the page
    // size), as the history and directory lists keep a full screen; true, the last page with any
    // rows, as the export and print lists number every row they offer.
    bool LastPageRoundsUp = false;

    [[nodiscard]] bool JumpVisible() const { return TotalRows > ListMaxCount; }
    [[nodiscard]] bool PrevVisible() const { return TotalRows > 0 && CurrentPage >= 2; }
    [[nodiscard]] bool NextVisible() const;
    // Pages for the jump dialog: every row on some page.
    [[nodiscard]] int PageCount() const;
    // The page size, at least one line.
    [[nodiscard]] int PageSize() const { return std::max(1, ListMaxCount); }

protected:
    // The cells of a row a page query read (RecNo first among its values), Number in the first.
    using TValueCells = std::function<QStringList(const QVariantList&, int)>;
    // Loads a page with the engine's ordered query (the order, the fields with RecNo first and the
    // conditions given in Order): Reload counts the passing rows and reads page Page (0 the current
    // one) from the nearer end; Previous and Next read on from the anchors' keys. Only a page of
    // rows is read, and the table's cursor is left alone.
    TListLoadResult LoadPage(TTable& Table, const TTableQuery& Order, int Mode, int Page, const TValueCells& Cells);
    // A page past the rows (after deletions, or a new filter) falls back to the page
    // LastPageRoundsUp names, and at least 1.
    void FitPageToRows();

private:
    // What the list's search found when it last counted: kept from one load to the next while the
    // table is not written, so that a jump to another page under the same search does not count
    // again, and where the search read every row, a jump or a step finds its rows among their ids
    // without testing each row it passes over.
    struct TFound
    {
        TQueryConditions Where;
        TTable::TWriteStamp Stamp;
        int Count = 0;
        std::shared_ptr<const TPassingRows> Rows; // none where an index served the count
    };
    // FFound where it still holds for Where, else none.
    const TFound* KeptFound(TTable& Table, const TQueryConditions& Where);
    // Counts the rows that pass Where (none: every row) and keeps what it found.
    int CountPassing(TTable& Table, const TQueryConditions& Where);
    // Whether a walk to a page passes over so many entries that do not pass that reading the ids
    // of the Passing rows first, once for the search, costs less.
    [[nodiscard]] bool WalkPassesMany(TTable& Table, int Passing, const TTableQuery& Query);
    // The kept search's ids, read now through the conditions' indexes and kept with it; none where
    // the table was written since the count.
    std::shared_ptr<const TPassingRows> ReadIdsOnce(TTable& Table);
    std::shared_ptr<const TFound> FFound;
};

// Deletes the rows whose RecNo is listed and still exists; one transaction. Answers the RecNos
// actually deleted.
QList<int> DeleteRowsByRecNo(TTable& Table, const QList<int>& RecNos);

// Sets a query's conditions (none when empty) as the table's filter for the life of the object and
// takes it off again, whatever the way out, so that the cursor walks the rows a query under them
// counts. Neither moves the cursor: the user positions it under the filter (and leaves it where
// its work ended).
class TConditionFilterUse
{
public:
    TConditionFilterUse(TTable& Table, const TQueryConditions& Where);
    ~TConditionFilterUse();
    TConditionFilterUse(const TConditionFilterUse&) = delete;
    TConditionFilterUse& operator=(const TConditionFilterUse&) = delete;

private:
    TTable& FTable;
    bool FSet = false;
};
