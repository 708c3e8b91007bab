#pragma once

// Enter on a focused push button presses it, in every window of the program, as Space does: the
// focused button is the one Enter means, whichever button is the window's default. A control that
// takes Enter itself (an edit moving on, a button sending the focus elsewhere) keeps it; only an
// Enter that no control took, on its way to the window, presses the focused button instead of
// reaching the window's default. Call once, after the application object exists.
void InstallButtonEnter();
