/*
 * Provides thin start-up steps: the password check, the update check, a silent automatic backup
 * under a wait cursor, and the version dialog. It also holds one manual object in a function-local
 * static, which is created, queried and freed through the calls below. Every query and display
 * call does nothing, or answers empty or unusable, while no manual exists.
 */
#include "main/start/StartupSteps.h"

#include "main/help/PDFHelp.h"
#include "main/help/VerInfo.h"
#include "main/settings/Settings.h"
#include "main/start/InputPW.h"
#include "main/update/AtBackup.h"
#include "main/update/UpdCheck.h"

#include <QApplication>
#include <memory>

namespace {

std::unique_ptr<TPDFHelp>& Manual()
{
    static std::unique_ptr<TPDFHelp> Instance;
    return Instance;
}

} // namespace

bool StartupPasswordStep(QWidget* MainWindow)
{
    return AskStartupPassword(MainWindow);
}

bool StartupUpdateCheckStep(QWidget* MainWindow)
{
    return RunStartupUpdateCheck(MainWindow, UpdateParametersOf(Settings), ProgramPath, SettingsPath);
}

void RunAutoBackup()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TAutoBackup Backup(SettingsPath, Settings.DataPath, Settings.AutoBUCount);
    (void)Backup.Execute(); // nothing is reported; a failed run leaves the earlier generations whole
    QApplication::restoreOverrideCursor();
}

void CreateManual()
{
    // A second call replaces the earlier manual, destroying it.
    Manual() = std::make_unique<TPDFHelp>();
    SetUpManual(*Manual(), ProgramPath);
}

bool ManualUnusable()
{
    return !Manual() || Manual()->Unusable;
}

QString ManualErrorText()
{
    return Manual() ? Manual()->ErrorText : QString();
}

void ShowManualPage(int HelpContext)
{
    if (Manual())
        Manual()->ShowPage(HelpContext == 999 ? 0 : HelpContext);
}

void CloseManualDocument()
{
    if (Manual())
        Manual()->CloseDocument();
}

void FreeManual()
{
    Manual().reset();
}

void ShowVersionInfo(QWidget* Owner)
{
    // The figures of the program's device libraries.
    TVersionInfo Dialog(Owner, CollectVersionInfoParams(::Settings, ProgramPath));
    Dialog.exec();
}
