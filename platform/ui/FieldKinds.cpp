/*
 * MakeField tags a widget with a field kind, stored as an integer dynamic property that
 * FieldKindOf reads back. It also closes the input method on the widget and on any line edit
 * inside it. HoldToCp932Bytes trims an edit after each user change, using Cp932Left whenever
 * Cp932Width exceeds the limit.
 */
#include "platform/ui/FieldKinds.h"

#include "platform/text/Cp932.h"
#include "platform/ui/ClosedInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace {

constexpr char KindProperty[] = "vxFieldKind";

} // namespace

void HoldToCp932Bytes(QLineEdit* Edit, int Bytes)
{
    // textEdited is not emitted by setText, so trimming inside the handler does not call the
    // handler again.
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit, Bytes](const QString& Text) {
        if (Cp932Width(Text) <= Bytes)
            return;
        const int Cursor = Edit->cursorPosition();
        Edit->setText(Cp932Left(Text, Bytes));
        // The cut text can be shorter than where the cursor stood. For example, ten single-byte
        // characters allowed and a cursor at 12 after a paste leaves the cursor at 10.
        Edit->setCursorPosition(std::min(Cursor, static_cast<int>(Edit->text().size())));
    });
}

void MakeField(QWidget* Field, TFieldKind Kind, int Bytes)
{
    if (!Field)
        return;
    Field->setProperty(KindProperty, static_cast<int>(Kind));
    CloseInputMethod(Field);
    QLineEdit* Edit = qobject_cast<QLineEdit*>(Field);
    if (auto* Combo = qobject_cast<QComboBox*>(Field))
        Edit = Combo->lineEdit();
    if (!Edit)
        Edit = Field->findChild<QLineEdit*>(); // a picker's own edit
    if (Edit && Edit != Field) {
        Edit->setProperty(KindProperty, static_cast<int>(Kind));
        CloseInputMethod(Edit);
    }
    if (auto* Own = qobject_cast<QLineEdit*>(Field); Own && Bytes > 0) {
        Own->setMaxLength(Bytes);
        HoldToCp932Bytes(Own, Bytes);
    }
}

std::optional<TFieldKind> FieldKindOf(const QWidget* Field)
{
    // A widget never passed to MakeField has no such property, and neither does a null Field. Both
    // give an invalid QVariant and therefore nullopt.
    const QVariant Kind = Field ? Field->property(KindProperty) : QVariant();
    if (!Kind.isValid())
        return std::nullopt;
    return static_cast<TFieldKind>(Kind.toInt());
}

const char* FieldKindName(TFieldKind Kind)
{
    switch (Kind) {
    case TFieldKind::Digits:
        return "digits";
    case TFieldKind::Telephone:
        return "telephone";
    case TFieldKind::PostalCode:
        return "postal code";
    case TFieldKind::Date:
        return "date";
    case TFieldKind::Time:
        return "time";
    }
    return "";
}
