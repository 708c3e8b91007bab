#include "transfer/import/KnownNumbers.h"

#include "platform/db/TableQuery.h"

#include <algorithm>
#include <utility>

namespace {

// A number of ASCII digits as one integer that keeps its length (a leading 0 counts), or nothing
// for any other text, and for one too long to keep so.
template <typename TChar> std::optional<quint64> NumberKey(const TChar* Text, size_t Length)
{
    constexpr size_t Longest = 17; // 10^17 < 2^57: the length goes above it
    if (Length == 0 || Length > Longest)
        return std::nullopt;
    quint64 Value = 0;
    for (size_t I = 0; I < Length; ++I) {
        const auto Ch = Text[I];
        if (Ch < '0' || Ch > '9')
            return std::nullopt;
        Value = Value * 10 + static_cast<quint64>(Ch - '0');
    }
    return Value | static_cast<quint64>(Length) << 57;
}

std::optional<quint64> NumberKey(const QString& Number)
{
    return NumberKey(Number.utf16(), static_cast<size_t>(Number.size()));
}

size_t SlotOf(quint64 Key, size_t Mask)
{
    // The low digits of a number vary most, but a multiple of ten apart is common: mixed first.
    return static_cast<size_t>((Key * 0x9E3779B97F4A7C15ULL) >> 32) & Mask;
}

} // namespace

void TKnownNumbers::Insert(quint64 Key)
{
    if ((FKeys + 1) * 2 > FSlots.size()) {
        std::vector<quint64> Old = std::exchange(FSlots, std::vector<quint64>(std::max<size_t>(1024, FSlots.size() * 2)));
        FKeys = 0;
        for (const quint64 Kept : Old)
            if (Kept != 0)
                Insert(Kept);
    }
    const size_t Mask = FSlots.size() - 1;
    for (size_t Slot = SlotOf(Key, Mask);; Slot = (Slot + 1) & Mask) {
        if (FSlots[Slot] == Key)
            return;
        if (FSlots[Slot] == 0) {
            FSlots[Slot] = Key;
            ++FKeys;
            return;
        }
    }
}

bool TKnownNumbers::Holds(quint64 Key) const
{
    if (FSlots.empty())
        return false;
    const size_t Mask = FSlots.size() - 1;
    for (size_t Slot = SlotOf(Key, Mask);; Slot = (Slot + 1) & Mask) {
        if (FSlots[Slot] == Key)
            return true;
        if (FSlots[Slot] == 0)
            return false;
    }
}

void TKnownNumbers::Refresh()
{
    const TTable::TWriteStamp Now = FTable.WriteStamp();
    if (FRead && Now == FSeen)
        return;
    FRead = false;
    FSlots.clear();
    FKeys = 0;
    TTableQuery Query;
    Query.Fields = {QStringLiteral("SchTel1"), QStringLiteral("SchTel2")};
    (void)VisitRows(FTable, Query, [this](const TRowView& Row) {
        for (int Field = 0; Field < 2; ++Field)
            // A number too long to keep is looked up whenever a line carries it.
            if (const std::string_view Number = Row.Text(Field);
                const std::optional<quint64> Key = NumberKey(Number.data(), Number.size()))
                Insert(*Key);
        return true;
    });
    // A commit of another program between the stamp and the read is read now and again next time.
    FSeen = Now;
    FRead = true;
}

bool TKnownNumbers::MayHold(const QString& Number) const
{
    if (!FRead)
        return true;
    const std::optional<quint64> Key = NumberKey(Number);
    return !Key || Holds(*Key);
}

void TKnownNumbers::Add(const QString& Number)
{
    if (const std::optional<quint64> Key = NumberKey(Number))
        Insert(*Key);
}

void TKnownNumbers::Settle()
{
    if (!FRead)
        return;
    const TTable::TWriteStamp Now = FTable.WriteStamp();
    // Another program's commit meanwhile leaves the old stamp: the next Refresh reads it.
    if (Now.Others == FSeen.Others)
        FSeen.Own = Now.Own;
}
