#include "platform/ui/AltChords.h"

#include "platform/ui/ApplicationFilter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool TakesText(QObject* Object)
{
    return qobject_cast<QLineEdit*>(Object) != nullptr || qobject_cast<QTextEdit*>(Object) != nullptr ||
           qobject_cast<QPlainTextEdit*>(Object) != nullptr || qobject_cast<QAbstractSpinBox*>(Object) != nullptr;
}

class TAltChords : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Shortcut)
            return ClickNow(Watched, static_cast<QShortcutEvent*>(Event));
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // A mnemonic has been offered the chord before it comes here as a key. Control with Alt is
        // how some keyboards type their third character on a key, which stays a character.
        const Qt::KeyboardModifiers Modifiers = Key->modifiers();
        if (!(Modifiers & Qt::AltModifier) || (Modifiers & Qt::ControlModifier) || Key->text().isEmpty() ||
            !Key->text().at(0).isPrint())
            return false;
        return TakesText(Watched);
    }

private:
    // A button's mnemonic clicks it at once, as a mouse click does. The toolkit would show the button
    // held down for a tenth of a second first and only then click it, which every Alt chord of a
    // window waited for.
    static bool ClickNow(QObject* Watched, const QShortcutEvent* Shortcut)
    {
        auto* Button = qobject_cast<QAbstractButton*>(Watched);
        if (Button == nullptr || Shortcut->isAmbiguous() || !Button->isEnabled())
            return false;
        if (Button->isCheckable() && (Button->focusPolicy() & Qt::ClickFocus))
            Button->setFocus(Qt::ShortcutFocusReason);
        Button->click();
        return true;
    }
};

} // namespace

void InstallAltChords()
{
    InstallApplicationFilterOnce<TAltChords>();
}
