#pragma once

#include "peers/dic/PlacefixApi.h"
#include "platform/dynlib/DynLib.h"
#include "platform/sys/Exceptions.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// The address normalisation library Placefix.so, one address after another without a choice by the
// user: the text import creates one object per run and takes code and coordinates of each hit.

class EContinualAdrsSearchError : public Exception
{
public:
    using Exception::Exception;
};

class EPlacefixErro : public EContinualAdrsSearchError
{
public:
    using EContinualAdrsSearchError::EContinualAdrsSearchError;
};

struct TContinualAdrsResult
{
    QString Pos;
    QString TdfknKana;
    QString TdfknKanji;
    QString CityKana;
    QString CityKanji;
    QString TownKana;
    QString TownKanji;
    QString JisCode;
    QString KajoCode;
    std::int32_t Latitude = 0;
    std::int32_t Longitude = 0;
};

class TContinualAdrsSearch
{
public:
    TContinualAdrsSearch(const QString& LibraryFolder, const QString& DicFolder);
    virtual ~TContinualAdrsSearch();
    TContinualAdrsSearch(const TContinualAdrsSearch&) = delete;
    TContinualAdrsSearch& operator=(const TContinualAdrsSearch&) = delete;

    // 0 a town was found, 1 only its municipality, 4 not an address, 8 nothing found.
    int Search(const QString& Address);
    [[nodiscard]] const TContinualAdrsResult& GetResult(bool WithCoordinates);

private:
    using TAdrs = std::int32_t (*)(const char* Address, TPlacefixRecord* Record, const char* DicFolder);

    QString FLibraryFolder;
    QString FDicFolder;
    TDynLib FLibrary;
    TAdrs FPlacefixAdrs = nullptr;
    TPlacefixRecord FRecord{};
    bool FBuilt = false;
    bool FWithCoordinates = false;
    QString FAddress;
    TContinualAdrsResult FResult;
    bool FGeomarkHeld = false;
    bool FGeomarkTried = false;
};
