// vxareacheck: puts the numbering plan's areas (ExchangeAreas.tsv: each area's municipalities and the
// first digits of the numbers it takes, and the municipalities' codes) and the geocoder's answers for the ten-digit
// numbers into the postal dictionary, and fails when the table falls short of Japan Post's list: every municipality of
// an area must be one the dictionary lists, every municipality it lists must lie in some area, and
// every band must lead to an area.
//   vxareacheck TABLE DICFOLDER
//   vxareacheck --samples        (one landline number of each area, for the tests)

#include "peers/dic/AreaGeocode.h"
#include "peers/dic/DicStore.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An area of the numbering plan: its area code and name, and its municipalities in order.
struct TArea
{
    std::string Key; // the area code and the name: one name may serve two area codes
    std::vector<std::pair<std::string, std::string>> Cities; // prefecture, municipality
};

// The first digits of a number (0 and the area code, then the local exchange's) that one area takes.
struct TBand
{
    std::string First, Last, Except, Key;
};

std::string AreaKey(const std::string& Code, const std::string& Name)
{
    return Code + ":" + Name;
}

// A municipality's local-government code, by which a prefecture's municipalities are listed.
struct TCityCode
{
    std::string Pref, City, Code;
};

bool ReadTable(const char* Path, std::vector<TArea>& Areas, std::vector<TBand>& Bands, std::vector<TCityCode>& Codes)
{
    std::ifstream In(Path);
    if (!In)
        return false;
    std::map<std::string, size_t> Index;
    std::string Line;
    while (std::getline(In, Line)) {
        if (Line.empty() || Line[0] == '#')
            continue;
        std::vector<std::string> Fields;
        std::istringstream Split(Line);
        for (std::string Field; std::getline(Split, Field, '\t');)
            Fields.push_back(Field);
        if (Fields.size() == 5 && Fields[0] == "M") {
            const std::string Key = AreaKey(Fields[1], Fields[2]);
            auto [At, New] = Index.emplace(Key, Areas.size());
            if (New)
                Areas.push_back({Key, {}});
            Areas[At->second].Cities.emplace_back(Fields[3], Fields[4]);
        } else if (Fields.size() == 6 && Fields[0] == "B") {
            Bands.push_back({Fields[1], Fields[2], Fields[3], AreaKey(Fields[4], Fields[5])});
        } else if (Fields.size() == 4 && Fields[0] == "J") {
            Codes.push_back({Fields[1], Fields[2], Fields[3]});
        } else {
            std::fprintf(stderr, "vxareacheck: %s: neither an area's municipality, a band nor a code: %s\n", Path,
                         Line.c_str());
            return false;
        }
    }
    return true;
}

// A run of prefixes (the five digits after the trunk 0 of a ten-digit number) with one answer.
struct TExchangeRun
{
    int First = 0, Last = 0;
    dicstore::TGeocodedNumber Answer;
};

// What the geocoder says of the ten-digit numbers: every Japanese description it has for a
// landline, and the answer for each prefix of five digits, which is all that libphonenumber reads
// of such a number. A prefix whose first and last numbers it answers differently is left out of
// the runs, so that Areadex.so asks the geocoder itself for it.
struct TGeocoded
{
    std::map<std::string, std::string> Areas; // area -> the first number found in it
    std::vector<TExchangeRun> Runs;
};

TGeocoded GeocodeAll()
{
    TGeocoded Out;
    for (int Prefix = 0; Prefix < 100000; ++Prefix) {
        char Low[16], High[16];
        std::snprintf(Low, sizeof Low, "0%05d0000", Prefix);
        std::snprintf(High, sizeof High, "0%05d9999", Prefix);
        const dicstore::TGeocodedNumber Answer = dicstore::GeocodeNumber(Low);
        if (Answer.Landline && !Answer.Area.empty() && Answer.Area != "日本")
            Out.Areas.emplace(Answer.Area, Low);
        // Numbers that begin with 00 or the international prefix 010 the library reads otherwise;
        // Areadex.so leaves them to it.
        if (Prefix < 11000 || !(dicstore::GeocodeNumber(High) == Answer))
            continue;
        if (!Out.Runs.empty() && Out.Runs.back().Last == Prefix - 1 && Out.Runs.back().Answer == Answer)
            Out.Runs.back().Last = Prefix;
        else
            Out.Runs.push_back({Prefix, Prefix, Answer});
    }
    return Out;
}

