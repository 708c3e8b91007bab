#include "directory/record/MeiboHistory.h"

#include "calls/HisPager.h"
#include "main/common/CommonText.h"
#include "platform/db/TableQuery.h"

#include <algorithm>
#include <iterator>

namespace {

// Rows a read takes at least: a screenful and some, so that scrolling line by line does not query
// for each line.
constexpr int Batch = 64;

const QString SchTelField = QStringLiteral("SchTel");

// The last digit raised by one: every text that begins with Prefix sorts below it (digits only).
QString PrefixEnd(const QString& Prefix)
{
    QString End = Prefix;
    End.back() = QChar(End.back().unicode() + 1);
    return End;
}

TQueryCondition SchTel(TQueryOp Op, const QString& Value)
{
    return {SchTelField, Op, Value};
}

// The numbers that begin with Prefix: one range of the search-number index.
TQueryConditions PrefixRange(const QString& Prefix)
{
    return {{SchTel(TQueryOp::GreaterOrEqual, Prefix)}, {SchTel(TQueryOp::Less, PrefixEnd(Prefix))}};
}

THistoryTexts FormatTexts(int Position, double When, const std::array<QString, 4>& Items)
{
    THistoryTexts Texts;
    Texts[0] = QString::number(Position);
    Texts[1] = HistoryDateText(When);
    Texts[2] = HistoryTimeText(When);
    for (int I = 0; I < 4; ++I)
        Texts[I + 3] = Items[I];
    return Texts;
}

} // namespace

bool HistoryRowMatches(const QString& SchTel, const QString& Tel1, const QString& Tel2)
{
    const QString Row = TrimBlanks(SchTel);
    for (const QString& Tel : {Tel1, Tel2}) {
        const QString Digits = DigitsOnly(Tel);
        if (!Digits.isEmpty() && Row.startsWith(Digits))
            return true;
    }
    return false;
}

TMeiboHistory::TMeiboHistory(const QString& Tel1, const QString& Tel2)
{
    const QString First = DigitsOnly(Tel1);
    if (First.isEmpty())
        return;
    // A number that begins with the other's digits finds no call the other does not.
    const QString Second = DigitsOnly(Tel2);
    if (Second.isEmpty() || Second.startsWith(First))
        FPrefixes = {First};
    else if (First.startsWith(Second))
        FPrefixes = {Second};
    else
        FPrefixes = First < Second ? QStringList{First, Second} : QStringList{Second, First};
    if (FPrefixes.size() == 1) {
        FWhere = PrefixRange(FPrefixes[0]);
    } else {
        // Two ranges apart: from the lower's start to the higher's end, leaving out the numbers between.
        FWhere = {{SchTel(TQueryOp::GreaterOrEqual, FPrefixes[0])},
                  {SchTel(TQueryOp::Less, PrefixEnd(FPrefixes[1]))},
                  {SchTel(TQueryOp::Less, PrefixEnd(FPrefixes[0])), SchTel(TQueryOp::GreaterOrEqual, FPrefixes[1])}};
    }
}

void TMeiboHistory::Open(TTable& RecvHis)
{
    FRuns.clear();
    FRead = 0;
    FCount = 0;
    // Each range counted on its own, so that the count walks the entry's numbers alone in the index.
    for (const QString& Prefix : FPrefixes)
        FCount += CountRows(RecvHis, PrefixRange(Prefix));
    FEnded = FCount == 0;
    // A walk in time order meets a batch of the entry's calls after about Batch * Total / Count rows;
    // a walk of the number index reads all Count of them and sorts them. The shorter one wins.
    const qint64 Total = CountRows(RecvHis, {});
    FWalkTime = qint64(FCount) * FCount >= qint64(Batch) * Total;
}

const TMeiboHistory::TCall* TMeiboHistory::Call(int Row) const
{
    auto Run = FRuns.upper_bound(Row);
    if (Row < 0 || Row >= FCount || Run == FRuns.begin())
        return nullptr;
    --Run;
    const auto Within = static_cast<size_t>(Row - Run->first);
    return Within < Run->second.Calls.size() ? &Run->second.Calls[Within] : nullptr;
}

bool TMeiboHistory::Has(int Row) const
{
    return Call(Row) != nullptr;
}

void TMeiboHistory::ReadThrough(TTable& RecvHis, int Row)
{
    if (FEnded || Row < 0 || Row >= FCount || Has(Row))
        return;
    // The rows not read around Row: from the end of the run before it to the start of the one after.
    const auto Next = FRuns.upper_bound(Row);
    const int To = Next == FRuns.end() ? FCount : Next->first;
    int From = 0;
    if (Next != FRuns.begin()) {
        const auto Before = std::prev(Next);
        From = Before->first + static_cast<int>(Before->second.Calls.size());
    }
    // A line or a page beyond what is read lengthens that run; a row farther off starts a run of its
    // own, rather than read every call on the way to it.
    if (Row - From < Batch) {
        ReadRows(RecvHis, From, std::min(To - From, std::max(Batch, Row + 1 - From)));
    } else if (To - 1 - Row < Batch) {
        const int Start = std::max(From, std::min(Row, To - Batch));
        ReadRows(RecvHis, Start, To - Start);
    } else {
        ReadRows(RecvHis, Row, std::min(Batch, To - Row));
    }
}

void TMeiboHistory::ReadAll(TTable& RecvHis)
{
    if (FEnded || FRead >= FCount)
        return;
    FRuns.clear();
    FRead = 0;
    ReadRows(RecvHis, 0, FCount);
}

