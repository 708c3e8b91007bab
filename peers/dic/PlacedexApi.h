#pragma once

// The records of Placedex.so, the address dictionary, as its maker publishes them: texts CP932,
// padded. The program's binding and the stand-in include this one declaration.

#include <cstddef>
#include <cstdint>

struct TPlacedexCity
{
    char JisCode[6];
    char PrefKana[10];
    char PrefKanji[10];
    char CityKana[26];
    char CityKanji[26];
    char Reserved[2];
};
static_assert(sizeof(TPlacedexCity) == 80);
static_assert(offsetof(TPlacedexCity, PrefKana) == 6);
static_assert(offsetof(TPlacedexCity, PrefKanji) == 16);
static_assert(offsetof(TPlacedexCity, CityKana) == 26);
static_assert(offsetof(TPlacedexCity, CityKanji) == 52);

struct TPlacedexTown
{
    char Pos[10];
    char Kana[102];
    char Kanji[102];
    char KajoCode[7];
    char Reserved[3];
};
static_assert(sizeof(TPlacedexTown) == 224);
static_assert(offsetof(TPlacedexTown, Kana) == 10);
static_assert(offsetof(TPlacedexTown, Kanji) == 112);
static_assert(offsetof(TPlacedexTown, KajoCode) == 214);
