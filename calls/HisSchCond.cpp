#include "calls/HisSchCond.h"

#include "main/common/CommonText.h"
#include "platform/db/Collation.h"

#include <QStringList>
#include <cmath>

namespace {

bool IsDateRange(const THistorySearchCondition& Condition)
{
    return Condition.FromDate > 0 && Condition.ToDate > 0;
}

struct TTextTest
{
    QString Column;
    QString Wanted;
    QString THistoryRowKeys::*Field;
};

// The text tests that apply, in the order OR mode tries them.
QList<TTextTest> TextTests(const THistorySearchCondition& Condition)
{
    QList<TTextTest> Tests;
    const QString Tel = DigitsOnly(TrimBlanks(Condition.Tel));
    if (!TrimBlanks(Condition.Tel).isEmpty())
        Tests.append({QStringLiteral("SchTel"), Tel, &THistoryRowKeys::SchTel});
    const std::pair<QString, const QString*> Names[] = {
        {QStringLiteral("CorpKana"), &Condition.CorpKana},
        {QStringLiteral("CorpKanji"), &Condition.CorpKanji},
        {QStringLiteral("NameKana"), &Condition.NameKana},
        {QStringLiteral("NameKanji"), &Condition.NameKanji},
    };
    QString THistoryRowKeys::*const Fields[] = {&THistoryRowKeys::CorpKana, &THistoryRowKeys::CorpKanji,
                                                &THistoryRowKeys::NameKana, &THistoryRowKeys::NameKanji};
    for (int I = 0; I < 4; ++I) {
        const QString Wanted = Cp932Fold(TrimBlanks(*Names[I].second));
        if (!Wanted.isEmpty())
            Tests.append({Names[I].first, Wanted, Fields[I]});
    }
    return Tests;
}

bool TextTestHolds(const TTextTest& Test, const THistoryRowKeys& Row)
{
    // A number condition of letters only has no digits left; it then matches no row.
    if (Test.Wanted.isEmpty())
        return false;
    // Both sides compare as their CP932 bytes: an input method on this system and a CP932 file may
    // write one character differently.
    return Cp932Fold(TrimBlanks(Row.*Test.Field)).startsWith(Test.Wanted, Qt::CaseSensitive);
}

bool DateTestHolds(const THistorySearchCondition& Condition, const THistoryRowKeys& Row)
{
    const double Day = std::trunc(Row.RecvDateTime);
    return Day >= Condition.FromDate && Day <= Condition.ToDate;
}

} // namespace

void THistorySearchCondition::CutToWidths()
{
    Tel = MbcsLeft(Tel, TelWidth);
    CorpKana = MbcsLeft(CorpKana, CorpKanaWidth);
    CorpKanji = MbcsLeft(CorpKanji, CorpKanjiWidth);
    NameKana = MbcsLeft(NameKana, NameKanaWidth);
    NameKanji = MbcsLeft(NameKanji, NameKanjiWidth);
}

bool ConditionMatches(const THistorySearchCondition& Condition, const THistoryRowKeys& Row)
{
    if (!Condition.HasConditions)
        return true;
    const bool Dates = IsDateRange(Condition);
    const QList<TTextTest> Tests = TextTests(Condition);
    if (Condition.OrMode) {
        if (Dates && DateTestHolds(Condition, Row))
            return true;
        for (const TTextTest& Test : Tests)
            if (TextTestHolds(Test, Row))
                return true;
        return false;
    }
    if (Dates && !DateTestHolds(Condition, Row))
        return false;
    for (const TTextTest& Test : Tests)
        if (!TextTestHolds(Test, Row))
            return false;
    return true;
}

bool WeekdaysIgnored(const THistorySearchCondition& Condition)
{
    return Condition.HasConditions && Condition.FromDate != 0 && Condition.ToDate != 0;
}

bool HistoryRowMatches(const THistorySearchCondition& Condition, const TWeekdayButtons& Weekdays,
                       const THistoryRowKeys& Row)
{
    if (!ConditionMatches(Condition, Row))
        return false;
    if (WeekdaysIgnored(Condition) || Weekdays.AllWeek)
        return true;
    return Row.RecvWeek >= 1 && Row.RecvWeek <= 7 && Weekdays.Days[Row.RecvWeek];
}

bool HistoryFilterPassesAll(const THistorySearchCondition& Condition, const TWeekdayButtons& Weekdays)
{
    return !Condition.HasConditions && Weekdays.AllWeek;
}

TQueryConditions HistoryQueryConditions(const THistorySearchCondition& Condition, const TWeekdayButtons& Weekdays)
{
    TQueryConditions Where;
    if (HistoryFilterPassesAll(Condition, Weekdays))
        return Where;
    if (Condition.HasConditions) {
        QList<TQueryCondition> Texts;
        for (const TTextTest& Test : TextTests(Condition)) {
            // A number of letters only has no digits left and matches no row: no condition in a group.
            if (!Test.Wanted.isEmpty())
                Texts.append({Test.Column, TQueryOp::Begins, Test.Wanted});
            else if (!Condition.OrMode)
                Where.append(QList<TQueryCondition>());
        }
        // A whole day from FromDate to ToDate: from its start up to the start of the day after, the
        // row test's truncation of positive days.
        QList<TQueryCondition> Dates;
        if (IsDateRange(Condition))
            Dates = {{QStringLiteral("RecvDateTime"), TQueryOp::GreaterOrEqual, Condition.FromDate},
                     {QStringLiteral("RecvDateTime"), TQueryOp::Less, Condition.ToDate + 1}};
        if (!Condition.OrMode) {
            for (const TQueryCondition& Each : Dates + Texts)
                Where.append(QList<TQueryCondition>{Each});
        } else if (Dates.isEmpty()) {
            Where.append(Texts);
        } else {
            // Either the whole range or a text: each bound of the range or a text.
            for (const TQueryCondition& Bound : Dates)
                Where.append(QList<TQueryCondition>{Bound} + Texts);
        }
    }
    if (!WeekdaysIgnored(Condition) && !Weekdays.AllWeek) {
        QVariantList Days;
        for (int Day = 1; Day <= 7; ++Day)
            if (Weekdays.Days[Day])
                Days << Day;
        Where.append(QList<TQueryCondition>{{QStringLiteral("RecvWeek"), TQueryOp::In, Days}});
    }
    return Where;
}
