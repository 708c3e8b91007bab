/*
 * An event filter, installed once through InstallApplicationFilterOnce, takes Ctrl+Tab and
 * Ctrl+Shift+Tab key presses, finds the nearest tab control around the widget that has more than
 * one page, and turns it a page forward or back; every other event passes on untouched.
 */
#include "platform/ui/TabPageKeys.h"

#include "platform/ui/ApplicationFilter.h"

#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The nearest tab control around Widget that has a page to turn to.
QTabWidget* TabsAround(QWidget* Widget)
{
    // The walk stops at the window, so a dialog's key never turns a page of the window it belongs
    // to.
    for (; Widget != nullptr && !Widget->isWindow(); Widget = Widget->parentWidget())
        if (auto* Tabs = qobject_cast<QTabWidget*>(Widget->parentWidget()); Tabs != nullptr && Tabs->count() > 1)
            return Tabs;
    return nullptr;
}

void TurnPage(QTabWidget& Tabs, int Step)
{
    const int Count = Tabs.count();
    int Page = Tabs.currentIndex();
    for (int Pass = 1; Pass < Count; ++Pass) {
        // Adding Count keeps the index from going negative: with four pages, page 0 and Step -1
        // give 3.
        Page = (Page + Step + Count) % Count;
        if (Tabs.isTabEnabled(Page) && Tabs.isTabVisible(Page)) {
            Tabs.setCurrentIndex(Page);
            return;
        }
    }
}

class TTabPageKeys : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType())
            return false;
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (!(Key->modifiers() & Qt::ControlModifier) || (Key->modifiers() & Qt::AltModifier) ||
            (Key->key() != Qt::Key_Tab && Key->key() != Qt::Key_Backtab))
            return false;
        QTabWidget* Tabs = TabsAround(static_cast<QWidget*>(Watched));
        if (Tabs == nullptr)
            return false;
        TurnPage(*Tabs, Key->key() == Qt::Key_Backtab || (Key->modifiers() & Qt::ShiftModifier) ? -1 : 1);
        // The key is consumed even when no other page could be turned to.
        return true;
    }
};

} // namespace

void InstallTabPageKeys()
{
    InstallApplicationFilterOnce<TTabPageKeys>();
}
