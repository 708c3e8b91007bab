#pragma once

#include "peers/extdll/ExtDLLApi.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

struct TCallerRecord;

inline const QString ExtDllFileName = QStringLiteral("ExtDLL.so");
inline const QString ExtDllLogFileName = QStringLiteral("extdll_call.log");

inline constexpr int ExtDllRcLoadError = 101;
inline constexpr int ExtDllRcBindError = 102;
inline constexpr int ExtDllRcNotLoaded = 103;

// The block for a call: zero-filled, then filled from the record; texts cut to their slot less one
// byte, never half a double-byte character.
[[nodiscard]] TExtDLLBlock MakeExtDLLBlock(const TCallerRecord& Record);

// Remembers Folder (empty: the program folder) and tells whether the library lies there.
[[nodiscard]] bool ExtDllExists(const QString& Folder = {});
// 0 loaded (or already loaded), ExtDllRcLoadError, ExtDllRcBindError; each call adds one use.
// A failure is shown with the stop icon and the product's caption, through ShowError when given, else
// through the program's core message box.
[[nodiscard]] int LoadExtDll(const std::function<void(const QString& Text)>& ShowError = {});
// Drops one use; the library goes with the last one.
void FreeExtDll();
[[nodiscard]] bool ExtDllLoaded();
// The library's result, or ExtDllRcNotLoaded. The library is given SettingsFolder (with its trailing
// "/"); a result other than 1 adds a line to that folder's extdll_call.log; a log that cannot be
// written is let go, the call goes on.
int CallExtDll(const TCallerRecord& Record, const QString& SettingsFolder);
