// The dictionary file as the address stand-ins load it, of any bytes: a file that is no dictionary
// loads as none, and whatever loads answers an address only with its own municipalities and towns,
// the rest of the address a true tail of what was asked.

#include "FuzzSupport.h"
#include "peers/dic/PlaceIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // The file opened from memory as the stand-ins open it from disk: read-only, the same first check.
    sqlite3* Db = nullptr;
    auto* Copy = static_cast<unsigned char*>(sqlite3_malloc64(Size));
    if (sqlite3_open_v2(":memory:", &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK || Copy == nullptr) {
        sqlite3_free(Copy);
        sqlite3_close(Db);
        return 0;
    }
    std::memcpy(Copy, Data, Size);
    const unsigned Flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY;
    if (sqlite3_deserialize(Db, "main", Copy, static_cast<sqlite3_int64>(Size), static_cast<sqlite3_int64>(Size),
                            Flags) != SQLITE_OK ||
        sqlite3_exec(Db, "PRAGMA query_only=1; SELECT 1 FROM city LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(Db);
        return 0;
    }
    const std::unique_ptr<dicstore::TPlaceIndex> Owned = dicstore::ReadPlaceIndex(Db);
    const dicstore::TPlaceIndex* Index = Owned.get();
    for (const auto& [Name, Cities] : Index->Areas)
        for (size_t At : Cities)
            VX_FUZZ_CHECK(At < Index->Cities.size());
    size_t Tried = 0;
    for (const dicstore::TPlaceCity& City : Index->Cities) {
        if (++Tried > 64)
            break;
        for (const std::string& Address : {City.PrefName + City.Name, City.Name, City.PrefName}) {
            const std::string Normalised = dicstore::NormalisePlace(Address);
            for (const dicstore::TCityMatch& M : dicstore::MatchCities(*Index, Address)) {
                VX_FUZZ_CHECK(M.City >= Index->Cities.data() && M.City < Index->Cities.data() + Index->Cities.size());
                VX_FUZZ_CHECK(M.Rest.size() <= Normalised.size());
                VX_FUZZ_CHECK(Normalised.compare(Normalised.size() - M.Rest.size(), M.Rest.size(), M.Rest) == 0);
                // A town is named by its match form: numerals in one script, no 大字 or 字 before it.
                const std::string Rest = dicstore::TownMatchForm(M.Rest);
                for (const dicstore::TPlaceTown* Town : dicstore::TownsNamed(*Index, *M.City, M.Rest))
                    VX_FUZZ_CHECK(Town->Key == dicstore::TownMatchForm(Town->Norm) &&
                                  Rest.find(Town->Key) != std::string::npos);
            }
        }
    }
    return 0;
}
