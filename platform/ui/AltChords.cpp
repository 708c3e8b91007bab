#include "platform/ui/AltChords.h"

#include "platform/ui/ApplicationFilter.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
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
};

} // namespace

void InstallAltChords()
{
    InstallApplicationFilterOnce<TAltChords>();
}
