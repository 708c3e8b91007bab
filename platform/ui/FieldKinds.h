#pragma once

#include <optional>

class QLineEdit;
class QWidget;

// The fields that take only single-byte letters: digits, a telephone number, a postal code, a date
// or a time. Each is made by MakeField, which keeps the input method away (left on by the user, it
// would compose full-width digits that such a field refuses, and the typed value would be lost) and
// holds an edit to its width in CP932 bytes, a pasted text cut on a character boundary. The kind stays
// on the field, so that a look at any window tells each field of these kinds and whether it takes the
// input method.
enum class TFieldKind
{
    Digits,
    Telephone,
    PostalCode,
    Date,
    Time,
};

// Field: an edit (Bytes its width; 0 keeps the width it has), a combo box with an edit, or a picker of a
// number, a date or a time (Bytes unused).
void MakeField(QWidget* Field, TFieldKind Kind, int Bytes = 0);

// Keeps what is typed, pasted or dropped into Edit within Bytes CP932 bytes: what does not fit is cut
// after the last whole character that does. Any edit held to a record's byte width uses it.
void HoldToCp932Bytes(QLineEdit* Edit, int Bytes);

// The kind Field was made as; none for any other field.
[[nodiscard]] std::optional<TFieldKind> FieldKindOf(const QWidget* Field);
// "digits", "telephone", "postal code", "date", "time".
[[nodiscard]] const char* FieldKindName(TFieldKind Kind);
