/*
 * An application-wide event filter turns an Enter that reaches a top-level window unhandled into a
 * click on that window's focused push or tool button. The filter keeps no state: each key press is
 * judged from whichever widget has the focus at that moment. InstallButtonEnter creates a single
 * instance through InstallApplicationFilterOnce.
 */
#include "platform/ui/ButtonEnter.h"

#include "platform/ui/ApplicationFilter.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

class TButtonEnter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType())
            return false;
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // Only Return or keypad Enter with no modifier but the keypad flag qualifies, so
        // Shift+Enter or Ctrl+Enter passes through untouched.
        if ((Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter) ||
            (Key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A key no control took goes up to the window last: that is where it is caught.
        auto* Window = static_cast<QWidget*>(Watched);
        if (!Window->isWindow())
            return false;
        QWidget* Focus = QApplication::focusWidget();
        if (Focus == nullptr || Focus == Window || Focus->window() != Window ||
            (qobject_cast<QPushButton*>(Focus) == nullptr && qobject_cast<QToolButton*>(Focus) == nullptr))
            return false;
        auto* Button = static_cast<QAbstractButton*>(Focus);
        if (!Button->isEnabled() || !Button->isVisible())
            return false;
        // A held key presses once.
        if (!Key->isAutoRepeat())
            Button->click();
        // An auto-repeated Enter is still swallowed, so a held key neither clicks again nor
        // reaches the window's default button.
        return true;
    }
};

} // namespace

void InstallButtonEnter()
{
    InstallApplicationFilterOnce<TButtonEnter>();
}
