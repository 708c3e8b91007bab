/*
 * Shared helpers for starting map programs. They build a TMapSearchParams from a window's field
 * texts and hold the table of programs indexed by the Map setting. MapSetRequest applies one rule
 * to a request for each view and version, and MapCommandMode picks coordinates or address for
 * programs driven by command line. Unit conversion, protecting an address used as an argument, and
 * starting a program without waiting complete the set. A position counts only when latitude and
 * longitude are both nonzero.
 */
#include "directory/maps/MapCmn.h"

#include "main/common/CommonSys.h"
#include "main/common/CommonText.h"

TMapSearchParams MakeMapSearchParams(int SearchKind, int Latitude, int Longitude, const TMapFields& Fields)
{
    TMapSearchParams P;
    P.SearchKind = SearchKind;
    P.Latitude = static_cast<std::uint32_t>(Latitude);
    P.Longitude = static_cast<std::uint32_t>(Longitude);
    // The first number is used when it has anything besides blanks, else the second; Tel1 "  "
    // with Tel2 "03-1234" gives "031234".
    P.Tel = DigitsOnly(TrimBlanks(Fields.Tel1).isEmpty() ? Fields.Tel2 : Fields.Tel1);
    // Each part is trimmed, and the parts are joined with no separator.
    P.Address = TrimBlanks(Fields.Tdfkn) + TrimBlanks(Fields.Adrs1) + TrimBlanks(Fields.Adrs2);
    return P;
}

const std::array<TMapProgram, MapProgramCount>& MapPrograms()
{
    // Built once on first call; the position in the array is the Map setting's value.
    static const std::array<TMapProgram, MapProgramCount> Programs = {{
        {QStringLiteral("AtlasMate4/5のどちらのCD-ROMも見つかりません  "), true},
        {QStringLiteral("プロアトラス2002がインストールされていません  "), true},
        {QStringLiteral("プロアトラスＷ～Ｗ３/SV～SV7のいずれもインストールされていません  "), true},
        {QStringLiteral("電子地図帳Ｚ[zi]Ⅱ～５のいずれもインストールされていません  "), false},
        {QStringLiteral("いつもNAVIがインストールされていません  "), false},
        {QStringLiteral("MapFanⅣ/Ⅴのどちらもインストールされていません  "), true},
        {QStringLiteral("MapFan.netがインストールされていません  "), false},
        {QStringLiteral("MapFan PLANNER1/2がインストールされていません  "), false},
        {QStringLiteral("スーパーマップル・デジタル Ver.1～13のいずれもインストールされていません  "), false},
        {QStringLiteral("グランマップがインストールされていません  "), false},
    }};
    return Programs;
}

bool MapReturnsPosition(int Map)
{
    // A Map outside 0..MapProgramCount-1, negative included, answers false instead of indexing.
    return Map >= 0 && Map < MapProgramCount && MapPrograms()[static_cast<std::size_t>(Map)].ReturnsPosition;
}

TMapRequest MapSetRequest(const TMapSearchParams& Params, TMapView View, int Version)
{
    TMapRequest R;
    R.Latitude = Params.Latitude;
    R.Longitude = Params.Longitude;
    // The AtlasMate view searches by telephone number; every other view searches by address.
    R.Text = View == TMapView::AtlasMate ? Params.Tel : Params.Address;
    // The oldest ProAtlas W and Super Mapple before version 4 cannot search an address from
    // outside: asked to, they fall back to the coordinates.
    if (Params.SearchKind == 1 &&
        ((View == TMapView::ProAtlasW && Version == 1) || (View == TMapView::Mapple && Version < 4)))
        R.Text.clear();
    // A single zero coordinate counts as no position at all.
    const bool Position = R.Latitude != 0 && R.Longitude != 0;
    const bool Text = !R.Text.isEmpty();
    // Coordinates first: text mode is chosen only when there is text and no position; SearchKind 0
    // with 0/0 and an address gives Mode 1 and MapShowByText.
    if (Params.SearchKind == 0) {
        R.Mode = Position || !Text ? 0 : 1;
        R.Result = Position ? MapShowByPosition : Text ? MapShowByText : MapNothingByPosition;
    } else {
        // Any SearchKind other than 0 takes this branch: coordinates are used only when there is a
        // position and no text.
        R.Mode = Text || !Position ? 1 : 0;
        R.Result = Text ? MapShowByText : Position ? MapShowByPosition : MapNothingByText;
        // Version 1 of these two views turns "nothing to search" into the old-version answer.
        const bool Old = (View == TMapView::ProAtlasW || View == TMapView::Mapple) && Version == 1;
        if (R.Result == MapNothingByText && Old)
            R.Result = MapNothingOldVersion;
    }
    return R;
}

std::int64_t ToSec256(std::int64_t Milliseconds)
{
    // Rounded by RoundOff; 1000 ms gives exactly 256.
    return RoundOff(static_cast<double>(Milliseconds) * 256.0 / 1000.0);
}

std::int64_t FromSec256(std::int64_t Sec256)
{
    return RoundOff(static_cast<double>(Sec256) * 1000.0 / 256.0);
}

int MapCommandMode(const TMapSearchParams& Params)
{
    const bool Position = Params.Latitude != 0 && Params.Longitude != 0;
    // Each kind falls back to the other way only when its own way has nothing and the other has
    // something; the telephone number plays no part.
    if (Params.SearchKind == 1 && Params.Address.isEmpty() && Position)
        return 0;
    if (Params.SearchKind == 0 && !Position && !Params.Address.isEmpty())
        return 1;
    return Params.SearchKind;
}

QString AddressArgument(const QString& Address)
{
    QString Argument = Address;
    // Only the leading run is replaced: "--5" becomes two full-width hyphens followed by "5", and
    // hyphens later in the text stay.
    for (qsizetype I = 0; I < Argument.size() && Argument[I] == QLatin1Char('-'); ++I)
        Argument[I] = QChar(0xFF0D);
    return Argument;
}

bool StartMapProgram(const QString& Program, const QStringList& Arguments, const QString& WorkDir)
{
    // Without waiting, the answer is 0 once the program runs, else why it could not be started.
    return RunProgram(Program, Arguments, WorkDir, true) == 0;
}
