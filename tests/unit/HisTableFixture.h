/*
 * Builds call-history data for tests and benchmarks: a row record, a weekday helper, a generator
 * of repeatable rows, and an appender that writes rows into an open table in one transaction. The
 * data-module wrapper creates and opens the history table, and for its whole lifetime it points
 * the program-wide DMVxRelvo16 at its own module. Callers take the table from the wrapper and pass
 * it, with a row maker, to the appender.
 */
#pragma once

#include "main/tables/DBInfo.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QDir>
#include <QStringList>
#include <functional>

// Call-history tables made up for tests and benchmarks.
struct THisFixtureRow
{
    // Day number counted from 1899-12-30, the same base the weekday helper uses.
    double When = 0;
    QString Tel;
    QString CorpKana;
    QString CorpKanji;
    QString NameKana;
    QString NameKanji;
    QString Division = QStringLiteral("0");
    QString Rank;
};

// Sunday 1 .. Saturday 7 of a table date-time.
inline int FixtureWeekday(double Days)
{
    // Qt numbers Monday 1 to Sunday 7, so taking it modulo 7 and adding 1 turns Sunday into 1; day
    // 45000 is 2023-03-15, a Wednesday, giving 3 % 7 + 1 = 4.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(Days)).dayOfWeek() % 7 + 1;
}

// A generated row: three calls share each time stamp, so that page edges fall inside equal times.
inline THisFixtureRow GeneratedRow(int I, double FirstDay = 45000.0)
{
    static const QStringList Kana{QStringLiteral("ｱｵｲｼｮｳｼﾞ"), QStringLiteral("ｶﾜｲ"), QStringLiteral("ｻｸﾗﾃﾞﾝｷ")};
    static const QStringList Kanji{QStringLiteral("青井商事"), QStringLiteral("河井工務店"),
                                   QStringLiteral("さくら電機株式会社")};
    static const QStringList Names{QStringLiteral("山田太郎"), QStringLiteral("佐藤花子"), QStringLiteral("鈴木一郎")};
    THisFixtureRow Row;
    // I / 3 is integer division and 1/96 of a day is 15 minutes; for example, I = 7 lands 30
    // minutes after FirstDay.
    Row.When = FirstDay + (I / 3) * (1.0 / 96); // every quarter of an hour
    // The number is padded to eight digits after "03"; for example, I = 2 gives 10000014 and
    // "0310000014".
    const QString Digits = QStringLiteral("03%1").arg(10000000 + I * 7 % 90000000, 8, 10, QLatin1Char('0'));
    // Rows with I % 17 == 5 get the code letter "P"; the others are dashed as 2, 4 and 4 digits,
    // such as "03-1000-0014".
    Row.Tel = I % 17 == 5 ? QStringLiteral("P") : Digits.left(2) + u'-' + Digits.mid(2, 4) + u'-' + Digits.mid(6);
    Row.CorpKana = Kana[I % 3];
    Row.CorpKanji = Kanji[I % 3];
    Row.NameKana = QStringLiteral("ﾔﾏﾀﾞ");
    Row.NameKanji = Names[I % 3];
    Row.Division = I % 2 ? QStringLiteral("1") : QStringLiteral("0");
    Row.Rank = I % 5 == 0 ? QStringLiteral("Ａ") : QString();
    return Row;
}

// Appends rows to the open table, RecNo continuing from the last one, in one transaction.
inline void AppendHistoryRows(TTable& Table, int Count, const std::function<THisFixtureRow(int)>& Make)
{
    Table.SetIndexName(QString());
    Table.Last();
    // An empty table starts at RecNo 0; otherwise numbering continues one past the last row's
    // RecNo.
    int RecNo = Table.IsEmpty() ? 0 : Table.FieldByName(QStringLiteral("RecNo")).AsInteger() + 1;
    // The appended rows are committed together at the end of the loop.
    TTableTransaction Transaction(Table);
    for (int I = 0; I < Count; ++I) {
        const THisFixtureRow Row = Make(I);
        Table.Append();
        Table.FieldByName(QStringLiteral("RecNo")).SetAsInteger(RecNo++);
        Table.FieldByName(QStringLiteral("AxsDateTime")).SetAsFloat(Row.When);
        Table.FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(Row.When);
        Table.FieldByName(QStringLiteral("RecvWeek")).SetAsInteger(FixtureWeekday(Row.When));
        QString Digits;
        for (QChar C : Row.Tel)
            if (C.isDigit())
                Digits += C;
        // The search number keeps only the digits, so "03-1000-0014" becomes "0310000014"; "P" is
        // stored as it is.
        Table.FieldByName(QStringLiteral("SchTel")).SetAsString(Row.Tel == u"P" ? Row.Tel : Digits);
        Table.FieldByName(QStringLiteral("Tel")).SetAsString(Row.Tel);
        Table.FieldByName(QStringLiteral("CorpKana")).SetAsString(Row.CorpKana);
        Table.FieldByName(QStringLiteral("CorpKanji")).SetAsString(Row.CorpKanji);
        Table.FieldByName(QStringLiteral("NameKana")).SetAsString(Row.NameKana);
        Table.FieldByName(QStringLiteral("NameKanji")).SetAsString(Row.NameKanji);
        Table.FieldByName(QStringLiteral("Division")).SetAsString(Row.Division);
        Table.FieldByName(QStringLiteral("Rank")).SetAsString(Row.Rank);
        Table.Post();
    }
    Transaction.Commit();
}

// A data module over Folder with the call history's table created (and left closed).
class THisFixtureData
{
public:
    // Code that reaches the history through DMVxRelvo16 sees this fixture's module and table.
    explicit THisFixtureData(const QString& Folder) : Module(Folder, Folder)
    {
        DMVxRelvo16 = &Module;
        Module.CreateRecvHisTable();
        Module.OpenRecvHis();
    }
    // Closes and frees the table in the reverse of setup, then clears the global pointer so it no
    // longer points at this module.
    ~THisFixtureData()
    {
        Module.CloseRecvHis();
        Module.FreeRecvHisTable();
        DMVxRelvo16 = nullptr;
    }
    TTable& Table() { return *Module.RecvHis(); }
    TDMVxRelvo16 Module;
};
