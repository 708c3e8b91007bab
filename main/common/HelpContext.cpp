/*
 * Stores a help context number on a widget as a dynamic Qt property and finds it by walking up the
 * parent chain. A widget thus takes the context of the nearest ancestor with a non-zero one, and
 * zero means unset. HelpKeyContext turns an F1 press seen by an event filter into the context of
 * the watched widget's top-level window.
 */
#include "main/common/HelpContext.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* HelpContextProperty = "HelpContext";
}

void SetHelpContext(QWidget* Window, int Context)
{
    Window->setProperty(HelpContextProperty, Context);
}

int HelpContextOf(const QWidget* Window)
{
    for (const QWidget* W = Window; W; W = W->parentWidget()) {
        const QVariant Context = W->property(HelpContextProperty);
        if (Context.isValid() && Context.toInt() != 0)
            return Context.toInt();
    }
    return 0;
}

int HelpKeyContext(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(Event)->key() != Qt::Key_F1 ||
        !Watched->isWidgetType())
        return 0;
    return HelpContextOf(static_cast<QWidget*>(Watched)->window());
}
