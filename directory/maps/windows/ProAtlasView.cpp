/*
 * Tells whether the ProAtlas map program is installed and shows its map in a TMapWindow with area
 * and layer choices. The constructor fills the area box from the host and keeps each area's code
 * in FAreaCodes at the same index. Choosing an area sets it on the host, re-centres on the picked
 * place and refills the layers. On first show ChooseOnShow probes every area for the request's
 * address and position and lets ChooseProAtlasArea decide the area, scale and starting place.
 * FPicked holds the marked place the map centres on, and FUserPicked tells Returned whether the
 * user picked it or it is still the request's.
 */
#include "directory/maps/windows/ProAtlasView.h"

#include "directory/maps/host/MapHost.h"
#include "peers/maps/MapCentre.h"
#include "platform/sys/Registry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>

bool FindProAtlas()
{
    // The host must know a ProAtlas version before the registry is looked at.
    if (!MapHost() || MapHost()->Version("ProAtlas") == 0)
        return false;
    // The editions are tried in this order; the first with any sub-key answers true.
    for (const char* Edition : {"Rdw70", "Rdw60", "Rdw50", "Rdw40", "Rdw30"})
        if (!RegistrySubKeys(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ALPS\\") + QLatin1String(Edition)).isEmpty())
            return true;
    return false;
}

TProAtlasView::TProAtlasView(QWidget* Owner)
    : TMapWindow(Owner, QStringLiteral("ProAtlas"), QStringLiteral("プロアトラス2002"))
{
    setObjectName(QStringLiteral("ProAtlasView"));
    cbxArea = new QComboBox(this);
    cbxLayer = new QComboBox(this);
    // The boxes go before the stretch, so they sit at the left of the tool row.
    FTools->insertWidget(0, cbxArea);
    FTools->insertWidget(1, cbxLayer);
    char Text[256];
    for (int I = 0; I < FHost->AreaCount(FSurface); ++I) {
        // Column 0 gives the shown name, column 1 the code later passed to SetArea.
        FHost->AreaText(FSurface, I, 0, Text, sizeof Text);
        cbxArea->addItem(MapHostText(Text, sizeof Text));
        FHost->AreaText(FSurface, I, 1, Text, sizeof Text);
        FAreaCodes << MapHostText(Text, sizeof Text);
    }
    // The map's menu: "中心を選択位置にする" first, then "マウス位置を中心にする".
    pmMap = new QMenu(this);
    pmMap->addAction(QStringLiteral("中心を選択位置にする"), this, [this] { MapCommand(1000); });
    pmMap->addSeparator();
    pmMap->addAction(QStringLiteral("マウス位置を中心にする"), this, [this] { MapCommand(1001); });
    pmMap->addSeparator();
    Map->OnContextMenu = [this](QPoint Global) { pmMap->popup(Global); };
    // A double-click only marks the place as picked; the map keeps its centre until a menu command
    // or an area change moves it.
    Map->OnDoubleClick = [this](QPoint Point) {
        int Lat = 0, Lon = 0;
        Map->PositionAt(Point, Lat, Lon);
        FPicked = {static_cast<std::uint32_t>(Lat), static_cast<std::uint32_t>(Lon)};
        FUserPicked = true;
        Map->SetMark(Lat, Lon);
    };
    connect(cbxArea, &QComboBox::activated, this, [this](int Index) {
        FHost->SetArea(FSurface, FAreaCodes.value(Index).toUtf8().constData());
        // After the area changes, the view goes back to the picked place and the layer list is
        // rebuilt from the host.
        MoveTo(FPicked);
        FillLayers();
        Map->ClearSelection();
    });
    connect(cbxLayer, &QComboBox::activated, this, [this](int Index) {
        // Indexes outside FLayers change nothing.
        if (Index < 0 || Index >= FLayers.size())
            return;
        FHost->SetLayer(FSurface, FLayers[Index].Scale, FLayers[Index].Id);
        Map->ClearSelection();
    });
}

int TProAtlasView::SetRequest(const TMapSearchParams& Params)
{
    FRequest = MapSetRequest(Params, TMapView::ProAtlas);
    // The request's position is the starting mark; FUserPicked is reset so Returned gives the
    // request's own position until the user picks.
    FPicked = {FRequest.Latitude, FRequest.Longitude};
    FUserPicked = false;
    return FRequest.Result;
}

TMapPosition TProAtlasView::Returned() const
{
    // Where the window opened the map (the address's place, an area's centre) is its own choice,
    // not the user's: only a pick goes back into the record.
    return FUserPicked ? FPicked : TMapPosition{FRequest.Latitude, FRequest.Longitude};
}

void TProAtlasView::showEvent(QShowEvent* Event)
{
    TMapWindow::showEvent(Event);
    // Probing runs once, on the first show, when the map widget has its laid-out size.
    if (FShown)
        return;
    FShown = true;
    ChooseOnShow();
}

void TProAtlasView::MoveTo(TMapPosition Position)
{
    FHost->MoveTo(FSurface, static_cast<int>(Position.Latitude), static_cast<int>(Position.Longitude));
    Map->SetMark(static_cast<int>(FPicked.Latitude), static_cast<int>(FPicked.Longitude));
}

void TProAtlasView::ChooseOnShow()
{
    // The host gets the widget's real size first, since the centre positions read below depend on
    // it.
    FHost->Size(FSurface, Map->width(), Map->height());
    const bool Address = !FRequest.Text.isEmpty();
    // A position counts only when both coordinates are nonzero; without an address or a position
    // no area is probed and Probes stays empty.
    const bool Position = FRequest.Latitude != 0 && FRequest.Longitude != 0;
    QList<TProAtlasAreaProbe> Probes;
    if (Address || Position) {
        const QByteArray Text = FRequest.Text.toUtf8();
        for (int I = 0; I < FAreaCodes.size(); ++I) {
            TProAtlasAreaProbe Probe;
            // Each probe switches the host's area, so the chosen area is set again after the loop.
            FHost->SetArea(FSurface, FAreaCodes[I].toUtf8().constData());
            int Scale = 0, Id = 0;
            if (Address && FHost->Search(FSurface, Text.constData()) == 0) {
                int Lat = 0, Lon = 0;
                // When Search returns 0, the place the host now shows at the centre is taken as
                // the address's position, with the layer scale it settled on.
                Map->PositionAt(MapCentre(Map->rect()), Lat, Lon);
                FHost->LayerNow(FSurface, &Scale, &Id);
                Probe.AddressFound = true;
                Probe.AddressScale = Scale;
                Probe.AddressPosition = {static_cast<std::uint32_t>(Lat), static_cast<std::uint32_t>(Lon)};
            }
            if (FHost->AreaIncludes(FSurface, I, static_cast<int>(FRequest.Latitude),
                                    static_cast<int>(FRequest.Longitude))) {
                // An area that holds the request's position is moved there so its layer scale for
                // that place is recorded.
                FHost->MoveTo(FSurface, static_cast<int>(FRequest.Latitude), static_cast<int>(FRequest.Longitude));
                FHost->LayerNow(FSurface, &Scale, &Id);
                Probe.IncludesPosition = true;
                Probe.PositionScale = Scale;
            }
            Probes << Probe;
        }
    }
    const TProAtlasChoice Choice = ChooseProAtlasArea(Probes, FRequest.Mode, {FRequest.Latitude, FRequest.Longitude});
    cbxArea->setCurrentIndex(Choice.Area);
    FHost->SetArea(FSurface, FAreaCodes.value(Choice.Area).toUtf8().constData());
    // With Choice.Centre the mark goes to the centre of the chosen area's view; FUserPicked stays
    // false, so Returned still gives the request's position.
    if (Choice.Centre) {
        int Lat = 0, Lon = 0;
        Map->PositionAt(MapCentre(Map->rect()), Lat, Lon);
        FPicked = {static_cast<std::uint32_t>(Lat), static_cast<std::uint32_t>(Lon)};
    } else {
        int Scale = 0, Id = 0;
        FHost->LayerNow(FSurface, &Scale, &Id);
        // The current layer's id is kept and only its scale changes to the chosen one.
        FHost->SetLayer(FSurface, Choice.Scale, Id);
        FPicked = Choice.Position;
    }
    MoveTo(FPicked);
    FillLayers();
}

void TProAtlasView::FillLayers()
{
    // Signals are blocked so nothing connected to the box reacts while it is cleared and refilled.
    const QSignalBlocker Quiet(cbxLayer);
    cbxLayer->clear();
    FLayers.clear();
    char Title[256];
    for (int I = 0; I < FHost->LayerCount(FSurface); ++I) {
        TProAtlasLayer Layer;
        FHost->LayerInfo(FSurface, I, Title, sizeof Title, &Layer.Scale, &Layer.Id);
        cbxLayer->addItem(MapHostText(Title, sizeof Title));
        FLayers << Layer;
    }
    int Scale = 0, Id = 0;
    FHost->LayerNow(FSurface, &Scale, &Id);
    const TProAtlasLayerChoice Choice = ChooseProAtlasLayer(FLayers, Scale, Id);
    cbxLayer->setCurrentIndex(Choice.Index);
    // When the choice asks for it, the host is set to the first layer in the list.
    if (Choice.SetControl)
        FHost->SetLayer(FSurface, FLayers[0].Scale, FLayers[0].Id);
    Map->update();
}

void TProAtlasView::MapCommand(int Command)
{
    if (Command == 1001) {
        int Lat = 0, Lon = 0;
        // LastMouse was set by the context-menu event that opened this menu, so this takes the
        // place under the mouse at that moment.
        Map->PositionAt(Map->LastMouse(), Lat, Lon);
        FPicked = {static_cast<std::uint32_t>(Lat), static_cast<std::uint32_t>(Lon)};
        FUserPicked = true;
    }
    // Both commands centre on FPicked; 1000 uses it as it is.
    MoveTo(FPicked);
    Map->ClearSelection();
}

void TProAtlasView::FillClipboard(const QImage& Picture)
{
    // The corners are those of the part the picture was cut from: the selection or the whole
    // widget.
    const QRect Part = Map->HasSelection() ? Map->Selection() : Map->rect();
    int Lat = 0, Lon = 0;
    Map->PositionAt(Part.topLeft(), Lat, Lon);
    const TMapPosition TopLeft{static_cast<std::uint32_t>(Lat), static_cast<std::uint32_t>(Lon)};
    // bottomRight is inclusive: for a 640 by 480 widget it is (639, 479).
    Map->PositionAt(Part.bottomRight(), Lat, Lon);
    const TMapPosition BottomRight{static_cast<std::uint32_t>(Lat), static_cast<std::uint32_t>(Lon)};
    auto* Data = new QMimeData;
    Data->setImageData(Picture);
    Data->setText(ProAtlasCornerText(TopLeft, BottomRight));
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(Data);
}
