/*
 * Finds the map data folder and drives the map through the MapHost interface. FindAtlasMate needs
 * the host to load and report a version. It then sets AtlasMateDataFolder from the registered
 * program path, trying edition 5.0 and then 4.0, or failing that from a drive whose label matches.
 * TAtlasMateView::Drive turns the request into a mesh, either through TelMesh with that folder or
 * from the position through BearingsToMesh. It then shows the map, waits until the map closes and
 * keeps the last place shown as the pick only when it differs from where the map opened.
 */
#include "directory/maps/drivers/AtlsMate.h"

#include "directory/maps/AtlsMateLogic.h"
#include "directory/maps/host/MapHost.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonSys.h"
#include "main/common/CommonText.h"
#include "platform/msg/MessageBoxFlags.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Volume.h"

#include <QFileInfo>
#include <cstring>

namespace {

const QString MsgNotInstalled =
    QStringLiteral("AtlasMateがインストールされていないか\r\nまたは、AtlasMateのCD-ROMが入っていません");

} // namespace

bool FindAtlasMate()
{
    if (!MapHost() || MapHost()->Version("AtlasMate") == 0)
        return false;
    // 5.0 is tried first, so when both editions are registered the newer one supplies the folder.
    for (const char* Edition : {"5.0", "4.0"}) {
        const QString Exe =
            TrimBlanks(ReadRegistryString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\SSY\\AtlasMate95\\%1\\program")
                                              .arg(QLatin1String(Edition)),
                                          QStringLiteral("exe"))
                           .value_or(QString()));
        if (!Exe.isEmpty()) {
            // The data folder is "dtmp/" beside the registered executable.
            AtlasMateDataFolder = IncludeTrailingDelimiter(QFileInfo(Exe).path()) + QStringLiteral("dtmp/");
            return true;
        }
    }
    // The disc works without an installation.
    ScanDrives(DRIVE_MASK_FIXED | DRIVE_MASK_CDROM | DRIVE_MASK_NETWORK);
    // Labels are compared after trimming and lowercasing.
    for (const QString& Drive : DriveList)
        if (TrimBlanks(GetVolumeLabel(Drive)).toLower() == QLatin1String("atlasmate")) {
            AtlasMateDataFolder = Drive + QStringLiteral("dtmp/");
            return true;
        }
    return false;
}

void TAtlasMateView::Drive()
{
    TMapHost* Host = MapHost();
    if (!Host) {
        Tell(QStringLiteral("Atm95.dll LoadLibrary Error\r\nDLLのロードに失敗しました"), MB_OK | MB_ICONSTOP);
        return;
    }
    TAtlasMesh Mesh;
    if (FRequest.Mode == 1) {
        // A zero-filled buffer of DTMapAdrsResultSize bytes for TelMesh to fill.
        QByteArray Result(DTMapAdrsResultSize, '\0');
        const int Code =
            Host->TelMesh(FRequest.Text.toUtf8().constData(), Result.data(), AtlasMateDataFolder.toUtf8().constData());
        const TDTMapAdrsAnswer Answer = DTMapAdrsAnswer(Code);
        // A message can come with any code, even one that still shows the map.
        if (!Answer.Message.isEmpty())
            Tell(Answer.Message, Answer.Flags);
        if (!Answer.ShowMap)
            return;
        const std::optional<TAtlasMesh> Read = ParseDTMapAdrsResult(Result);
        if (!Read)
            return;
        Mesh = *Read;
    } else {
        const TAtlasBearings Bearings = BearingsFromPosition(FRequest.Latitude, FRequest.Longitude);
        Host->BearingsToMesh(&Mesh, &Bearings);
        // A default mesh means the position converted to nothing showable.
        if (Mesh == TAtlasMesh())
            return; // nowhere to show
    }
    void* Map = Host->Open("AtlasMate");
    // A map that opened but refused the mesh is released before the user is told.
    if (!Map || Host->ShowMesh(Map, &Mesh) != 0) {
        if (Map)
            Host->Release(Map);
        Tell(MsgNotInstalled, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!WaitForWindow(*Host, Map)) {
        Host->Release(Map);
        Tell(MsgNotInstalled, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Returns only once the map is closed, so LastMesh reads where the user left it.
    WaitWhileOpen(*Host, Map);
    // A map left where it was shown was only looked at: the place it was shown at (the number's, for
    // one) is not the user's, and the record keeps its own.
    const auto PlaceOf = [Host](const TAtlasMesh& Of) {
        TAtlasBearings Bearings;
        Host->MeshToBearings(&Of, &Bearings);
        return PositionFromBearings(Bearings);
    };
    TAtlasMesh Last;
    Host->LastMesh(Map, &Last);
    const std::optional<TMapPosition> Position = PlaceOf(Last);
    // A last mesh that converts to no position gives no pick.
    if (Position && Position != PlaceOf(Mesh)) {
        FPickLat = Position->Latitude;
        FPickLon = Position->Longitude;
    }
    // Released only after LastMesh has been read, since the read needs the open handle.
    Host->Release(Map);
    ForceForegroundWindow(MessageWindow());
}
