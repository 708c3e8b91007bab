// Stand-in for the address dictionary: a free-text address (full width, CP932) to the
// municipalities it names, their towns and their large offices, from the postal dictionary.
// rc: 0 found, 4 no kana or kanji in the address, 8 nothing found, 12 no dictionary, 2 a bad argument.

#include "peers/dic/PlaceIndex.h"
#include "peers/dic/PlacedexApi.h"
#include "platform/sys/FileVersionNote.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using TCityRecord = TPlacedexCity;
using TTownRecord = TPlacedexTown;

// One large office as PlacedexLargeList hands it back beside its town record; the static assert
// holds it at 124 bytes, so the caller's array and the stride of LargeOut[I] agree.
struct TLargeRecord
{
    char Kana[62];
    char Kanji[62];
};
static_assert(sizeof(TLargeRecord) == 124);

constexpr std::int32_t RcOk = 0;
constexpr std::int32_t RcBadArgument = 2;
constexpr std::int32_t RcBadAddress = 4;
constexpr std::int32_t RcNone = 8;
constexpr std::int32_t RcNoDictionary = 12;

using dicstore::TCityMatch;

// Also the identity of a municipality: FindCity rebuilds this record for each match and compares
// bytes with the caller's copy, so both sides must come from this one function for the same city.
TCityRecord MakeCity(const dicstore::TPlaceCity& City)
{
    TCityRecord Record{};
    dicstore::PutField(Record.JisCode, sizeof Record.JisCode, City.Code);
    dicstore::PutField(Record.PrefKana, sizeof Record.PrefKana, City.PrefKana);
    dicstore::PutField(Record.PrefKanji, sizeof Record.PrefKanji, dicstore::ToCp932(City.PrefName, 10));
    dicstore::PutField(Record.CityKana, sizeof Record.CityKana, dicstore::CutCp932(City.CityKana, 26));
    dicstore::PutField(Record.CityKanji, sizeof Record.CityKanji, dicstore::ToCp932(City.Name, 26));
    return Record;
}

// The matches of an address, or an rc.
std::int32_t Match(const char* Address, const char* DicFolder, std::vector<TCityMatch>& Matches)
{
    if (!Address)
        return RcBadArgument;
    // The CP932 address is turned into UTF-8 before the kana-or-kanji test, so an address without
    // either is answered with 4 before any dictionary is loaded.
    const std::string Utf8 = dicstore::Convert("UTF-8", "CP932", Address);
    if (!dicstore::HasKanaOrKanji(Utf8))
        return RcBadAddress;
    const dicstore::TPlaceIndex* Index = dicstore::LoadPlaceIndex(DicFolder);
    if (!Index)
        return RcNoDictionary;
    // The rc rests only on whether anything matched; the order of Matches is the order every list
    // export hands out.
    Matches = dicstore::MatchCities(*Index, Utf8);
    return Matches.empty() ? RcNone : RcOk;
}

// The match of the given city record among the address's matches.
const TCityMatch* FindCity(const std::vector<TCityMatch>& Matches, const void* Record)
{
    if (!Record)
        return nullptr;
    for (const TCityMatch& M : Matches) {
        TCityRecord Made = MakeCity(*M.City);
        // Compares the first 78 bytes (52 + 26, JisCode through CityKanji) and leaves out
        // Reserved, which a caller may hold anything in.
        if (std::memcmp(&Made, Record, offsetof(TCityRecord, Reserved)) == 0)
            return &M;
    }
    return nullptr;
}

// The towns the address goes on to name; while it names none yet, those its rest is the beginning of,
// so that a town half typed is offered.
std::vector<const dicstore::TPlaceTown*> TownsOf(const TCityMatch& M)
{
    std::vector<const dicstore::TPlaceTown*> Towns;
    // The address stops at the municipality, so all its towns are offered, save that a nameless
    // row is dropped once any town has a name: only a nameless row gives that row, 桜ケ丘 plus a
    // nameless row gives 桜ケ丘 alone.
    if (M.Rest.empty()) {
        // The code of the municipality alone is offered where it is all the municipality has (直島町).
        const auto& All = dicstore::TownsOf(*M.Index, *M.City);
        const bool Named =
            std::any_of(All.begin(), All.end(), [](const dicstore::TPlaceTown& Town) { return !Town.Name.empty(); });
        for (const dicstore::TPlaceTown& Town : All)
            if (!Named || !Town.Name.empty())
                Towns.push_back(&Town);
        return Towns;
    }
    Towns = dicstore::TownsNamed(*M.Index, *M.City, M.Rest);
    if (Towns.empty()) {
        // Nothing named in full: the rest is taken as the beginning of a town in match form, and
        // rows with an empty key are skipped so a half-typed name never brings in the
        // municipality's own code.
        const std::string Key = dicstore::TownMatchForm(M.Rest);
        for (const dicstore::TPlaceTown& Town : dicstore::TownsOf(*M.Index, *M.City))
            if (!Town.Key.empty() && dicstore::StartsWith(Town.Key, Key))
                Towns.push_back(&Town);
    }
    return Towns;
}

// An office is kept when either key begins with the other, so a rest that runs past the office's
// key (a block number after it) and one that stops short of it both match.
std::vector<const dicstore::TPlaceOffice*> OfficesOf(const TCityMatch& M)
{
    std::vector<const dicstore::TPlaceOffice*> Offices;
    const std::string Key = dicstore::TownMatchForm(M.Rest);
    for (const dicstore::TPlaceOffice& Office : dicstore::OfficesOf(*M.Index, *M.City))
        if (dicstore::StartsWith(Office.Key, Key) || dicstore::StartsWith(Key, Office.Key))
            Offices.push_back(&Office);
    return Offices;
}

} // namespace

