#include "directory/record/MeiboHistory.h"

#include "calls/HisPager.h"
#include "main/common/CommonText.h"
#include "platform/db/TableQuery.h"

#include <QSet>
#include <algorithm>

namespace {

// The last digit raised by one: every text that begins with Prefix sorts below it (digits only).
QString PrefixEnd(const QString& Prefix)
{
    QString End = Prefix;
    End.back() = QChar(End.back().unicode() + 1);
    return End;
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

QList<int> LoadHistoryRecNos(TTable& RecvHis, const QString& Tel1, const QString& Tel2)
{
    if (DigitsOnly(Tel1).isEmpty())
        return {};
    struct TFound
    {
        double When;
        int RecNo;
    };
    std::vector<TFound> Found;
    for (const QString& Tel : {Tel1, Tel2}) {
        const QString Digits = DigitsOnly(Tel);
        if (Digits.isEmpty())
            continue;
        // One seek on the search-number index: an entry that is an area code owns every call from that area.
        TTableQuery Query;
        Query.Fields = {QStringLiteral("SchTel"), QStringLiteral("RecvDateTime"), QStringLiteral("RecNo")};
        Query.Index = QStringLiteral("SchTel");
        Query.Where = {{{QStringLiteral("SchTel"), TQueryOp::GreaterOrEqual, Digits}},
                       {{QStringLiteral("SchTel"), TQueryOp::Less, PrefixEnd(Digits)}}};
        for (const TQueryRow& Row : SelectRows(RecvHis, Query))
            if (HistoryRowMatches(Row.Values[0].toString(), Tel1, Tel2))
                Found.push_back({Row.Values[1].toDouble(), Row.Values[2].toInt()});
    }
    std::sort(Found.begin(), Found.end(),
              [](const TFound& A, const TFound& B) { return A.When != B.When ? A.When > B.When : A.RecNo > B.RecNo; });
    QList<int> RecNos;
    QSet<int> Listed; // a row both numbers find is listed once
    for (const TFound& Row : Found)
        if (!Listed.contains(Row.RecNo)) {
            Listed.insert(Row.RecNo);
            RecNos << Row.RecNo;
        }
    return RecNos;
}

THistoryTexts HistoryRowTexts(TTable& RecvHis, int RecNo, int Position)
{
    THistoryTexts Texts;
    Texts[0] = QString::number(Position);
    TTableQuery Query;
    Query.Fields = {QStringLiteral("RecvDateTime"), QStringLiteral("Rank"), QStringLiteral("SelItem1"),
                    QStringLiteral("SelItem2"), QStringLiteral("SelItem3")};
    Query.Where = {{{QStringLiteral("RecNo"), TQueryOp::Equal, RecNo}}};
    Query.Limit = 1;
    const std::vector<TQueryRow> Rows = SelectRows(RecvHis, Query);
    if (Rows.empty())
        return Texts;
    const QVariantList& Row = Rows.front().Values;
    const double When = Row[0].toDouble();
    Texts[1] = HistoryDateText(When);
    Texts[2] = HistoryTimeText(When);
    for (int I = 1; I <= 4; ++I)
        Texts[I + 2] = TrimBlanks(Row[I].toString());
    return Texts;
}
