/*
 * Runs a map program from a dialog nobody sees: showing it posts WM_MAP_START to itself, and
 * event() answers that by running the subclass's Drive and then closing with result 1. SetRequest
 * builds the request and seeds the pick with the request's coordinates. TakeCentre is fed from the
 * polls of WaitWhileOpen and moves the pick only to a centre that differs from the first one
 * reported. WaitUntil spins a nested event loop, so the user interface stays live while a view
 * waits on the host.
 */
#include "directory/maps/drivers/MapDriver.h"

#include "directory/maps/host/MapHost.h"
#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

TMapDriverView::TMapDriverView(QWidget* Owner) : QDialog(Owner, Qt::FramelessWindowHint | Qt::Tool)
{
    // Nothing of the view is ever seen; it exists to be modal while the map program runs.
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(0, 0);
}

int TMapDriverView::SetRequest(const TMapSearchParams& Params)
{
    FParams = Params;
    FRequest = MapSetRequest(Params, Kind(), Version());
    // Seeding the pick from the request means a drive that fails, or never reports a centre, hands
    // back the record's own place.
    FPickLat = FRequest.Latitude;
    FPickLon = FRequest.Longitude;
    FShownCentre.reset();
    return FRequest.Result;
}

void TMapDriverView::TakeCentre(int Latitude, int Longitude)
{
    const std::pair<int, int> Now{Latitude, Longitude};
    if (!FShownCentre) {
        FShownCentre = Now;
        return;
    }
    // Each report is compared with the first, not with the previous one: after a first (100, 200),
    // a later (150, 200) picks 150/200, and a return to (100, 200) puts the request's place back.
    const bool Moved = Now != *FShownCentre;
    FPickLat = Moved ? static_cast<std::uint32_t>(Latitude) : FRequest.Latitude;
    FPickLon = Moved ? static_cast<std::uint32_t>(Longitude) : FRequest.Longitude;
}

QWidget* MapMessageWindow(QWidget* Fallback)
{
    // The program's window carries its single-instance mark.
    QWidget* Main = FindWindowByProp(MAIN_INSTANCE_NAME.toUtf8().constData());
    return Main ? Main : Fallback;
}

QWidget* TMapDriverView::MessageWindow() const
{
    return MapMessageWindow(parentWidget());
}

void TMapDriverView::Tell(const QString& Text, unsigned Flags)
{
    (void)MessageBoxPos(MessageWindow(), Text, ProductName, Flags, 0);
}

bool TMapDriverView::WaitUntil(const std::function<bool()>& Done, int LimitMs)
{
    // A condition already met returns at once without entering the loop, even when LimitMs is 0.
    if (Done())
        return true;
    QElapsedTimer Clock;
    Clock.start();
    QEventLoop Loop;
    QTimer Poll;
    bool Reached = false;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Done()) {
            Reached = true;
            Loop.quit();
        } else if (LimitMs >= 0 && Clock.elapsed() >= LimitMs)
            Loop.quit();
    });
    Poll.start(100);
    Loop.exec();
    return Reached;
}

bool TMapDriverView::WaitForWindow(TMapHost& Host, void* Map)
{
    return WaitUntil([&] { return Host.Window(Map) != 0; }, MapWindowWaitLimitMs);
}

void TMapDriverView::WaitWhileOpen(TMapHost& Host, void* Map, const std::function<void()>& Tick)
{
    WaitUntil([&] {
        if (Tick)
            Tick();
        return Host.Alive(Map) == 0;
    });
}

void TMapDriverView::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    PostMessage(this, WM_MAP_START);
}

bool TMapDriverView::event(QEvent* Event)
{
    if (Event->type() == TWindowMessageEvent::EventType() &&
        static_cast<TWindowMessageEvent*>(Event)->Msg == WM_MAP_START) {
        Drive();
        done(1);
        return true;
    }
    return QDialog::event(Event);
}
