#pragma once

// An Alt chord that no control took as its mnemonic does nothing, in every window of the program:
// without this an edit would take Alt+A as the letter "a" and put it after a telephone number. A
// mnemonic, a menu's key and every key without Alt work as before, except that a button's mnemonic
// clicks it at once instead of after showing it held down. Call once, after the application object
// exists.
void InstallAltChords();
