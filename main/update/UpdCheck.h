#pragma once

#include "main/update/UpdInfo.h"

class QWidget;

// The two ways the update check runs, with their questions and messages. ProgramPath and SettingsFolder
// with their trailing "/".

// Once after start-up when AUTO UPDATE/UpdateCheck is on: silent until an update is found. Answers
// true when the updater was started for a restart: the main window must close now (ClosingForUpdate),
// without asking.
[[nodiscard]] bool RunStartupUpdateCheck(QWidget* MainWindow, const TUpdateParameters& Parameters,
                                         const QString& ProgramPath, const QString& SettingsFolder);

// The settings dialog's "アップデートの確認(&U)": reports every outcome over the dialog. Answers true when
// the updater was started for a restart: the dialog closes with result 2 and the program ends
// (ClosedForUpdate, UpdateQuit).
[[nodiscard]] bool RunUpdateCheckByHand(QWidget* Dialog, const TUpdateParameters& Parameters,
                                        const QString& ProgramPath, const QString& SettingsFolder);

// At start: an update the updater could not put in place while the program was closed for it (the
// updater then left every file as it was and marked its hand-over file undone) is told once, in a box
// over Owner. The check at start tells it first; the program asks at every start.
void ReportUnfinishedUpdate(QWidget* Owner, const QString& SettingsFolder);

// The question before an update: the files of Files that need it, each with its version (or its time),
// the update host, and the restart note when RestartNeeded.
[[nodiscard]] QString UpdatePromptText(bool RestartNeeded, const QList<TUpdateFileInfo>& Files, const QString& Host);
