#include "calls/ListPages.h"

#include "platform/db/Table.h"
#include "platform/db/TableQuery.h"

#include <algorithm>

QString TListLine::Text() const
{
    qsizetype Size = 0;
    for (const QString& Cell : Cells)
        Size += Cell.size() + 1;
    QString Result;
    Result.reserve(Size);
    for (const QString& Cell : Cells) {
        Result += Cell;
        Result += u'\t';
    }
    return Result;
}

bool TListPages::NextVisible() const
{
    if (TotalRows == 0)
        return false;
    return LastMode == Previous || static_cast<qint64>(CurrentPage) * ListMaxCount < TotalRows;
}

int TListPages::PageCount() const
{
    const int Size = PageSize();
    return TotalRows / Size + (TotalRows % Size != 0 ? 1 : 0);
}

void TListPages::FitPageToRows()
{
    const int Size = PageSize();
    if (static_cast<qint64>(CurrentPage - 1) * Size + 1 > TotalRows)
        CurrentPage = std::max(1, LastPageRoundsUp ? PageCount() : TotalRows / Size);
}

namespace {

// Whether a condition reads every row: no index serves what a text contains.
bool ScansRows(const TQueryConditions& Where)
{
    for (const QList<TQueryCondition>& Group : Where)
        for (const TQueryCondition& Condition : Group)
            if (Condition.Op == TQueryOp::Contains)
                return true;
    return false;
}

// Whether a page query walks the order's index or finds the passing rows by the conditions and sorts
// them. Where the passing rows' ids are known, a few are sought by their ids and sorted, and a walk
// tests each entry of the order by its id alone. A walk reads about Wanted * Rows / Passing rows where the passing rows
// are spread over the order, but all the rows before them where they gather at its end; the sort reads the passing rows
// where an index serves the conditions, else every row (a text contained). So a page by number is
// sorted from up to SortedAtMost passing rows, a bounded cost whatever the order; a step from an
// anchor walks where it reads a sixteenth of the table at most, or less than a scan, as a walk from
// page to page reads the table once in all where a sort would read the passing rows at every page.
void ChooseWalk(TTable& Table, TTableQuery& Query, int Passing, bool ByNumber)
{
    constexpr int SortedAtMost = 4096;
    if (Query.Passing && Query.Passing->Ids.size() <= size_t(PassingIdsSoughtAtMost)) {
        Query.SortPassing = true;
        return;
    }
    const bool Scans = ScansRows(Query.Where);
    const qint64 Wanted = static_cast<qint64>(Query.Skip) + Query.Limit;
    bool Walk = Query.Where.isEmpty() || (Scans && Passing >= Wanted);
    if (!Walk && ByNumber)
        Walk = Passing > SortedAtMost;
    else if (!Walk)
        Walk = Passing >= 16 * Wanted || static_cast<qint64>(Passing) * Passing >= Wanted * CountRows(Table, {});
    (Walk ? Query.WalkOrder : Query.SortPassing) = true;
}

} // namespace

const TListPages::TFound* TListPages::KeptFound(TTable& Table, const TQueryConditions& Where)
{
    // A table closed and opened again keeps what was found only where its file shows no commit since.
    if (FFound && FFound->Where == Where && FFound->Stamp == Table.WriteStamp())
        return FFound.get();
    FFound = nullptr;
    return nullptr;
}

int TListPages::CountPassing(TTable& Table, const TQueryConditions& Where)
{
    if (Where.isEmpty()) {
        FFound = nullptr;
        return CountRows(Table, {});
    }
    if (const TFound* Kept = KeptFound(Table, Where))
        return Kept->Count;
    auto Found = std::make_shared<TFound>();
    Found->Where = Where;
    if (ScansRows(Where)) {
        // A search that reads every row reads it in shares of the table at once, and keeps the ids:
        // they cost nothing more than the count.
        Found->Rows = ReadPassingRows(Table, Where, true);
        Found->Stamp = Found->Rows->Stamp;
        Found->Count = static_cast<int>(Found->Rows->Ids.size());
    } else {
        Found->Stamp = Table.WriteStamp();
        Found->Count = CountRows(Table, Where);
    }
    FFound = Found;
    return Found->Count;
}

bool TListPages::WalkPassesMany(TTable& Table, int Passing, const TTableQuery& Query)
{
    if (Query.Skip <= Query.Limit || Passing <= 0)
        return false;
    // A walk to the page meets about Wanted * Rows / Passing entries, each looked up in the table to
    // be tested; the ids, read through the conditions' index, cost about one such step a passing row.
    const qint64 Wanted = static_cast<qint64>(Query.Skip) + Query.Limit;
    const qint64 Met = Wanted * CountRows(Table, {}) / Passing;
    return 2 * static_cast<qint64>(Passing) < Met;
}