VX_FILE_VERSION(1, 0, 0, 0);

// C linkage and default visibility keep the exported names unmangled and visible to the program's
// binding.
#define VX_EXPORT extern "C" __attribute__((visibility("default")))

// *Count is written on every path past the null check: 0 whenever Match fails before it fills
// Matches.
VX_EXPORT std::int32_t PlacedexJisCount(const char* Address, std::int32_t* Count, const char* DicFolder)
{
    if (!Count)
        return RcBadArgument;
    std::vector<TCityMatch> Matches;
    std::int32_t Rc = Match(Address, DicFolder, Matches);
    *Count = static_cast<std::int32_t>(Matches.size());
    return Rc;
}

// Copies at most Count records into Cities, in the order of the matches; on a failing rc nothing
// is copied and that rc is returned.
VX_EXPORT std::int32_t PlacedexJisList(const char* Address, void* Cities, std::int32_t Count, const char* DicFolder)
{
    std::vector<TCityMatch> Matches;
    if (!Cities || Count < 0)
        return RcBadArgument;
    std::int32_t Rc = Match(Address, DicFolder, Matches);
    auto* Out = static_cast<TCityRecord*>(Cities);
    for (std::int32_t I = 0; I < Count && static_cast<size_t>(I) < Matches.size(); ++I)
        Out[I] = MakeCity(*Matches[I].City);
    return Rc;
}

namespace {

// Shared by the town and large counts: the caller's city record is looked up in a fresh match of
// the address, so it must come from the same address and dictionary; *Count is zeroed first so
// each failure leaves 0.
std::int32_t Count(const char* Address, const void* City, std::int32_t* Count, const char* DicFolder, bool Larges)
{
    if (!Count)
        return RcBadArgument;
    *Count = 0;
    std::vector<TCityMatch> Matches;
    std::int32_t Rc = Match(Address, DicFolder, Matches);
    if (Rc != RcOk)
        return Rc;
    const TCityMatch* M = FindCity(Matches, City);
    if (!M)
        return RcNone;
    *Count = static_cast<std::int32_t>(Larges ? OfficesOf(*M).size() : TownsOf(*M).size());
    return *Count > 0 ? RcOk : RcNone;
}

// Writes Pos, Kana and Kanji, each bounded by the size of its own field.
void PutTown(TTownRecord& Record, const std::string& Code, const std::string& Kana, const std::string& Kanji)
{
    dicstore::PutField(Record.Pos, sizeof Record.Pos, Code);
    dicstore::PutField(Record.Kana, sizeof Record.Kana, Kana);
    dicstore::PutField(Record.Kanji, sizeof Record.Kanji, Kanji);
}

} // namespace

VX_EXPORT std::int32_t PlacedexTownCount(const char* Address, const void* City, std::int32_t* Out,
                                         const char* DicFolder)
{
    return Count(Address, City, Out, DicFolder, false);
}

VX_EXPORT std::int32_t PlacedexLargeCount(const char* Address, const void* City, std::int32_t* Out,
                                          const char* DicFolder)
{
    return Count(Address, City, Out, DicFolder, true);
}

// Copies up to Count towns in TownsOf's order, the list PlacedexTownCount measures, so a count
// followed by a list with the same address and city fill the buffer exactly.
VX_EXPORT std::int32_t PlacedexTownList(const char* Address, const void* City, void* Towns, std::int32_t Count,
                                        const char* DicFolder)
{
    std::vector<TCityMatch> Matches;
    if (!Towns || Count < 0)
        return RcBadArgument;
    std::int32_t Rc = Match(Address, DicFolder, Matches);
    if (Rc != RcOk)
        return Rc;
    const TCityMatch* M = FindCity(Matches, City);
    if (!M)
        return RcNone;
    auto* Out = static_cast<TTownRecord*>(Towns);
    const auto List = TownsOf(*M);
    for (std::int32_t I = 0; I < Count && static_cast<size_t>(I) < List.size(); ++I)
        PutTown(Out[I], List[I]->Code, List[I]->Kana, List[I]->Kanji);
    return RcOk;
}

// Each office fills two parallel arrays at one index: a town record with its code, kana and its
// town's name, and a large record with the office's own name; both buffers need Count entries.
VX_EXPORT std::int32_t PlacedexLargeList(const char* Address, const void* City, void* Towns, void* Larges,
                                         std::int32_t Count, const char* DicFolder)
{
    std::vector<TCityMatch> Matches;
    if (!Towns || !Larges || Count < 0)
        return RcBadArgument;
    std::int32_t Rc = Match(Address, DicFolder, Matches);
    if (Rc != RcOk)
        return Rc;
    const TCityMatch* M = FindCity(Matches, City);
    if (!M)
        return RcNone;
    auto* TownOut = static_cast<TTownRecord*>(Towns);
    auto* LargeOut = static_cast<TLargeRecord*>(Larges);
    const auto List = OfficesOf(*M);
    for (std::int32_t I = 0; I < Count && static_cast<size_t>(I) < List.size(); ++I) {
        PutTown(TownOut[I], List[I]->Code, List[I]->Kana, List[I]->Town);
        dicstore::PutField(LargeOut[I].Kanji, sizeof LargeOut[I].Kanji, List[I]->Kanji);
    }
    return RcOk;
}
