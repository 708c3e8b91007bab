#pragma once

#include "calls/RecvView.h"
#include "main/identify/DBInfoFb.h"
#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"

// The incoming-call window's tables as the program's start hands them: the program-wide data module,
// settings and address book, whatever a test has made of them.
inline TReceiveViewTables ProgramWideReceiveTables()
{
    return {DMVxRelvo16, ::Settings, [] { return DMFbarea; }, SettingsPath};
}
