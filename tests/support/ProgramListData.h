#pragma once

#include "main/settings/Settings.h"
#include "main/tables/DBInfo.h"
#include "transfer/common/ListData.h"

// The export and print windows handed what the program's start hands them: its data module, its
// settings and its settings folder.
[[nodiscard]] inline TListData ProgramListData()
{
    return {*DMVxRelvo16, ::Settings, SettingsPath};
}
