#pragma once

// Ctrl+Tab turns to the next page of the tab control the focus is in, and Ctrl+Shift+Tab to the
// previous one, round at both ends and over hidden or disabled pages, in every window of the program
// and whatever control has the focus: the toolkit leaves the keys to the focused control first, and
// a combo box or a date field takes them without turning the page. Call once, after the application
// object exists.
void InstallTabPageKeys();
