#pragma once

// The records the two address-conversion libraries exchange with the program, as their maker
// publishes them: Addrmend.so's CvtAdrs rewrites an address after a municipal merger, Postmend.so's
// YAdrsTo answers an address's address code and postal code. Texts are CP932, NUL-terminated and
// NUL-padded. The program's binding and the stand-ins include this one declaration.

#include <cstddef>
#include <cstdint>

struct TCvtAdrsIn
{
    char Address[186];
    char Folder[256];
};
static_assert(sizeof(TCvtAdrsIn) == 442);
static_assert(offsetof(TCvtAdrsIn, Folder) == 186);

struct TCvtAdrsOut
{
    char Whole[186];
    char Tdfkn[10];
    char City[26];
    char Rest[152];
};
static_assert(sizeof(TCvtAdrsOut) == 374);
static_assert(offsetof(TCvtAdrsOut, Tdfkn) == 186);
static_assert(offsetof(TCvtAdrsOut, City) == 196);
static_assert(offsetof(TCvtAdrsOut, Rest) == 222);

struct TYAdrsToIn
{
    char Unused[194];
    char Address[186];
    char Folder[256];
};
static_assert(sizeof(TYAdrsToIn) == 636);
static_assert(offsetof(TYAdrsToIn, Address) == 194);
static_assert(offsetof(TYAdrsToIn, Folder) == 380);

struct TYAdrsToOut
{
    char JisCode[6];
    char Unused[376];
    char Pos[8];
};
static_assert(sizeof(TYAdrsToOut) == 390);
static_assert(offsetof(TYAdrsToOut, Pos) == 382);

// Every export: (input record, output record, result code) -> non-zero when converted.
using TCvtAdrsProc = unsigned char (*)(const TCvtAdrsIn* In, TCvtAdrsOut* Out, std::int32_t* Rc);
using TYAdrsToProc = unsigned char (*)(const TYAdrsToIn* In, TYAdrsToOut* Out, std::int32_t* Rc);