// Makes a table anew and prepares the statement that fills it.
bool NewTable(sqlite3* Db, const char* Schema, const char* InsertSql, sqlite3_stmt*& Insert)
{
    const bool Made = sqlite3_exec(Db, Schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_prepare_v2(Db, InsertSql, -1, &Insert, nullptr) == SQLITE_OK && Made;
}

// exchange: First, Last (a run of prefixes), Valid (a number of the plan), Area (the geocoder's
// Japanese description), Pref (0-46 or -1, from its English one)
bool WriteRuns(sqlite3* Db, const std::vector<TExchangeRun>& Runs)
{
    sqlite3_stmt* Insert = nullptr;
    bool Written = NewTable(Db,
                            "DROP TABLE IF EXISTS exchange;"
                            " CREATE TABLE exchange(First INTEGER PRIMARY KEY, Last INTEGER, Valid INTEGER,"
                            " Area TEXT, Pref INTEGER);",
                            "INSERT INTO exchange VALUES(?,?,?,?,?)", Insert);
    for (const TExchangeRun& Run : Runs) {
        sqlite3_bind_int(Insert, 1, Run.First);
        sqlite3_bind_int(Insert, 2, Run.Last);
        sqlite3_bind_int(Insert, 3, Run.Answer.Valid ? 1 : 0);
        sqlite3_bind_text(Insert, 4, Run.Answer.Area.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(Insert, 5, Run.Answer.Pref);
        Written = Written && sqlite3_step(Insert) == SQLITE_DONE;
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    return Written;
}

// band: First, Last (the first digits of a number, 0 included, of one length), Service (the digits
// after 0 that begin a service number instead, or "0"), Area (the area's key in the area table)
bool WriteBands(sqlite3* Db, const std::vector<TBand>& Bands)
{
    sqlite3_stmt* Insert = nullptr;
    bool Written = NewTable(Db,
                            "DROP TABLE IF EXISTS band;"
                            " CREATE TABLE band(First TEXT, Last TEXT, Service TEXT, Area TEXT);"
                            " CREATE INDEX band_first ON band(First);",
                            "INSERT INTO band VALUES(?,?,?,?)", Insert);
    for (const TBand& Band : Bands) {
        sqlite3_bind_text(Insert, 1, Band.First.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(Insert, 2, Band.Last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(Insert, 3, Band.Except.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(Insert, 4, Band.Key.c_str(), -1, SQLITE_TRANSIENT);
        Written = Written && sqlite3_step(Insert) == SQLITE_DONE;
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    return Written;
}

// citycode: City (the city table's id), Code (its local-government code); a municipality the
// dictionary does not list is left out.
bool WriteCodes(sqlite3* Db, const std::vector<TCityCode>& Codes, const std::map<std::string, long long>& Cities)
{
    sqlite3_stmt* Insert = nullptr;
    bool Written = NewTable(Db,
                            "DROP TABLE IF EXISTS citycode;"
                            " CREATE TABLE citycode(City INTEGER PRIMARY KEY, Code TEXT);",
                            "INSERT OR IGNORE INTO citycode VALUES(?,?)", Insert);
    for (const TCityCode& Code : Codes) {
        auto Found = Cities.find(Code.Pref + "|" + Code.City);
        if (Found == Cities.end())
            continue;
        sqlite3_bind_int64(Insert, 1, Found->second);
        sqlite3_bind_text(Insert, 2, Code.Code.c_str(), -1, SQLITE_TRANSIENT);
        Written = Written && sqlite3_step(Insert) == SQLITE_DONE;
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    return Written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--samples") {
        for (const auto& [Name, Number] : GeocodeAll().Areas)
            std::printf("%s\t%s\n", Name.c_str(), Number.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fputs("usage: vxareacheck TABLE DICFOLDER\n", stderr);
        return 2;
    }
    std::vector<TArea> Areas;
    std::vector<TBand> Bands;
    std::vector<TCityCode> Codes;
    if (!ReadTable(argv[1], Areas, Bands, Codes))
        return 1;
    std::set<std::string> InTable;
    for (const TArea& Area : Areas)
        InTable.insert(Area.Key);
    // Every band leads to an area with its municipalities.
    int Missing = 0;
    for (const TBand& Band : Bands)
        if (!InTable.count(Band.Key)) {
            std::fprintf(stderr, "vxareacheck: the band %s-%s names the area %s, which %s does not list\n",
                         Band.First.c_str(), Band.Last.c_str(), Band.Key.c_str(), argv[1]);
            ++Missing;
        }
    const TGeocoded All = GeocodeAll();

    const std::string Path = std::string(argv[2]) + "/" + DicStoreFileName;
    sqlite3* Db = nullptr;
    if (sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "vxareacheck: %s: %s\n", Path.c_str(), sqlite3_errmsg(Db));
        sqlite3_close(Db);
        return 1;
    }
    std::string Source;
    std::map<std::string, long long> Cities; // "prefecture|municipality" -> city id
    {
        sqlite3_stmt* Stmt = nullptr;
        sqlite3_prepare_v2(Db, "SELECT Value FROM meta WHERE Key = 'source'", -1, &Stmt, nullptr);
        if (Stmt && sqlite3_step(Stmt) == SQLITE_ROW)
            Source = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, 0));
        sqlite3_finalize(Stmt);
        sqlite3_prepare_v2(Db, "SELECT p.Name || '|' || c.Name, c.Id FROM city c JOIN pref p ON p.Id = c.Pref", -1,
                           &Stmt, nullptr);
        while (Stmt && sqlite3_step(Stmt) == SQLITE_ROW)
            Cities[reinterpret_cast<const char*>(sqlite3_column_text(Stmt, 0))] = sqlite3_column_int64(Stmt, 1);
        sqlite3_finalize(Stmt);
    }
    // The SKK lists split some municipalities wrongly; only Japan Post's own list is held to the table.
    const bool Strict = Source.rfind("Japan Post", 0) == 0;
    int Unknown = 0;
    sqlite3_stmt* Insert = nullptr;
    bool Written = NewTable(Db,
                            "BEGIN; DROP TABLE IF EXISTS area;"
                            " CREATE TABLE area(Name TEXT, City INTEGER, Seq INTEGER);"
                            " CREATE INDEX area_name ON area(Name, Seq);",
                            "INSERT INTO area VALUES(?,?,?)", Insert);
    int Seq = 0;
    std::set<long long> Placed;
    for (const TArea& Area : Areas)
        for (const auto& [Pref, City] : Area.Cities) {
            auto Found = Cities.find(Pref + "|" + City);
            if (Found == Cities.end()) {
                if (Strict)
                    std::fprintf(stderr, "vxareacheck: %s: %s%s is no municipality of Japan Post's list\n",
                                 Area.Key.c_str(), Pref.c_str(), City.c_str());
                Unknown += Strict ? 1 : 0;
                continue;
            }
            Placed.insert(Found->second);
            sqlite3_bind_text(Insert, 1, Area.Key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(Insert, 2, Found->second);
            sqlite3_bind_int(Insert, 3, Seq++);
            Written = Written && sqlite3_step(Insert) == SQLITE_DONE;
            sqlite3_reset(Insert);
        }
    sqlite3_finalize(Insert);
    // Every municipality of Japan Post's list lies in some area, so that a number of it can name it.
    if (Strict)
        for (const auto& [Name, Id] : Cities)
            if (!Placed.count(Id)) {
                std::fprintf(stderr, "vxareacheck: %s lies in no area of %s\n", Name.c_str(), argv[1]);
                ++Unknown;
            }
    Written = Written && WriteBands(Db, Bands) && WriteCodes(Db, Codes, Cities) && WriteRuns(Db, All.Runs) &&
              sqlite3_exec(Db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(Db);
    if (!Written) {
        std::fprintf(stderr, "vxareacheck: %s: the area table could not be written\n", Path.c_str());
        return 1;
    }
    std::printf("vxareacheck: %zu areas, %zu bands, %d missing, %d unknown or unplaced municipalities;"
                " %zu runs of exchange prefixes\n",
                Areas.size(), Bands.size(), Missing, Unknown, All.Runs.size());
    return Missing + Unknown == 0 ? 0 : 1;
}
