#include "platform/ui/StatusNotifier.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QTimer>
#include <X11/Xlib.h>

namespace {

// A tray manager owns the selection of the screen it serves.
bool XEmbedTrayPresent()
{
    auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* Connection = X11 ? X11->display() : nullptr;
    if (Connection == nullptr)
        return false;
    const QByteArray Name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(Connection));
    return XGetSelectionOwner(Connection, XInternAtom(Connection, Name.constData(), False)) != None;
}

} // namespace

bool StatusNotifierHostPresent()
{
    const QString Watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected() || Bus.interface() == nullptr || !Bus.interface()->isServiceRegistered(Watcher))
        return false;
    QDBusInterface Remote(Watcher, QStringLiteral("/StatusNotifierWatcher"), Watcher, Bus);
    return Remote.property("IsStatusNotifierHostRegistered").toBool();
}

bool TrayPresent()
{
    return XEmbedTrayPresent() || StatusNotifierHostPresent();
}

// A panel's host registers a moment after its watcher, and either kind of tray may come: a look now
// and then finds both, and ends with the first.
void WhenTrayArrives(QObject* Context, std::function<void()> Arrived)
{
    auto* Look = new QTimer(Context);
    Look->setInterval(1000);
    QObject::connect(Look, &QTimer::timeout, Context, [Look, Arrived = std::move(Arrived)] {
        if (!TrayPresent())
            return;
        Look->stop();
        Look->deleteLater();
        Arrived();
    });
    Look->start();
}
