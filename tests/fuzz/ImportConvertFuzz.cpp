// The import's conversion of one line's values into a call-history row and a directory entry, of
// any texts. A history row carries the moment its date and time fields write, a reason word as its
// code, a number cut to its columns; a directory entry keeps every character of its address in its
// place (cut only at the end of the last part), its lines as the file separated them, its
// coordinates as written, and refuses a line only for a coordinate that is no whole number.
//
// Input: the values (UTF-8) of item rows 1, 2, ... separated by 0x1E.

#include "FuzzSupport.h"
#include "main/common/CommonText.h"
#include "platform/db/TableDays.h"
#include "platform/text/Cp932.h"
#include "transfer/import/ImportStore.h"

namespace {

QString WithoutSpaces(QString Text)
{
    return Text.remove(QLatin1Char(' '));
}

bool IsWholeNumber(const QString& Text)
{
    bool Ok = false;
    (void)Text.toLongLong(&Ok);
    return Ok;
}

void CheckHistory(const QStringList& Values)
{
    TCallerRecord Record;
    const int Result = ConvertHistoryRow(Values, Record);
    VX_FUZZ_CHECK(Result == ImportStored || Result == ReasonDateFormat || Result == ReasonOther);
    if (Result != ImportStored)
        return;
    const QString Written = DigitsOnly(Values.value(HisItem::RecvDate)) + DigitsOnly(Values.value(HisItem::RecvTime));
    VX_FUZZ_CHECK_EQ(DaysToDateTime(Record.RecvDateTime).toString(QStringLiteral("yyyyMMddhhmmss")), Written);
    VX_FUZZ_CHECK(Record.Tel[0].size() <= TCallerRecord::TelWidth &&
                  Record.SchTel[0].size() <= TCallerRecord::SchTelWidth);
    if (Values.value(HisItem::Tel) == QStringLiteral("公衆電話"))
        VX_FUZZ_CHECK_EQ(Record.Tel[0], QString(CallerCodePublicPhone));
    VX_FUZZ_CHECK(Record.Division == 0 || Record.Division == 1);
}

void CheckDirectory(const QStringList& Values)
{
    TCallerRecord Record;
    const QDateTime Now(QDate(2026, 12, 11), QTime(18, 0, 1));
    const QString Coordinates[] = {TrimBlanks(Values.value(MeiboItem::Latitude)),
                                   TrimBlanks(Values.value(MeiboItem::Longitude))};
    const auto Counts = [](const QString& Text) {
        return !Text.isEmpty() && Text != QStringLiteral("0") && Text.size() <= 10;
    };
    try {
        ConvertDirectoryRow(Values, Record, nullptr, Now);
    } catch (const Exception&) {
        VX_FUZZ_CHECK((Counts(Coordinates[0]) && !IsWholeNumber(Coordinates[0])) ||
                      (Counts(Coordinates[1]) && !IsWholeNumber(Coordinates[1])));
        return;
    }
    const qint32 Read[] = {Record.Latitude, Record.Longitude};
    for (int I = 0; I < 2; ++I)
        if (Counts(Coordinates[I]) && Coordinates[I].toLongLong() <= 2147483647LL)
            VX_FUZZ_CHECK_EQ(Read[I], static_cast<qint32>(Coordinates[I].toLongLong()));

    // The address parts together, the cut's filling blank aside, begin as the file's three fields.
    // The blanks inside the fields count towards the last part's room like any character.
    const QString Written = TrimBlanks(Values.value(MeiboItem::Adrs1)) + TrimBlanks(Values.value(MeiboItem::Adrs2)) +
                            TrimBlanks(Values.value(MeiboItem::Adrs3));
    const QString Given = WithoutSpaces(Written);
    const QString Kept = WithoutSpaces(Record.Tdfkn + Record.Adrs1 + Record.Adrs2 + Record.Adrs3);
    VX_FUZZ_CHECK(Given.startsWith(Kept));
    if (Written.size() <= TCallerRecord::Adrs3Width)
        VX_FUZZ_CHECK_EQ(Kept, Given);
    VX_FUZZ_CHECK(Cp932Width(Record.Adrs1) <= TCallerRecord::Adrs1Width &&
                  Cp932Width(Record.Adrs2) <= TCallerRecord::Adrs2Width);

    QString Lines = TrimBlanks(Values.value(MeiboItem::Note));
    if (Lines.endsWith(QLatin1Char('\t')))
        Lines.chop(1);
    VX_FUZZ_CHECK_EQ(Record.Note.value_or(QStringList()).join(QLatin1Char('\t')), Lines);
    VX_FUZZ_CHECK(Record.PrivCorp == 0 || Record.PrivCorp == 1);
    // The day the entry was added is the file's, when it writes one, else today.
    const QDateTime Added = DaysToDateTime(Record.AddDateTime);
    const QString AddDate = DigitsOnly(Values.value(MeiboItem::AddDate));
    if (Added != Now)
        VX_FUZZ_CHECK_EQ(Added.toString(QStringLiteral("yyyyMMdd")), AddDate);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes = FuzzBytes(Data, Size);
    QStringList Values{QString()};
    for (const QByteArray& Piece : SplitInput(Bytes, "\x1e", MeiboItem::Last))
        Values.append(QString::fromUtf8(Piece));
    CheckHistory(Values);
    CheckDirectory(Values);
    return 0;
}
