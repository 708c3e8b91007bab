/*
 * Wraps the area-code library Areadex.so for one search object. Search reduces a telephone number
 * to digits, then takes the area's municipality count from AreadexPrefix and one batch of
 * municipalities from AreadexCity2. ListTowns pages one municipality's towns through a
 * First/Next/Close handle. BuildHit joins that municipality and a chosen town into FHit. The calls
 * must come in that order: BuildHit reads the municipality ListTowns last listed, and City throws
 * while none is.
 */
#include "directory/dic/KykbnDicClass.h"

#include "directory/Dashrule.h"
#include "directory/DicField.h"
#include "directory/Geomark.h"
#include "directory/dic/AdrsHitRecord.h"
#include "directory/dic/DicLibrary.h"
#include "main/common/CommonText.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstring>

namespace {

const QString LibraryName = QStringLiteral("Areadex.so");

template <std::size_t N> QString Text(const char (&Field)[N])
{
    return FixedFieldText(Field, static_cast<int>(N));
}

} // namespace

TKykbnSearch::TKykbnSearch(const QString& LibraryFolder, const QString& DicFolder)
    : FLibraryFolder(DicLibraryFolder(LibraryFolder)), FDicFolder(DicLibraryFolder(DicFolder))
{
    LoadDicLibrary<EAreadexError>(FLibrary, FLibraryFolder, LibraryName);
    BindDicProc<EAreadexError>(FLibrary, FAreadexPrefix, "AreadexPrefix", LibraryName);
    BindDicProc<EAreadexError>(FLibrary, FAreadexCity2, "AreadexCity2", LibraryName);
    BindDicProc<EAreadexError>(FLibrary, FAreadexTown2First, "AreadexTown2First", LibraryName);
    BindDicProc<EAreadexError>(FLibrary, FAreadexTown2Close, "AreadexTown2Close", LibraryName);
    BindDicProc<EAreadexError>(FLibrary, FAreadexTown2Next, "AreadexTown2Next", LibraryName);
    BindDicProc<EAreadexError>(FLibrary, FAreadexTown2Prev, "AreadexTown2Prev", LibraryName);
}

TKykbnSearch::~TKykbnSearch()
{
    // The lists hold copies of library records; the library this object loaded is freed last.
    FCities.clear();
    FTowns.clear();
    FLibrary.Free();
}

QString TKykbnSearch::Hyphenate(const QString& Number) const
{
    // The hyphenation library keeps a use count. The free below balances this load on success and
    // on a load error, which both leave the count raised, but not on a bind error.
    const int Loaded = LoadHyphenLibrary(FLibraryFolder, FDicFolder);
    const QString Result = FormatTelHyphen(Number, FDicFolder);
    if (Loaded != HyphenRcBindError)
        FreeHyphenLibrary();
    // FormatTelHyphen falls back to the trimmed number, so this never fails; the result is cut to
    // 13 CP932 bytes, one short of TelCapacity.
    return Cp932Left(Result, TKykbnHitRecord::TelCapacity - 1);
}

int TKykbnSearch::Search(const QString& Number, QString* Hyphenated)
{
    const QString Digits = DigitsOnly(Number);
    // Input without a digit is an error, not a code.
    if (Digits.isEmpty())
        throw EKykbnSearchError(QStringLiteral("検索電話番号が未入力です"));
    FNumber = Digits;
    const QByteArray Bytes = Cp932Encode(Digits);
    const QByteArray Dic = PathBytes(FDicFolder);
    char Prefix[14] = {};
    std::int16_t Count = 0;
    std::int32_t Rc = FAreadexPrefix(Bytes.constData(), Prefix, &Count, Dic.constData());
    // 4 and 8 are answers: they return before hyphenation and before the lists are rebuilt. Every
    // other nonzero code throws.
    if (Rc == 4 || Rc == 8)
        return Rc;
    if (Rc != 0)
        RaiseDicCallError<EAreadexError>("AreadexPrefix", LibraryName, Rc);
    if (Hyphenated)
        *Hyphenated = Hyphenate(Digits);
    FListedCity = -1;
    FTowns.clear();
    // AreadexCity2 takes no count, so it gets one full zeroed batch of 20 records to fill.
    FCities = QList<TAreadexCity>(Batch, TAreadexCity{});
    Rc = FAreadexCity2(Bytes.constData(), FCities.data(), Dic.constData());
    if (Rc != 0)
        RaiseDicCallError<EAreadexError>("AreadexCity2", LibraryName, Rc);
    // The library fills at most one batch: a longer list shows its first entries, never empty rows.
    FCityTotal = std::clamp<int>(Count, 0, MaxRecords);
    // With 35 in Count, FCityTotal is 35 and 20 rows stay; with 3, three rows stay; a negative
    // count leaves none.
    FCities.resize(std::min(FCityTotal, Batch));
    return 0;
}

