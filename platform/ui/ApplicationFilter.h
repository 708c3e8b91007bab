#pragma once

#include <QApplication>

// Installs one event filter of type TFilter over the whole application, once: later calls, and calls
// before the application object exists, do nothing.
template <typename TFilter> void InstallApplicationFilterOnce()
{
    static TFilter* Installed = nullptr;
    if (Installed != nullptr || qApp == nullptr)
        return;
    Installed = new TFilter(qApp);
    qApp->installEventFilter(Installed);
}
