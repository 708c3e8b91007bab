#include "platform/ui/FieldKinds.h"

#include "platform/text/Cp932.h"
#include "platform/ui/ClosedInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace {

constexpr char KindProperty[] = "vxFieldKind";

// Keeps Edit within Bytes CP932 bytes, whatever is pasted or dropped into it: what does not fit is cut
// after the last whole character that does.
void HoldToBytes(QLineEdit* Edit, int Bytes)
{
    Edit->setMaxLength(Bytes);
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit, Bytes](const QString& Text) {
        if (Cp932Width(Text) <= Bytes)
            return;
        QString Kept;
        for (const QChar* At = Text.constBegin(); At != Text.constEnd();) {
            const qsizetype Length = At->isHighSurrogate() && At + 1 != Text.constEnd() ? 2 : 1;
            const QString Next = QString(At, Length);
            if (Cp932Width(Kept + Next) > Bytes)
                break;
            Kept += Next;
            At += Length;
        }
        const int Cursor = Edit->cursorPosition();
        Edit->setText(Kept);
        Edit->setCursorPosition(std::min(Cursor, static_cast<int>(Kept.size())));
    });
}

} // namespace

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
    if (Bytes > 0 && qobject_cast<QLineEdit*>(Field))
        HoldToBytes(static_cast<QLineEdit*>(Field), Bytes);
}

std::optional<TFieldKind> FieldKindOf(const QWidget* Field)
{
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
