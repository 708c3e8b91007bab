// Stand-in for Dashrule: inserts the hyphens of a Japanese telephone number where the national
// numbering plan puts them (03-1234-5678, 090-1234-5678, 0120-123-456, 0466-12-3456), for the
// numbers in use: a landline number only where the plan's bands in the dictionary folder take its
// first digits, no personal number (060), which the plan gives nobody.
//
// Return codes: 0 hyphenated; 1 not a number this plan knows (the buffer holds the input as it
// came); 2 a bad argument (no number or no buffer).

#include "NumberPlan.h"
#include "peers/dic/DicQuery.h"
#include "platform/sys/FileVersionNote.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TSystemTime
{
    std::uint16_t Year, Month, DayOfWeek, Day, Hour, Minute, Second, Milliseconds;
};
static_assert(sizeof(TSystemTime) == 16);

constexpr int HyphenBufferSize = 14;
constexpr int RcFound = 0;
constexpr int RcNotFound = 1;
constexpr int RcBadArgument = 2;

void CopyOut(const std::string& Text, char* Buffer)
{
    std::memset(Buffer, 0, HyphenBufferSize);
    std::memcpy(Buffer, Text.data(), std::min<std::size_t>(Text.size(), HyphenBufferSize));
}

// The first digits of the landline numbers in use, from..to of one length, as the dictionary's band
// table holds them; Known is false for a dictionary without the table, where the library's plan
// alone decides.
struct TBands
{
    bool Known = false;
    // By the length of their digits, each sorted by its first number: a number is looked up once a
    // length, as many numbers a run hyphenates.
    std::map<std::size_t, std::vector<std::pair<std::string, std::string>>> Ranges;
};

const TBands& BandsOf(const char* DicFolder)
{
    static std::mutex Lock;
    static std::map<std::string, TBands> Read;
    std::lock_guard<std::mutex> Guard(Lock);
    const std::string Key = DicFolder ? DicFolder : "";
    auto Found = Read.find(Key);
    if (Found != Read.end())
        return Found->second;
    TBands& Bands = Read[Key];
    if (sqlite3* Db = dicstore::Open(DicFolder)) {
        {
            dicstore::Statement Rows(Db, "SELECT First, Last FROM band");
            while (Rows.Step()) {
                std::string First = Rows.ColumnText(0);
                Bands.Ranges[First.size()].emplace_back(std::move(First), Rows.ColumnText(1));
            }
            for (auto& [Length, Ranges] : Bands.Ranges)
                std::sort(Ranges.begin(), Ranges.end());
            Bands.Known = !Bands.Ranges.empty();
        }
        sqlite3_close(Db);
    }
    return Bands;
}

bool InBand(const TBands& Bands, const std::string& Number)
{
    for (const auto& [Length, Ranges] : Bands.Ranges) {
        if (Length > Number.size())
            continue;
        const std::pair<std::string, std::string> Head(Number.substr(0, Length), std::string(Length, '9'));
        // The last range that begins at or before the number's first digits.
        auto After = std::upper_bound(Ranges.begin(), Ranges.end(), Head);
        if (After != Ranges.begin() && Head.first <= std::prev(After)->second)
            return true;
    }
    return false;
}

bool PlainDigits(const std::string& Text)
{
    for (char C : Text)
        if (C < '0' || C > '9')
            return false;
    return true;
}

} // namespace

VX_FILE_VERSION(1, 0, 0, 0);

extern "C" __attribute__((visibility("default"))) int GetHyphen(const char* Number, char* Buffer, const char* DicFolder,
                                                                const TSystemTime* Now)
{
    if (!Number || !Buffer)
        return RcBadArgument;
    const std::string Input(Number);
    CopyOut(Input, Buffer);
    // Only a plain run of digits with its trunk prefix is hyphenated; anything else is not ours to touch.
    if (Input.empty() || Input.size() >= HyphenBufferSize || Input[0] != '0' || !PlainDigits(Input))
        return RcNotFound;
    std::string Formatted;
    NumberPlan::TKind Kind = NumberPlan::TKind::Other;
    if (NumberPlan::Hyphen(Input, Formatted, &Kind) != NumberPlan::TAnswer::Hyphenated ||
        Formatted.size() >= HyphenBufferSize)
        return RcNotFound;
    if (Kind == NumberPlan::TKind::Landline && DicFolder) {
        const TBands& Bands = BandsOf(DicFolder);
        if (Bands.Known && !InBand(Bands, Input))
            return RcNotFound;
    }
    CopyOut(Formatted, Buffer);
    return RcFound;
}