int TKykbnSearch::ListTowns(int CityIndex)
{
    // A repeat for the listed municipality keeps the towns already fetched.
    if (CityIndex == FListedCity)
        return 0;
    const TAreadexCity& Listed = City(CityIndex);
    // The index is marked as listed before fetching, so a repeat call for it answers 0 even if
    // this fetch found no towns or threw.
    FListedCity = CityIndex;
    FTowns.clear();
    const int Count = std::clamp<int>(Listed.TownCount, 0, MaxRecords);
    if (Count == 0)
        return 8;
    // The town total comes from the municipality record; the list is sized for it up front and
    // filled batch by batch.
    FTowns = QList<TAreadexTown>(Count, TAreadexTown{});
    TAreadexTown Buffer[Batch];
    std::memset(Buffer, 0, sizeof Buffer);
    std::int32_t Rc = 0;
    // The first batch arrives with the handle. Rc 1 means more batches follow, 0 that this batch
    // is the last, and 8 that there are none.
    void* Handle =
        FAreadexTown2First(Cp932Encode(FNumber).constData(), &Listed, Buffer, &Rc, PathBytes(FDicFolder).constData());
    if (Rc == 8) {
        // The handle is closed on every way out, including before each throw.
        if (Handle)
            FAreadexTown2Close(Handle);
        return 8;
    }
    if (Rc != 0 && Rc != 1) {
        if (Handle)
            FAreadexTown2Close(Handle);
        RaiseDicCallError<EAreadexError>("AreadexTown2First", LibraryName, Rc);
    }
    int Received = 0;
    while (true) {
        // For 45 towns the batches give 20, 20 and 5; rows past the count in the last buffer are
        // dropped.
        const int Take = std::min(Batch, Count - Received);
        std::copy(Buffer, Buffer + Take, FTowns.begin() + Received);
        Received += Take;
        // A library that keeps answering "more" past the city's town count is not followed further.
        if (Rc != 1 || Received >= Count)
            break;
        std::memset(Buffer, 0, sizeof Buffer);
        // Negative codes end the loop like 0; codes above 1 throw.
        Rc = FAreadexTown2Next(Handle, Buffer);
        if (Rc > 1) {
            if (Handle)
                FAreadexTown2Close(Handle);
            RaiseDicCallError<EAreadexError>("AreadexTown2Next", LibraryName, Rc);
        }
    }
    if (Handle)
        FAreadexTown2Close(Handle);
    return 0;
}

const TAreadexCity& TKykbnSearch::City(int Index) const
{
    if (FCities.isEmpty())
        throw EKykbnSearchError(QStringLiteral("市区郡町村検索の結果がありません"));
    if (Index < 0 || Index >= FCities.size())
        throw ERangeError(QStringLiteral("市区郡町村の番号が範囲外です"));
    return FCities[Index];
}

const TAreadexTown& TKykbnSearch::Town(int Index) const
{
    if (FTowns.isEmpty())
        throw EKykbnSearchError(QStringLiteral("町大字検索の結果がありません"));
    if (Index < 0 || Index >= FTowns.size())
        throw ERangeError(QStringLiteral("町大字の番号が範囲外です"));
    return FTowns[Index];
}

const TKykbnHitRecord& TKykbnSearch::BuildHit(int TownIndex, bool WithCoordinates)
{
    FHit = TKykbnHitRecord{};
    const TAreadexCity& Listed = City(FListedCity);
    // A negative TownIndex builds the entry of the municipality alone, without postal code, town
    // name or town code.
    const TAreadexTown* ListedTown = TownIndex >= 0 ? &Town(TownIndex) : nullptr;
    FHit.Tel = Hyphenate(FNumber);
    if (ListedTown)
        FHit.Pos = HitField(FormatPostalCode(Text(ListedTown->Pos)), TAdrsHitRecord::PosCapacity);
    // The municipality's kanji name carries its prefecture; SplitPrefecture separates the two into
    // their own fields.
    TPrefectureSplit Split = SplitPrefecture(Text(Listed.Kanji));
    FHit.TdfknKanji = HitField(Split.Prefecture, TAdrsHitRecord::PrefCapacity);
    FHit.CityKanji = HitField(Split.Rest, TAdrsHitRecord::CityCapacity);
    if (ListedTown)
        FHit.TownKanji = HitField(Text(ListedTown->Kanji), TAdrsHitRecord::TownCapacity);
    FHit.JisCode = HitField(Text(Listed.JisCode), TAdrsHitRecord::JisCodeCapacity);
    // The town code is the six characters from index 5 of the town's code field: from
    // "12345678901" it takes "678901".
    if (ListedTown)
        FHit.KajoCode = HitField(Text(ListedTown->Codes).mid(5, 6), TAdrsHitRecord::KajoCodeCapacity);
    if (ListedTown && WithCoordinates) {
        // ApplyCoordinates works on the address record type, so the fields are copied across and
        // back. Names, kana and postal code come back from it, while the codes stay as built here.
        TAdrsHitRecord Hit;
        Hit.JisCode = FHit.JisCode;
        Hit.KajoCode = FHit.KajoCode;
        Hit.Pos = FHit.Pos;
        Hit.TdfknKanji = FHit.TdfknKanji;
        Hit.CityKanji = FHit.CityKanji;
        Hit.TownKanji = FHit.TownKanji;
        ApplyCoordinates(Hit, FLibraryFolder, FDicFolder, true);
        FHit.Pos = Hit.Pos;
        FHit.TdfknKana = Hit.TdfknKana;
        FHit.TdfknKanji = Hit.TdfknKanji;
        FHit.CityKana = Hit.CityKana;
        FHit.CityKanji = Hit.CityKanji;
        FHit.TownKana = Hit.TownKana;
        FHit.TownKanji = Hit.TownKanji;
        FHit.Latitude = Hit.Latitude;
        FHit.Longitude = Hit.Longitude;
    }
    return FHit;
}
