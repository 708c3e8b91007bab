/*
 * Reads an X display's root-window pixels over one Xlib connection, opened at construction and
 * closed at destruction. Screen gives the default screen's size, Picture copies a clipped area's
 * raw bytes, and TimeToSettled polls Picture around an action to time when painting stopped.
 * Without a connection, pictures are empty and the time is -1.
 */
#include "tests/support/ScreenWatch.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstring>

// Xlib last: its macros (None, Bool, Status) would otherwise reach Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

TScreenWatch::TScreenWatch(const QString& Display) : Connection(XOpenDisplay(Display.toLocal8Bit().constData())) {}

TScreenWatch::~TScreenWatch()
{
    if (Connection)
        XCloseDisplay(Connection);
}

QRect TScreenWatch::Screen() const
{
    if (!Connection)
        return {};
    const int Number = DefaultScreen(Connection);
    return {0, 0, DisplayWidth(Connection, Number), DisplayHeight(Connection, Number)};
}

QByteArray TScreenWatch::Picture(const QRect& Area) const
{
    // Clipping to the screen keeps XGetImage within the root window; with no connection Screen()
    // is empty, so Cut is too.
    const QRect Cut = Area.intersected(Screen());
    if (!Connection || Cut.isEmpty())
        return {};
    XImage* Image =
        XGetImage(Connection, DefaultRootWindow(Connection), Cut.x(), Cut.y(), static_cast<unsigned>(Cut.width()),
                  static_cast<unsigned>(Cut.height()), AllPlanes, ZPixmap);
    if (!Image)
        return {};
    // Row padding is copied as well, so equal pictures mean the same area read twice.
    QByteArray Pixels(Image->data, static_cast<qsizetype>(Image->bytes_per_line) * Image->height);
    XDestroyImage(Image);
    return Pixels;
}

qint64 TScreenWatch::TimeToSettled(const QRect& Area, const std::function<void()>& Act, int Quiet, int Limit) const
{
    QByteArray Last = Picture(Area);
    QElapsedTimer Clock;
    Clock.start();
    Act();
    qint64 Changed = -1;
    while (Clock.elapsed() < Limit) {
        QByteArray Now = Picture(Area);
        const qint64 At = Clock.elapsed();
        if (Now != Last) {
            Changed = At;
            Last = std::move(Now);
        } else if (Changed >= 0 && At - Changed >= Quiet) {
            return Changed;
        }
        QThread::msleep(2);
    }
    return Changed;
}
