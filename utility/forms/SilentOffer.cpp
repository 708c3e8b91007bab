/*
 * Offers, at start-up, to convert the data of an installed version 15 into version 16's default
 * data folder. It says nothing and does nothing while version 15 runs, or when either version is
 * not found. FindVersion15 fills Version15DataFolder and the version-15 adapter settings.
 * ConfirmVersion15Folder lets the user change the folder. During ConvertVersion, the global
 * DataPath points at the new folder, and a progress window follows the converter's count.
 */
#include "utility/forms/SilentOffer.h"

#include "main/common/CommonForms.h"
#include "main/common/CommonSys.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/settings/Settings.h"
#include "platform/db/TableErrorText.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"
#include "utility/convert/Convert.h"
#include "utility/forms/ProgressView.h"
#include "utility/start/UtilFolders.h"
#include "utility/start/UtilityRunning.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace Utility {

// Set by FindVersion15 and possibly replaced by ConfirmVersion15Folder before the conversion reads
// it.
QString Version15DataFolder;

namespace {

// The registry's App Paths key on the local machine, under which each installed program has its
// own subkey.
const QString AppPaths =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

// A missing value reads as an empty string, so the program counts as registered only when its Path
// value is present and not blank.
bool Registered(const QString& Program)
{
    return !ReadRegistryString(AppPaths + Program, QStringLiteral("Path")).value_or(QString()).trimmed().isEmpty();
}

// The progress window of the silent run, made when the converter knows its total.
class TViewProgress : public TConvertProgress
{
public:
    // The window appears only once the converter reports its total, and it is destroyed on Finish
    // or with this object.
    void Start(int Total) override
    {
        FView = std::make_unique<TProgressView>();
        FView->SetRange(Total, 1, 1);
        FView->ShowCentred();
        FStride.Start(Total);
    }
    void Step() override
    {
        // The stride returns how many moves to advance; zero skips the update.
        if (const int Moves = FStride.Step())
            FView->Step(Moves);
    }
    void Finish() override { FView.reset(); }

private:
    std::unique_ptr<TProgressView> FView;
    TProgressStride FStride;
};

int Tell(const QString& Text, unsigned Flags)
{
    return MessageBoxPos(nullptr, Text, ProductName, Flags);
}

} // namespace

bool FindVersion15()
{
    if (!Registered(QStringLiteral("vxrelvo15.exe")))
        return false;
    const QString Folder =
        FindIgnoringCase(GetCommonAppDataFolder() + QStringLiteral("Pelmar/"), QStringLiteral("vxrelvo15"));
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return false;
    const QString Stem = QStringLiteral("vxrelvo15");
    // The adapter settings are stored before the data path is checked, so they are kept even when
    // the function then returns false.
    OlderAdapterSettings[0] = ReadOlderAdapterSettings(IncludeTrailingDelimiter(Folder), Stem);
    const QString Data = ReadOlderDataPath(IncludeTrailingDelimiter(Folder), Stem);
    if (Data.isEmpty())
        return false;
    Version15DataFolder = Data;
    return true;
}

bool IsVersion16Installed()
{
    return Registered(QStringLiteral("vxrelvo16.exe")) || QFileInfo::exists(ProgramPath + QStringLiteral("VxRelvo16"));
}

bool ConfirmVersion15Folder()
{
    // A stale or missing folder is cleared so that the prompt opens with no preset.
    QString Folder = Version15DataFolder.trimmed();
    if (!QFileInfo(Folder).isDir())
        Folder.clear();
    if (!BrowseForFolder(Folder, nullptr, QStringLiteral("Tolvane１５のデータ保存フォルダーを指定してください  "), true,
                         true))
        return false;
    Version15DataFolder = IncludeTrailingDelimiter(Folder.trimmed());
    return true;
}

void SilentConversionOffer(const QString& SettingsFolder)
{
    // A running version 15 holds its tables: the offer waits for another start, without a word.
    if (IsProgramRunning(OlderInstanceName(15)))
        return;
    if (!FindVersion15() || !IsVersion16Installed())
        return;
    if (Tell(QStringLiteral("Tolvane１５がインストールされています  \r\nデータをコンバートしますか？  \r\n\r\n"
                            "※コンバート処理は後でユーティリティでも行えます  "),
             MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!ConfirmVersion15Folder()) {
        Tell(QStringLiteral("データのコンバートを中止しました  "), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The main program's default data folder; the settings file keeps naming whatever it names.
    const QString Dest = SettingsFolder + QStringLiteral("Data/");
    // If the folder cannot be created, the offer ends with no message.
    if (!CreateOwnerOnlyFolder(Dest))
        return;
    // DataPath points at the new folder only while the conversion runs. Both handlers fall through
    // to the line that puts it back.
    const QString Was = DataPath;
    DataPath = Dest;
    bool Done = false;
    {
        // The inner scope destroys the module and the progress window before the closing message
        // appears.
        const TConversionModule Into(Dest, SettingsFolder);
        TViewProgress Progress;
        try {
            ConvertVersion(Into, 15, Version15DataFolder, Progress);
            Done = true;
        } catch (const EConvertAborted&) {
        } catch (const Exception& Error) {
            Tell(UserErrorText(Error), MB_OK | MB_ICONSTOP);
        }
    }
    DataPath = Was;
    if (Done)
        Tell(QStringLiteral("コンバートが終了しました  "), MB_OK | MB_ICONINFORMATION);
}

} // namespace Utility
