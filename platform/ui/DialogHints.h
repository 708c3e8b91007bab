#pragma once

class QLayout;

// Every dialog of the program (message boxes, search dialogs, the page jump, the printer set-up)
// offers only its close box, as dialogs do: without a word to the window manager some managers
// frame a dialog like a main window, with boxes that minimise or maximise it. A dialog that says
// itself which boxes it has keeps them. Call once, after the application object exists.
void InstallDialogHints();

// A dialog of the size its content needs, following the content as it changes: a window manager,
// told one size, offers no maximise box for it.
void KeepContentSize(QLayout* Layout);
