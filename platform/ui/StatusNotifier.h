#pragma once

#include <functional>

class QObject;

// Whether the desktop's notification area is a StatusNotifier host (the panels that speak D-Bus) rather
// than an XEmbed tray. It is the question Qt asks as it makes a tray icon, asked the same way: a
// watcher on the session bus that reports a host. Under such a host the icon's menu is shown from the
// exported DBusMenu alone, and a click arrives as the item's Activate, never as a double click.
[[nodiscard]] bool StatusNotifierHostPresent();

// Whether the desktop has a notification area of either kind now: a StatusNotifier host, or an XEmbed
// tray on the X display.
[[nodiscard]] bool TrayPresent();

// Calls Arrived once, on Context's thread, when the desktop gets a notification area (a panel started
// after the program); never when Context goes first.
void WhenTrayArrives(QObject* Context, std::function<void()> Arrived);
