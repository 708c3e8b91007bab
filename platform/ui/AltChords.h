#pragma once

// An Alt chord that no control took as its mnemonic does nothing, in every window of the program:
// without this an edit would take Alt+A as the letter "a" and put it after a telephone number. A
// mnemonic, a menu's key and every key without Alt work as before. Call once, after the application
// object exists.
void InstallAltChords();
