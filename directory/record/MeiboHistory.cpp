#include "directory/record/MeiboHistory.h"

#include "calls/HisPager.h"
#include "main/common/CommonText.h"
#include "platform/db/TableQuery.h"

#include <algorithm>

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
    FRows.clear();
    FTail.clear();
    FAfter.clear();
    FTailAfter.clear();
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

bool TMeiboHistory::Has(int Row) const
{
    return Row >= 0 && Row < FCount &&
           (Row < static_cast<int>(FRows.size()) || Row >= FCount - static_cast<int>(FTail.size()));
}

void TMeiboHistory::ReadThrough(TTable& RecvHis, int Row)
{
    if (FEnded || Row < 0 || Row >= FCount || Has(Row))
        return;
    // The rows not read yet lie between the two ends' reads; neither end reads into the other's.
    const int Head = static_cast<int>(FRows.size());
    const int Tail = FCount - static_cast<int>(FTail.size());
    const int Gap = Tail - Head;
    if (Row - Head <= Tail - 1 - Row)
        ReadFrom(RecvHis, true, std::min(Gap, std::max(Batch, Row + 1 - Head)));
    else
        ReadFrom(RecvHis, false, std::min(Gap, std::max(Batch, Tail - Row)));
}

void TMeiboHistory::ReadAll(TTable& RecvHis)
{
    if (!FEnded && Read() < FCount)
        ReadFrom(RecvHis, true, FCount - Read());
}

void TMeiboHistory::ReadFrom(TTable& RecvHis, bool Newest, int Limit)
{
    TTableQuery Query;
    Query.Fields = {QStringLiteral("RecNo"),    QStringLiteral("RecvDateTime"), QStringLiteral("Rank"),
                    QStringLiteral("SelItem1"), QStringLiteral("SelItem2"),     QStringLiteral("SelItem3")};
    Query.Index = QStringLiteral("RecvDateTime");
    // Ties in time go by row id, so the oldest end's order is the newest end's reversed exactly.
    Query.Descending = Newest;
    Query.Where = FWhere;
    Query.After = Newest ? FAfter : FTailAfter;
    Query.Limit = Limit;
    Query.WalkOrder = FWalkTime;
    const std::vector<TQueryRow> Rows = SelectRows(RecvHis, Query);
    std::vector<TCall>& Into = Newest ? FRows : FTail;
    for (const TQueryRow& Found : Rows) {
        const QVariantList& Values = Found.Values;
        Into.push_back({Values[0].toInt(),
                        Values[1].toDouble(),
                        {TrimBlanks(Values[2].toString()), TrimBlanks(Values[3].toString()),
                         TrimBlanks(Values[4].toString()), TrimBlanks(Values[5].toString())}});
    }
    if (!Rows.empty())
        (Newest ? FAfter : FTailAfter) = Rows.back().Key;
    // Fewer rows than counted: calls were deleted meanwhile, and the rest of the panel stays blank.
    FEnded = static_cast<int>(Rows.size()) < Limit || Read() >= FCount;
}

const TMeiboHistory::TCall& TMeiboHistory::Call(int Row) const
{
    if (Row < static_cast<int>(FRows.size()))
        return FRows.at(Row);
    return FTail.at(FCount - 1 - Row);
}

int TMeiboHistory::RecNo(int Row) const
{
    return Call(Row).RecNo;
}

THistoryTexts TMeiboHistory::Texts(int Row) const
{
    const TCall& Found = Call(Row);
    return FormatTexts(Row + 1, Found.When, Found.Items);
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
