#pragma once

// The dictionary dialog of both record windows identifies a number as an incoming call is
// identified and loads its libraries from the program folder.
void InstallDictionaryLink();
