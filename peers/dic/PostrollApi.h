#pragma once

// The records of Postroll.so, the postal-code dictionary, as its maker publishes them: texts CP932,
// padded. The program's binding and the stand-in include this one declaration.

#include <cstddef>
#include <cstdint>

struct TPostrollCity
{
    char JisCode[6];
    char Kana[40];
    char Kanji[40];
    std::int16_t TownCount;
    std::int16_t LargeCount;
};
static_assert(sizeof(TPostrollCity) == 90);
static_assert(offsetof(TPostrollCity, Kana) == 6);
static_assert(offsetof(TPostrollCity, Kanji) == 46);
static_assert(offsetof(TPostrollCity, TownCount) == 86);
static_assert(offsetof(TPostrollCity, LargeCount) == 88);

struct TPostrollTown
{
    char Pos[8];
    char Kana[102];
    char Kanji[102];
    char KajoCode[7];
    char Reserved[3];
};
static_assert(sizeof(TPostrollTown) == 222);
static_assert(offsetof(TPostrollTown, Kana) == 8);
static_assert(offsetof(TPostrollTown, Kanji) == 110);
static_assert(offsetof(TPostrollTown, KajoCode) == 212);

struct TPostrollLarge
{
    char Kana[62];
    char Kanji[62];
};
static_assert(sizeof(TPostrollLarge) == 124);
static_assert(offsetof(TPostrollLarge, Kanji) == 62);
