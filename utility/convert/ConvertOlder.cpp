// The converters of versions 1 to 6: their tables had other layouts, their ranks and divisions were
// free text, and a person's name lay in the same fields as a company's, told apart by the
// directory's person mark.

#include "main/common/CommonText.h"
#include "platform/db/Table.h"
#include "utility/convert/Convert.h"
#include "utility/convert/ConvertFrame.h"
#include "utility/convert/KnownNumbers.h"
#include "utility/convert/OlderData.h"
#include "utility/convert/OlderRules.h"

namespace Utility {

namespace {

// The directory's PrivCorp value for a person. It is read when telling a caller apart, and it is
// also written into every directory entry from versions 1 and 2.
const QString PersonMark = QStringLiteral("0");

// Whether a call from Key came from a person: a number (not a reason code) whose entry in the old
// directory bears the person mark. Without the directory every caller is a company.
bool IsPersonsNumber(int Version, TParadoxTable* Directory, const QString& Key)
{
    // A key that does not begin with '0' is taken as a reason code and is never looked up. Without
    // an open directory, every caller counts as a company.
    if (!Directory || !Directory->Active() || !Key.startsWith(u'0'))
        return false;
    // Version 6 kept two search numbers per entry, and a hit on either counts. Versions 4 and 5
    // kept one SchTel, and versions 1 to 3 kept TEL1.
    bool Found = false;
    if (Version == 6)
        Found =
            Directory->FindKey(QStringLiteral("SchTel1"), Key) || Directory->FindKey(QStringLiteral("SchTel2"), Key);
    else if (Version >= 4)
        Found = Directory->FindKey(QStringLiteral("SchTel"), Key);
    else
        Found = Directory->FindKey(QStringLiteral("TEL1"), Key);
    // The mark is read only after a key was found, from the directory's current row. Versions 1 to
    // 3 spell the field in capitals.
    return Found && SourceText(*Directory, Version >= 4 ? "PrivCorp" : "PRIVCORP") == PersonMark;
}

// All four name fields are written, empty ones included, so the pair that PlaceNames leaves blank
// is cleared as well.
void SetNames(TTable& Row, const TPlacedNames& Names)
{
    SetText(Row, "CorpKana", Names.CorpKana);
    SetText(Row, "CorpKanji", Names.CorpKanji);
    SetText(Row, "NameKana", Names.NameKana);
    SetText(Row, "NameKanji", Names.NameKanji);
}

// Fills one version-16 history row from the current source row. AxsDateTime is stamped with the
// conversion's moment, and the call's own time is carried in RecvDateTime.
void FillHistoryRow(int Version, TTable& Row, TParadoxTable& Source, TParadoxTable* Directory, double Now,
                    const TNameOverflowChoice& Choice)
{
    Row.FieldByName(QStringLiteral("AxsDateTime")).SetAsFloat(Now);
    // These defaults stand where a version lacks the data. Reading stays empty for versions 1 to
    // 3, Name stays empty for version 1, and Person stays false for versions 1 and 2.
    double When = 0;
    int Week = 0;
    QString SchTel;
    QString Tel;
    QString Reading;
    QString Name;
    bool Person = false;
    // Versions 4 to 6 named their fields as version 16 does; 1 to 3 in capitals.
    const bool Capitals = Version <= 3;
    if (!Capitals) {
        When = Source.FieldByName(QStringLiteral("RecvDateTime")).AsFloat();
        // Only version 6 stored the weekday. Versions 4 and 5 have it worked out from the call's
        // time.
        Week = Version == 6 ? Source.FieldByName(QStringLiteral("RecvWeek")).AsInteger() : WeekOfDays(When);
        SchTel = SourceText(Source, "SchTel");
        Tel = SourceText(Source, "Tel");
        Reading = SourceText(Source, "NameKana");
        Name = SourceText(Source, "NameKanji");
        // The search number is trimmed before the look-up, so padded blanks do not miss the
        // directory key.
        Person = IsPersonsNumber(Version, Directory, TrimBlanks(SchTel));
    } else {
        // Versions 1 to 3 kept the date and time as text, and the search number is derived from
        // the trimmed phone number rather than read.
        When = CallTime(SourceText(Source, "DATE"), SourceText(Source, "TIME"));
        Week = WeekOfDays(When);
        Tel = TrimBlanks(SourceText(Source, "TEL"));
        SchTel = HistorySearchNumber(Tel);
        // Version 1's history has no name field.
        if (Version >= 2)
            Name = SourceText(Source, "NAME");
        // Of versions 1 to 3, only version 3 keeps a person mark. Its directory is keyed by the
        // number's digits alone.
        Person = Version == 3 && IsPersonsNumber(Version, Directory, DigitsOnly(Tel, KeepDigits));
    }
    Row.FieldByName(QStringLiteral("RecvDateTime")).SetAsFloat(When);
    Row.FieldByName(QStringLiteral("RecvWeek")).SetAsInteger(Week);
    SetText(Row, "SchTel", SchTel);
    SetText(Row, "Tel", Tel);
    // For versions 1 to 3 no reading is passed, so PlaceNames gets only the name.
    SetNames(Row, PlaceNames(Reading, Name, Person, Choice));
    // Division and rank were free text in these versions and are brought to version-16 values.
    SetText(Row, "Division", NormalDivision(SourceText(Source, Capitals ? "DIVISION" : "Division")));
    SetText(Row, "Rank", NormalRank(SourceText(Source, Capitals ? "RANK" : "Rank")));
    SetText(Row, "SelItem1", SourceText(Source, Capitals ? "SELITEM1" : "SelItem1"));
    SetText(Row, "SelItem2", SourceText(Source, Capitals ? "SELITEM2" : "SelItem2"));
    SetText(Row, "SelItem3", SourceText(Source, Capitals ? "SELITEM3" : "SelItem3"));
}

// Version 6 offers both of an entry's numbers, while the others offer one and an empty second
// number. Knows skips the empty number.
bool IsKnownEntry(int Version, TKnownNumbers& Known, TParadoxTable& Source)
{
    if (Version == 6)
        return Known.Knows(SourceText(Source, "SchTel1"), SourceText(Source, "SchTel2"));
    return Known.Knows(SourceText(Source, Version >= 4 ? "SchTel" : "TEL1"), QString());
}

// Fills one version-16 directory entry from the current source entry. Fields a version never kept
// are written empty or zero, so nothing is left over from an earlier row.
void FillDirectoryRow(int Version, TTable& Row, TParadoxTable& Source, double Now, const TNameOverflowChoice& Choice)
{
    Row.FieldByName(QStringLiteral("AxsDateTime")).SetAsFloat(Now);
    // A field is read only when the version has it; otherwise the text is empty. For example,
    // Get("SchTel2", 6) on version 5 returns an empty string without touching the source table.
    const auto Get = [&Source, Version](const char* Name, int Since = 1) {
        return Version >= Since ? SourceText(Source, Name) : QString();
    };
    QString Rest;
    QString Reading;
    QString Name;
    QString PrivCorp;
    int Latitude = 0;
    int Longitude = 0;
    if (Version >= 4) {
        const bool Six = Version == 6;
        // Version 6 names its fields SchTel1, Tel1 and Pos, while versions 4 and 5 name them
        // SchTel, Tel and PostCode.
        SetText(Row, "SchTel1", SourceText(Source, Six ? "SchTel1" : "SchTel"));
        SetText(Row, "SchTel2", Get("SchTel2", 6));
        SetText(Row, "Tel1", SourceText(Source, Six ? "Tel1" : "Tel"));
        SetText(Row, "Tel2", Get("Tel2", 6));
        SetText(Row, "Pos", SourceText(Source, Six ? "Pos" : "PostCode"));
        SetText(Row, "Tdfkn", Get("Tdfkn"));
        SetText(Row, "Adrs1", Get("Adrs1"));
        Rest = Get("Adrs2");
        SetText(Row, "JisCode", Get("JisCode"));
        SetText(Row, "KajoCode", Get("KajoCode"));
        Reading = Get("NameKana");
        Name = Get("NameKanji");
        PrivCorp = Get("PrivCorp");
        SetText(Row, "Memo1", Get("Memo1"));
        SetText(Row, "Memo2", Get("Memo2"));
        SetText(Row, "EMail", Get("EMail", 6));
        SetText(Row, "Rank", NormalRank(Get("Rank")));
        Latitude = Source.FieldByName(QStringLiteral("Latitude")).AsInteger();
        Longitude = Source.FieldByName(QStringLiteral("Longitude")).AsInteger();
    } else {
        // Versions 1 to 3 had a single number pair: TEL1 goes to SchTel1 and TEL2 to Tel1, and the
        // second pair is cleared.
        SetText(Row, "SchTel1", Get("TEL1"));
        SetText(Row, "SchTel2", QString());
        SetText(Row, "Tel1", Get("TEL2"));
        SetText(Row, "Tel2", QString());
        SetText(Row, "Pos", Get("POS", 3));
        // The JIS address is trimmed and split into the prefecture and the rest.
        const TPrefectureSplit Place = SplitPrefecture(TrimBlanks(Get("ADRS_JIS")));
        SetText(Row, "Tdfkn", Place.Prefecture);
        SetText(Row, "Adrs1", Place.Rest);
        Rest = Get("ADRS_REST");
        SetText(Row, "JisCode", Get("JISCD", 2));
        SetText(Row, "KajoCode", Get("KAJOCD", 3));
        Reading = Get("KANA");
        Name = Get("KANJI");
        // Versions 1 and 2 knew no persons; their entries are marked as version 16 marks a person.
        PrivCorp = Version == 3 ? Get("PRIVCORP") : PersonMark;
        SetText(Row, "Memo1", Get("MEMO"));
        SetText(Row, "Memo2", QString());
        SetText(Row, "EMail", QString());
        SetText(Row, "Rank", NormalRank(Get("RANK")));
        // Only version 3 kept coordinates. Versions 1 and 2 leave both at 0.
        if (Version == 3) {
            Latitude = Source.FieldByName(QStringLiteral("LAT")).AsInteger();
            Longitude = Source.FieldByName(QStringLiteral("LON")).AsInteger();
        }
    }
    // Every version cut the rest of an address at 100 bytes, version 1 too: the table would cut
    // what lay beyond without a word.
    const TAddressRest Address = SplitAddressRest(Rest);
    SetText(Row, "Adrs2", Address.Adrs2);
    SetText(Row, "Adrs3", Address.Adrs3);
    SetText(Row, "Memo3", QString());
    SetText(Row, "PrivCorp", PrivCorp);
    // Versions 1 and 2 carry the person mark in PrivCorp, yet their names are placed as a
    // company's because Version >= 3 fails.
    SetNames(Row, PlaceNames(Reading, Name, Version >= 3 && PrivCorp == PersonMark, Choice));
    Row.FieldByName(QStringLiteral("Latitude")).SetAsInteger(Latitude);
    Row.FieldByName(QStringLiteral("Longitude")).SetAsInteger(Longitude);
    // Runs last, after every copied field, for the fields that no earlier version kept.
    SetNewEntryDefaults(Row, Now);
}

// Binds Version and Choice into the rules that RunConversion calls per row. Choice is held by
// reference, which is sound only because the run ends before this call returns.
void ConvertOlderVersion(const TConversionModule& Into, int Version, const QString& SourceFolder,
                         TConvertProgress& Progress, const TNameOverflowChoice& Choice)
{
    TDMVxRelvoOlder Older(Version);
    TConvertRules Rules;
    // Versions 1 and 2 keep no person mark, so their calls need no look-up.
    Rules.HistoryLooksUpDirectory = Version >= 3;
    Rules.FillHistoryRow = [Version, &Choice](TTable& Row, TParadoxTable& Source, TParadoxTable* Directory,
                                              double Now) {
        FillHistoryRow(Version, Row, Source, Directory, Now, Choice);
    };
    Rules.IsKnownEntry = [Version](TKnownNumbers& Known, TParadoxTable& Source) {
        return IsKnownEntry(Version, Known, Source);
    };
    Rules.FillDirectoryRow = [Version, &Choice](TTable& Row, TParadoxTable& Source, double Now) {
        FillDirectoryRow(Version, Row, Source, Now, Choice);
    };
    // Counting, posting, progress, pick lists and the settings hand-over all happen inside
    // RunConversion.
    RunConversion(Into, Older, SourceFolder, Progress, Rules);
}

} // namespace

// Each public converter only fixes its version number. All six share ConvertOlderVersion.
void ConvertVersion6(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice)
{
    ConvertOlderVersion(Into, 6, SourceFolder, Progress, Choice);
}

void ConvertVersion5(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice)
{
    ConvertOlderVersion(Into, 5, SourceFolder, Progress, Choice);
}

void ConvertVersion4(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice)
{
    ConvertOlderVersion(Into, 4, SourceFolder, Progress, Choice);
}

void ConvertVersion3(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice)
{
    ConvertOlderVersion(Into, 3, SourceFolder, Progress, Choice);
}

void ConvertVersion2(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice)
{
    ConvertOlderVersion(Into, 2, SourceFolder, Progress, Choice);
}

void ConvertVersion1(const TConversionModule& Into, const QString& SourceFolder, TConvertProgress& Progress,
                     const TNameOverflowChoice& Choice)
{
    ConvertOlderVersion(Into, 1, SourceFolder, Progress, Choice);
}

void ConvertEarlierVersion(const TConversionModule& Into, int Version, const QString& SourceFolder,
                           TConvertProgress& Progress, const TNameOverflowChoice& Choice)
{
    // Any Version other than 1 to 6 goes to ConvertVersion without a range check here, and Choice
    // is then unused.
    switch (Version) {
    case 6:
        ConvertVersion6(Into, SourceFolder, Progress, Choice);
        break;
    case 5:
        ConvertVersion5(Into, SourceFolder, Progress, Choice);
        break;
    case 4:
        ConvertVersion4(Into, SourceFolder, Progress, Choice);
        break;
    case 3:
        ConvertVersion3(Into, SourceFolder, Progress, Choice);
        break;
    case 2:
        ConvertVersion2(Into, SourceFolder, Progress, Choice);
        break;
    case 1:
        ConvertVersion1(Into, SourceFolder, Progress, Choice);
        break;
    default:
        ConvertVersion(Into, Version, SourceFolder, Progress);
        break;
    }
}

} // namespace Utility
