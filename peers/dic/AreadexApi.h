#pragma once

// The records of Areadex.so, the area-code dictionary, as its maker publishes them: texts CP932,
// padded. The program's binding and the stand-in include this one declaration.

#include <cstddef>
#include <cstdint>

struct TAreadexCity
{
    char JisCode[6];
    char Kanji[40];
    char Reserved[2];
    std::int32_t TownCount;
};
static_assert(sizeof(TAreadexCity) == 52);
static_assert(offsetof(TAreadexCity, Kanji) == 6);
static_assert(offsetof(TAreadexCity, TownCount) == 48);

struct TAreadexTown
{
    char Initial[2];
    char Pos[8];
    char Codes[12];
    char Kanji[74];
};
static_assert(sizeof(TAreadexTown) == 96);
static_assert(offsetof(TAreadexTown, Pos) == 2);
static_assert(offsetof(TAreadexTown, Codes) == 10);
static_assert(offsetof(TAreadexTown, Kanji) == 22);
