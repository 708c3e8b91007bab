#pragma once

// The records of Placefix.so, the address normalisation library, as its maker publishes them: texts CP932,
// padded. The program's binding and the stand-in include this one declaration.

#include <cstddef>
#include <cstdint>

struct TPlacefixRecord
{
    char JisCode[6];
    char Pos[10];
    char PrefKana[10];
    char PrefKanji[10];
    char CityKana[26];
    char CityKanji[26];
    char TownKana[102];
    char TownKanji[102];
    char KajoCode[7];
    char Reserved[3];
};
static_assert(sizeof(TPlacefixRecord) == 302);
static_assert(offsetof(TPlacefixRecord, Pos) == 6);
static_assert(offsetof(TPlacefixRecord, PrefKana) == 16);
static_assert(offsetof(TPlacefixRecord, PrefKanji) == 26);
static_assert(offsetof(TPlacefixRecord, CityKana) == 36);
static_assert(offsetof(TPlacefixRecord, CityKanji) == 62);
static_assert(offsetof(TPlacefixRecord, TownKana) == 88);
static_assert(offsetof(TPlacefixRecord, TownKanji) == 190);
static_assert(offsetof(TPlacefixRecord, KajoCode) == 292);
