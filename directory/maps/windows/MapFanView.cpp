/*
 * Shows the map in a window drawn through the host's surface calls, with a scale chooser in the
 * tool bar, a context menu for centring and scales, and a double-click that picks a place.
 * SetRequest stores the request and seeds the pick in 1/256 second units. On the first show,
 * ChooseOnShow sizes the surface, moves it to the request's place and marks that place.
 * ChooseScale keeps the combo box, the checked menu item, FScale and the host's scale in step.
 * GetPosition returns the request's own coordinates unless the user double-clicked.
 */
#include "directory/maps/windows/MapFanView.h"

#include "directory/maps/MapFanLogic.h"
#include "directory/maps/host/MapHost.h"
#include "main/common/CommonText.h"
#include "platform/sys/Registry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <tuple>

bool FindMapFan()
{
    // The host must answer for this class name, and the registry must list a version subkey that
    // the version logic accepts.
    if (!MapHost() || MapHost()->Version("MapFan") == 0)
        return false;
    return MapFanVersionFromSubKeys(
               RegistrySubKeys(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Increment P Corporation\\MapFan")))
        .has_value();
}

TMapFanView::TMapFanView(QWidget* Owner) : TMapWindow(Owner, QStringLiteral("MapFan"), QStringLiteral("MapFan"))
{
    setObjectName(QStringLiteral("MapFanView"));
    auto* Caption = new QLabel(QStringLiteral("地図縮尺"), this);
    cbxScale = new QComboBox(this);
    cbxScale->addItems(MapFanScaleCaptions());
    // The box starts blank, matching FScale's -1, until ChooseScale sets both.
    cbxScale->setCurrentIndex(-1);
    FTools->insertWidget(0, Caption);
    FTools->insertWidget(1, cbxScale);
    connect(cbxScale, &QComboBox::activated, this, &TMapFanView::ChooseScale);

    pmMapFan = new QMenu(this);
    pmMapFan->addAction(QStringLiteral("中心を選択位置にする"), this, &TMapFanView::CentreOnPicked);
    pmMapFan->addAction(QStringLiteral("マウス位置を中心にする"), this, &TMapFanView::CentreOnMouse);
    pmMapFan->addSeparator();
    for (int I = 0; I < MapFanScaleCaptions().size(); ++I) {
        // Each item captures its own index, so FScaleItems stays aligned with the captions by
        // position.
        QAction* Item = pmMapFan->addAction(MapFanScaleCaptions()[I], this, [this, I] { ChooseScale(I); });
        Item->setCheckable(true);
        FScaleItems << Item;
    }
    Map->OnContextMenu = [this](QPoint Global) {
        // Only the scales the map offers can be chosen.
        const unsigned Mask = FHost->ScaleMask(FSurface);
        for (int I = 0; I < FScaleItems.size(); ++I)
            FScaleItems[I]->setEnabled((Mask & MapFanScaleBit(I)) != 0);
        pmMapFan->popup(Global);
    };
    Map->OnDoubleClick = [this](QPoint Point) {
        int Lat = 0, Lon = 0;
        Map->PositionAt(Point, Lat, Lon);
        // The pick is stored in 1/256 second and FUserPicked is set, so GetPosition returns the
        // pick instead of the request's place.
        SetMark(ToSec256(Lat), ToSec256(Lon));
        FUserPicked = true;
    };
    Map->OnSelectionDone = [this] {
        sbtnClip->setChecked(false);
        cbxScale->setFocus();
    };
}

int TMapFanView::SetRequest(const TMapSearchParams& Params)
{
    FRequest = MapSetRequest(Params, TMapView::MapFan);
    FLat256 = ToSec256(FRequest.Latitude);
    FLon256 = ToSec256(FRequest.Longitude);
    FUserPicked = false;
    return FRequest.Result;
}

void TMapFanView::GetPosition(std::uint32_t& Latitude, std::uint32_t& Longitude) const
{
    // Without a pick the record's own place goes back as it came: through 1/256 second and back
    // it would come a few milliseconds off, and the record would move by a mere look.
    if (!FUserPicked) {
        Latitude = FRequest.Latitude;
        Longitude = FRequest.Longitude;
        return;
    }
    Latitude = static_cast<std::uint32_t>(FromSec256(FLat256));
    Longitude = static_cast<std::uint32_t>(FromSec256(FLon256));
}

void TMapFanView::showEvent(QShowEvent* Event)
{
    TMapWindow::showEvent(Event);
    // FShown makes the map placement run on the first show only; later shows keep the view the
    // user left.
    if (FShown)
        return;
    FShown = true;
    ChooseOnShow();
}

void TMapFanView::SetMark(std::int64_t Lat256, std::int64_t Lon256)
{
    FLat256 = Lat256;
    FLon256 = Lon256;
    Map->SetMark(static_cast<int>(FromSec256(Lat256)), static_cast<int>(FromSec256(Lon256)));
}

void TMapFanView::ChooseOnShow()
{
    FHost->Size(FSurface, Map->width(), Map->height());
    const bool Position = FRequest.Latitude != 0 && FRequest.Longitude != 0;
    const QString Address = TrimBlanks(FRequest.Text);
    std::int64_t Lat = 0, Lon = 0;
    // The address look-up: the host finds the text but knows no coordinates for it.
    const auto LookUp = [&] {
        (void)FHost->Search(FSurface, Address.toUtf8().constData());
        // The lookup always yields 0/0. In address-first mode a set position is therefore used
        // instead, and without one nothing moves.
        return std::pair<std::int64_t, std::int64_t>(0, 0);
    };
    if (FRequest.Mode == 0) {
        if (Position) {
            Lat = ToSec256(FRequest.Latitude);
            Lon = ToSec256(FRequest.Longitude);
        } else if (!Address.isEmpty())
            std::tie(Lat, Lon) = LookUp();
    } else if (!Address.isEmpty()) {
        std::tie(Lat, Lon) = LookUp();
        if (!(Lat > 0 && Lon > 0) && Position) {
            Lat = ToSec256(FRequest.Latitude);
            Lon = ToSec256(FRequest.Longitude);
        }
    } else if (Position) {
        Lat = ToSec256(FRequest.Latitude);
        Lon = ToSec256(FRequest.Longitude);
    }
    // Zero in either coordinate means there is no place to show; the map is still repainted.
    if (Lat != 0 && Lon != 0) {
        FHost->MoveTo(FSurface, static_cast<int>(FromSec256(Lat)), static_cast<int>(FromSec256(Lon)));
        SetMark(Lat, Lon);
        // After the move the scale index is taken from the host's mask; a negative answer leaves
        // the chooser as it was.
        const int Scale = MapFanScaleFromMask(FHost->ScaleMask(FSurface));
        if (Scale >= 0)
            ChooseScale(Scale);
    }
    Map->update();
}

void TMapFanView::ChooseScale(int Index)
{
    // An index out of range, or the one already chosen, does nothing, so choosing the same scale
    // again through the combo box leaves the selection and the host untouched.
    if (Index < 0 || Index >= FScaleItems.size() || Index == FScale)
        return;
    if (FScale >= 0)
        FScaleItems[FScale]->setChecked(false);
    FScaleItems[Index]->setChecked(true);
    FScale = Index;
    cbxScale->setCurrentIndex(Index);
    // The host is given the scale's bit, the same bit that the context menu tests to enable each
    // item.
    FHost->SetScale(FSurface, MapFanScaleBit(Index));
    Map->ClearSelection();
    Map->update();
}

void TMapFanView::CentreOnPicked()
{
    FHost->MoveTo(FSurface, static_cast<int>(FromSec256(FLat256)), static_cast<int>(FromSec256(FLon256)));
    Map->ClearSelection();
}

void TMapFanView::CentreOnMouse()
{
    int Lat = 0, Lon = 0;
    Map->PositionAt(Map->LastMouse(), Lat, Lon);
    FHost->MoveTo(FSurface, Lat, Lon);
    Map->ClearSelection();
}

void TMapFanView::FillClipboard(const QImage& Picture)
{
    QImage Stamped = Picture;
    QPainter Painter(&Stamped);
    Painter.setPen(Qt::black);
    // The picture is the host's, so its own notice goes where the map vendor's would.
    Painter.drawText(QPoint(2, Painter.fontMetrics().ascent() + 2), QStringLiteral("(c) VxMapHost"));
    Painter.end();
    QApplication::clipboard()->setImage(Stamped);
}
