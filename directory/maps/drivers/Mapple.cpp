/*
 * Finds the installed map program and drives it from the invisible view. FindMappleProgram stores
 * what it finds, or a default install, in the shared MappleInstall, which Drive later reads. Drive
 * runs version 2 and later through the starter program in the install folder, with arguments built
 * from the request. Older installs go through the host's document class. DriveDocument opens that
 * class, waits for its window and positions it via ShowRequest. It then watches the window until
 * it is closed, passing each reported centre to TakeCentre.
 */
#include "directory/maps/drivers/Mapple.h"

#include "directory/maps/host/MapHost.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonSys.h"
#include "main/settings/Settings.h"
#include "platform/msg/MessageBoxFlags.h"

namespace {

const QString MsgNotShown = QStringLiteral("スーパーマップル・デジタルが表示できませんでした\r\nスーパーマップル・"
                                           "デジタルのインストール状況を確認してください");

} // namespace

bool FindMappleProgram()
{
    const std::optional<TMappleInstall> Found = FindMapple(ProgramPath);
    // Resetting on failure keeps an install found by an earlier search out of later drives.
    MappleInstall = Found.value_or(TMappleInstall());
    return Found.has_value();
}

int TMappleView::SetRequest(const TMapSearchParams& Params)
{
    FMapClass = Params.MapClass;
    FZoom = Params.Zoom;
    FBounds = QRect(QPoint(Params.Bounds.Left, Params.Bounds.Top), QPoint(Params.Bounds.Right, Params.Bounds.Bottom));
    return TMapDriverView::SetRequest(Params);
}

void TMappleView::Drive()
{
    if (MappleInstall.Version <= 1) {
        DriveDocument();
        return;
    }
    const QString Folder = MappleInstall.Folder;
    // A nonzero answer from RunProgram is taken as a failed start and reported to the user.
    if (RunProgram(Folder + QStringLiteral("MappleKick"), MappleStarterArguments(FRequest), Folder, false) != 0)
        Tell(MsgNotShown, MB_OK | MB_ICONINFORMATION);
}

void TMappleView::DriveDocument()
{
    const QString Class = QStringLiteral("Mapple.Document");
    TMapHost* Host = MapClassHost(Class);
    void* Map = Host ? Host->Open(Class.toUtf8().constData()) : nullptr;
    if (!Map) {
        Tell(QStringLiteral("Super Mapple Digitalのクラスが生成できませんでした\r\n一度Super Mapple "
                            "Digitalを単体起動させてください"),
             MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!WaitForWindow(*Host, Map) || !ShowRequest(*Host, Map))
        Tell(MsgNotShown, MB_OK | MB_ICONINFORMATION);
    else
        WaitWhileOpen(*Host, Map, [&] {
            int PickLat = 0, PickLon = 0;
            if (Host->Centre(Map, &PickLat, &PickLon) != 0)
                TakeCentre(PickLat, PickLon);
        });
    // Reached on every path past a successful Open, including when the window never came or the
    // request could not be shown.
    Host->Release(Map);
}

bool TMappleView::ShowRequest(TMapHost& Host, void* Map)
{
    (void)Host.Foreground(Map);
    const bool Position = FRequest.Latitude != 0 && FRequest.Longitude != 0;
    const QByteArray Address = FRequest.Text.toUtf8();
    const int Lat = static_cast<int>(FRequest.Latitude);
    const int Lon = static_cast<int>(FRequest.Longitude);
    // A place the program does not find leaves its map where it opened; only a raised error ends
    // the drive.
    int Shown = 0;
    // Mode 1 tries the address first and falls back to the position only when the address lookup
    // did not answer 1; other modes try the position first and the address second.
    if (FRequest.Mode == 1) {
        if (!Address.isEmpty() && (Shown = Host.Address(Map, Address.constData())) < 0)
            return false;
        if (Shown != 1 && Position)
            Shown = Host.MoveMsec(Map, Lon, Lat);
    } else {
        if (Position && (Shown = Host.MoveMsec(Map, Lon, Lat)) < 0)
            return false;
        if (Shown != 1 && !Address.isEmpty())
            Shown = Host.Address(Map, Address.constData());
    }
    if (Shown < 0)
        return false;
    // The launcher's map class and zoom are set once the map stands at the place it is to show.
    return Host.SetMapClass(Map, FMapClass) >= 0 && Host.SetZoom(Map, FZoom) >= 0;
}
