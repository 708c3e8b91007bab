#pragma once

class QEvent;
class QObject;
class QWidget;

// The help context of a window: F1 opens the manual at its page. A window without one takes its
// parent's.
void SetHelpContext(QWidget* Window, int Context);
[[nodiscard]] int HelpContextOf(const QWidget* Window);

// The help context an F1 press asks for, seen by a program-wide key filter: that of the window the key
// went to; 0 for any other event and for a window without help. The filter takes the key whenever this
// is not 0, whatever the help then does: a key left to go on climbs the widgets' parents, and the filter
// would hear it, and answer it, once for each of them.
[[nodiscard]] int HelpKeyContext(QObject* Watched, QEvent* Event);
