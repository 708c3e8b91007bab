#pragma once

#include <QString>

class TDMVxRelvo16;
struct TSettings;

// What the export and print windows work on, handed in by whoever opens them.
struct TListData
{
    TDMVxRelvo16& Tables;     // the data module whose tables are listed, written and printed
    const TSettings& Program; // the program's settings
    QString SettingsFolder;   // with its trailing "/"
};
