#include "platform/ui/ClosedInput.h"

#include "platform/ui/ApplicationFilter.h"
#include "platform/ui/FieldKinds.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {

// QLineEdit answers the query by whether it is enabled and writable, not by WA_InputMethodEnabled,
// and resets that attribute itself when its echo mode or read-only state changes. The filter has
// the field answer first and then overrules the one value that decides.
class TInputMethodRefusal : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::InputMethodQuery)
            return false;
        auto* Query = static_cast<QInputMethodQueryEvent*>(Event);
        Watched->event(Event);
        if (Query->queries() & Qt::ImEnabled)
            Query->setValue(Qt::ImEnabled, false);
        if (Query->queries() & Qt::ImHints)
            Query->setValue(Qt::ImHints, static_cast<int>(Hints(Query->value(Qt::ImHints))));
        Query->accept();
        return true;
    }

private:
    static Qt::InputMethodHints Hints(const QVariant& Own)
    {
        return Qt::InputMethodHints(Own.toInt()) | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
    }
};

// A date, a time or a number composed by an input method (full-width "２０２５") is what the field
// refuses, and the typed value is lost: such a field is closed to it by its kind, not one by one.
class TNumberFieldsClosed : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::Polish)
            return false;
        if (auto* Box = qobject_cast<QAbstractSpinBox*>(Watched); Box && !FieldKindOf(Box)) {
            const bool Date = qobject_cast<QDateTimeEdit*>(Box) && Box->inherits("QDateEdit");
            const bool Time = qobject_cast<QDateTimeEdit*>(Box) && Box->inherits("QTimeEdit");
            MakeField(Box, Date ? TFieldKind::Date : Time ? TFieldKind::Time : TFieldKind::Digits);
        }
        return false;
    }
};

} // namespace

void CloseInputMethodOfNumberFields()
{
    InstallApplicationFilterOnce<TNumberFieldsClosed>();
}

void CloseInputMethod(QWidget* Field)
{
    if (!Field)
        return;
    if (auto* Combo = qobject_cast<QComboBox*>(Field); Combo && Combo->lineEdit())
        CloseInputMethod(Combo->lineEdit());
    if (Field->property("InputMethodClosed").toBool())
        return;
    Field->setProperty("InputMethodClosed", true);
    Field->setAttribute(Qt::WA_InputMethodEnabled, false);
    Field->setInputMethodHints(Field->inputMethodHints() | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    Field->installEventFilter(new TInputMethodRefusal(Field));
    if (Field->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

bool TakesInputMethod(QWidget* Field)
{
    QInputMethodQueryEvent Query(Qt::ImEnabled);
    QCoreApplication::sendEvent(Field, &Query);
    return Query.value(Qt::ImEnabled).toBool();
}
