#pragma once

class QWidget;

// Keeps the input method away from Field, as a number, a postal code, a mail address or a password
// needs: the field answers the input method's query that it takes no input method, whatever Qt's
// own controls report, so that an input method left on by the user types plain letters and digits
// there. The hints ask for Latin letters without prediction where a framework reads them instead.
void CloseInputMethod(QWidget* Field);

// From now on every field of the program that takes only a date, a time or a number (the spin boxes
// and date pickers of every window) keeps the input method away as it is first shown, whoever made it.
void CloseInputMethodOfNumberFields();

// Whether Field, asked as the input method asks the focused control, takes the input method.
[[nodiscard]] bool TakesInputMethod(QWidget* Field);