std::shared_ptr<const TPassingRows> TListPages::ReadIdsOnce(TTable& Table)
{
    std::shared_ptr<const TPassingRows> Rows = ReadPassingRows(Table, FFound->Where, false);
    // Kept only where nothing was written since the count, which the ids must agree with.
    if (Rows->Stamp != FFound->Stamp || static_cast<int>(Rows->Ids.size()) != FFound->Count)
        return nullptr;
    auto Found = std::make_shared<TFound>(*FFound);
    Found->Rows = Rows;
    FFound = Found;
    return Rows;
}

TListLoadResult TListPages::LoadPage(TTable& Table, const TTableQuery& Order, int Mode, int Page,
                                     const TValueCells& Cells)
{
    const int Size = PageSize();
    TTableQuery Query = Order;
    Query.Limit = Size;
    bool Reversed = false;
    if (Mode == Reload) {
        if (Page > 0)
            CurrentPage = Page;
        Lines.clear();
        LastMode = Reload;
        TotalRows = CountPassing(Table, Order.Where);
        if (TotalRows == 0)
            return TListLoadResult::Empty;
        FitPageToRows();
        // From the nearer end of the order: the last page of a large list is a page's read.
        const int Before = (CurrentPage - 1) * Size;
        Query.Limit = std::min(Size, TotalRows - Before);
        const int Behind = TotalRows - Before - Query.Limit;
        Reversed = Behind < Before;
        Query.Skip = Reversed ? Behind : Before;
    } else {
        // The anchor's place in the order as it stands now, whether or not it still passes.
        TTableQuery Anchor;
        Anchor.Index = Order.Index;
        Anchor.Fields = {QStringLiteral("RecNo")};
        Anchor.Where = {{{QStringLiteral("RecNo"), TQueryOp::Equal, Mode == Previous ? FirstRecNo : LastRecNo}}};
        const std::vector<TQueryRow> Found = SelectRows(Table, Anchor);
        if (Found.empty())
            return TListLoadResult::Gone;
        Query.After = Found.front().Key;
        Reversed = Mode == Previous;
    }
    const TFound* Kept = Order.Where.isEmpty() ? nullptr : KeptFound(Table, Order.Where);
    if (Kept)
        Query.Passing = Kept->Rows;
    Query.Descending = Order.Descending != Reversed;
    ChooseWalk(Table, Query, TotalRows, Mode == Reload);
    if (Kept && !Query.Passing && Query.WalkOrder && Mode == Reload && WalkPassesMany(Table, Kept->Count, Query))
        Query.Passing = ReadIdsOnce(Table);
    std::vector<TQueryRow> Rows = SelectRows(Table, Query);
    if (Query.Passing && Query.Passing->Stamp != Table.WriteStamp()) {
        // Written meanwhile: the page is read again by the conditions themselves.
        FFound = nullptr;
        Query.Passing = nullptr;
        Query.WalkOrder = Query.SortPassing = false;
        ChooseWalk(Table, Query, TotalRows, Mode == Reload);
        Rows = SelectRows(Table, Query);
    }
    if (Rows.empty()) {
        if (Mode == Reload)
            return TListLoadResult::Empty;
        return Mode == Previous ? TListLoadResult::NoPrevious : TListLoadResult::NoNext;
    }
    if (Reversed)
        std::reverse(Rows.begin(), Rows.end());
    if (Mode != Reload) {
        Lines.clear();
        CurrentPage += Mode == Previous ? -1 : 1;
        LastMode = Mode;
    }
    const int Count = static_cast<int>(Rows.size());
    // A page read backwards ends at its page's last number, as a page read upwards did.
    int Number = Mode == Previous ? CurrentPage * Size - Count + 1 : (CurrentPage - 1) * Size + 1;
    for (const TQueryRow& Row : Rows)
        Lines.append({Row.Values.value(0).toInt(), Cells(Row.Values, Number++)});
    FirstRecNo = Lines.first().RecNo;
    LastRecNo = Lines.last().RecNo;
    return TListLoadResult::Loaded;
}

QList<int> DeleteRowsByRecNo(TTable& Table, const QList<int>& RecNos)
{
    QList<int> Deleted;
    Table.SetIndexName(QString());
    TTableTransaction Transaction(Table);
    for (int RecNo : RecNos) {
        if (!Table.FindKey({RecNo}))
            continue;
        try {
            Table.Delete();
            Deleted << RecNo;
        } catch (const EDatabaseError&) {
            Table.Cancel();
        }
    }
    Transaction.Commit();
    return Deleted;
}

TConditionFilterUse::TConditionFilterUse(TTable& Table, const TQueryConditions& Where) : FTable(Table)
{
    if (Where.isEmpty())
        return;
    // Every user moves the cursor itself once the filter is on.
    SetFilterConditions(FTable, Where);
    FTable.SetFiltered(true, false);
    FSet = true;
}

TConditionFilterUse::~TConditionFilterUse()
{
    if (!FSet)
        return;
    // The table object is shared: nobody else may find this list's filter on it.
    try {
        FTable.SetFiltered(false, false);
    } catch (...) {
    }
    FTable.SetFilter({});
}