void TMeiboHistory::ReadRows(TTable& RecvHis, int Start, int Limit)
{
    const auto Next = FRuns.lower_bound(Start);
    auto Before = Next == FRuns.begin() ? FRuns.end() : std::prev(Next);
    if (Before != FRuns.end() && Before->first + static_cast<int>(Before->second.Calls.size()) != Start)
        Before = FRuns.end();
    const bool After = Before == FRuns.end() && Next != FRuns.end() && Next->first == Start + Limit;
    TTableQuery Query;
    Query.Fields = {QStringLiteral("RecNo"),    QStringLiteral("RecvDateTime"), QStringLiteral("Rank"),
                    QStringLiteral("SelItem1"), QStringLiteral("SelItem2"),     QStringLiteral("SelItem3")};
    Query.Index = QStringLiteral("RecvDateTime");
    Query.Where = FWhere;
    Query.Limit = Limit;
    Query.WalkOrder = FWalkTime;
    // Ties in time go by row id, so the oldest end's order is the newest end's reversed exactly.
    if (Before != FRuns.end()) {
        Query.Descending = true;
        Query.After = Before->second.Oldest;
    } else if (After) {
        Query.After = Next->second.Newest;
    } else {
        // SQLite passes over the rows before the run without making their values.
        Query.Descending = Start <= FCount - (Start + Limit);
        Query.Skip = Query.Descending ? Start : FCount - (Start + Limit);
    }
    std::vector<TQueryRow> Rows = SelectRows(RecvHis, Query);
    // Fewer rows than counted: calls were deleted meanwhile, and the rest of the panel stays blank.
    FEnded = static_cast<int>(Rows.size()) < Limit;
    if (Rows.empty())
        return;
    if (!Query.Descending)
        std::reverse(Rows.begin(), Rows.end());
    std::deque<TCall> Calls;
    for (const TQueryRow& Found : Rows) {
        const QVariantList& Values = Found.Values;
        Calls.push_back({Values[0].toInt(),
                         Values[1].toDouble(),
                         {TrimBlanks(Values[2].toString()), TrimBlanks(Values[3].toString()),
                          TrimBlanks(Values[4].toString()), TrimBlanks(Values[5].toString())}});
    }
    FRead += static_cast<int>(Calls.size());
    if (Before != FRuns.end()) {
        TRun& Run = Before->second;
        Run.Calls.insert(Run.Calls.end(), std::make_move_iterator(Calls.begin()), std::make_move_iterator(Calls.end()));
        Run.Oldest = Rows.back().Key;
    } else if (After) {
        TRun Run = std::move(Next->second);
        FRuns.erase(Next);
        Run.Calls.insert(Run.Calls.begin(), std::make_move_iterator(Calls.begin()),
                         std::make_move_iterator(Calls.end()));
        Run.Newest = Rows.front().Key;
        Before = FRuns.emplace(Start, std::move(Run)).first;
    } else {
        Before = FRuns.emplace(Start, TRun{std::move(Calls), Rows.front().Key, Rows.back().Key}).first;
    }
    // Two runs that meet are one: the next read on either side goes on from the outer keys.
    if (const auto Following = std::next(Before);
        Following != FRuns.end() && Before->first + static_cast<int>(Before->second.Calls.size()) == Following->first) {
        TRun& Run = Before->second;
        Run.Calls.insert(Run.Calls.end(), std::make_move_iterator(Following->second.Calls.begin()),
                         std::make_move_iterator(Following->second.Calls.end()));
        Run.Oldest = std::move(Following->second.Oldest);
        FRuns.erase(Following);
    }
    if (Before != FRuns.begin()) {
        const auto Preceding = std::prev(Before);
        if (Preceding->first + static_cast<int>(Preceding->second.Calls.size()) == Before->first) {
            TRun& Run = Preceding->second;
            Run.Calls.insert(Run.Calls.end(), std::make_move_iterator(Before->second.Calls.begin()),
                             std::make_move_iterator(Before->second.Calls.end()));
            Run.Oldest = std::move(Before->second.Oldest);
            FRuns.erase(Before);
        }
    }
}

int TMeiboHistory::RecNo(int Row) const
{
    const TCall* Found = Call(Row);
    return Found ? Found->RecNo : 0;
}

THistoryTexts TMeiboHistory::Texts(int Row) const
{
    const TCall* Found = Call(Row);
    return Found ? FormatTexts(Row + 1, Found->When, Found->Items) : THistoryTexts{QString::number(Row + 1)};
}

QList<int> LoadHistoryRecNos(TTable& RecvHis, const QString& Tel1, const QString& Tel2)
{
    TMeiboHistory History(Tel1, Tel2);
    History.Open(RecvHis);
    History.ReadAll(RecvHis);
    QList<int> RecNos;
    for (int Row = 0; History.Has(Row); ++Row)
        RecNos << History.RecNo(Row);
    return RecNos;
}

THistoryTexts HistoryRowTexts(TTable& RecvHis, int RecNo, int Position)
{
    TTableQuery Query;
    Query.Fields = {QStringLiteral("RecvDateTime"), QStringLiteral("Rank"), QStringLiteral("SelItem1"),
                    QStringLiteral("SelItem2"), QStringLiteral("SelItem3")};
    Query.Where = {{{QStringLiteral("RecNo"), TQueryOp::Equal, RecNo}}};
    Query.Limit = 1;
    const std::vector<TQueryRow> Rows = SelectRows(RecvHis, Query);
    if (Rows.empty()) {
        THistoryTexts Texts;
        Texts[0] = QString::number(Position);
        return Texts;
    }
    const QVariantList& Row = Rows.front().Values;
    std::array<QString, 4> Items;
    for (int I = 0; I < 4; ++I)
        Items[I] = TrimBlanks(Row[I + 1].toString());
    return FormatTexts(Position, Row[0].toDouble(), Items);
}
