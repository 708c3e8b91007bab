/*
 * Checks what the settings dialog collected, copies it into the settings, saves them and carries
 * out the consequences, which can mean reopening the device line or moving to a new data folder.
 * TEnvApply::Check runs the line, port, data folder, text and Fernbook checks in order and stops
 * at the first problem; its Flags then steer Apply's notices, hook calls and line restart, so
 * Check must run first. The serial and IP wrapper slots, VxCommDLL and MadeOtherWrapper are shared
 * by PrepareLineWrappers (before the dialog), Apply and RestartLine (after it) and
 * FreeOtherLineWrapper (at closing). EnvHooks lets waiting, port probing, the line owner and
 * several folders be replaced.
 */
#include "main/settings/EnvApply.h"

#include "main/common/CommonSys.h"
#include "main/common/CommonText.h"
#include "main/common/StepHook.h"
#include "main/device/VxComm.h"
#include "main/settings/Settings.h"
#include "main/settings/SettingsSave.h"
#include "platform/db/TableErrorText.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/IniText.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SerialPorts.h"
#include "platform/sys/Volume.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

QString IPPBXAdapterName;
int IPPBXAdapterKind = 0;
// Check counts a changed IP PBX detail as a reason to restart the line, like a changed line kind
// or adapter.
bool IPPBXDetailChanged = false;
bool UpdateQuit = false;

namespace {

// The section of the settings file that holds only the dialog's own InitTab and TipView.
const QString EnvironmentSection = QStringLiteral("ENVIRONMENT");

// This blocks the calling thread when no hook is set.
void Wait(int Milliseconds)
{
    if (EnvHooks().Wait)
        EnvHooks().Wait(Milliseconds);
    else
        QThread::msleep(Milliseconds);
}

// A set hook replaces the real probe.
bool ProbePort(const QString& Device)
{
    return EnvHooks().ProbePort ? EnvHooks().ProbePort(Device) : ProbeSerialPort(Device);
}

// Page is the tab to show (0 common, 1 operation, 3 display, 6 Fernbook, -1 none); CaretToEnd asks
// for the caret after the text in the focused edit.
TEnvProblem Problem(int Page, const QString& Text, TEnvFocus Focus, bool CaretToEnd = false,
                    unsigned Flags = MB_OK | MB_ICONINFORMATION)
{
    TEnvProblem Result;
    Result.Page = Page;
    Result.Text = Text;
    Result.Flags = Flags;
    Result.Focus = Focus;
    Result.CaretToEnd = CaretToEnd;
    return Result;
}

// Only a positive number from ComPortNumber counts as a COM port.
bool IsComPort(const QString& Port)
{
    return ComPortNumber(Port) > 0;
}

// The hook's owner wins; otherwise it is the owner of the wrapper in use, or null when there is
// none.
TWindowHandle* LineOwner()
{
    if (EnvHooks().LineOwner)
        return EnvHooks().LineOwner;
    return VxCommDLL ? VxCommDLL->Owner() : nullptr;
}

// The kind passed is 1 for the IP library and 0 for the serial one; when Error is given, it
// receives the library's message if loading fails.
std::unique_ptr<TVxCommDLL> CreateWrapper(TWindowHandle* Owner, bool IP, QString* Error = nullptr)
{
    const QString& Folder = EnvHooks().DeviceLibraryFolder;
    return TVxCommDLL::Create(Owner, IP ? 1 : 0, Folder.isEmpty() ? GetProgramFolder() : Folder, Error);
}

// A reference to the global slot, so callers can reset or replace the wrapper in place.
std::unique_ptr<TVxCommDLL>& WrapperOf(bool IP)
{
    return IP ? IPCommDLL : SerialCommDLL;
}

// Which wrapper the dialog made for the kind not in use; only that one is let go at closing.
bool MadeOtherWrapper = false;

} // namespace

// A function-local static, made on the first call and shared by every caller.
TEnvHooks& EnvHooks()
{
    static TEnvHooks Hooks;
    return Hooks;
}

TEnvironmentSection LoadEnvironmentSection()
{
    const TMemIniFile Ini(SettingsFileName());
    TEnvironmentSection Section;
    Section.InitTab = Ini.ReadInteger(EnvironmentSection, QStringLiteral("InitTab"), 0);
    // An out-of-range stored page, such as -1, falls back to the first page.
    if (Section.InitTab < 0 || Section.InitTab >= EnvPageCount)
        Section.InitTab = 0;
    Section.TipView = Ini.ReadBool(EnvironmentSection, QStringLiteral("TipView"), true);
    return Section;
}

bool SaveEnvironmentSection(const TEnvironmentSection& Section)
{
    // Without an existing settings file nothing is written and the answer is false.
    if (!QFileInfo(SettingsFileName()).isFile())
        return false;
    return SaveSettingsFile(TSettingsSave::Kept, [&Section](TMemIniFile& Ini) {
        Ini.WriteInteger(EnvironmentSection, QStringLiteral("InitTab"), Section.InitTab);
        Ini.WriteBool(EnvironmentSection, QStringLiteral("TipView"), Section.TipView);
    });
}

// Lists the existing COM ports in number order, then USB and TAPI. Example: ports {1,3} with
// stored "COM5" give COM1, COM3, COM5 marked absent (Present false), USB, TAPI. CheckPort and
// PortIndexForAdapter rely on USB being second to last and TAPI last.
QList<TPortItem> PortItems(const QString& DevFolder, const QString& StoredPort)
{
    QList<int> Numbers = ExistingComPorts(DevFolder);
    const int Stored = ComPortNumber(StoredPort);
    const bool StoredAbsent = Stored > 0 && !Numbers.contains(Stored);
    // The stored port is kept in the list even when its device is gone, so the user still sees the
    // current choice.
    if (StoredAbsent) {
        Numbers.append(Stored);
        std::sort(Numbers.begin(), Numbers.end());
    }
    QList<TPortItem> Items;
    for (const int Number : Numbers) {
        const QString Port = QStringLiteral("COM%1").arg(Number);
        if (StoredAbsent && Number == Stored)
            Items.append({Port, Port + QStringLiteral(" (") + PortAbsent + QLatin1Char(')'), false});
        else
            Items.append({Port, Port + QStringLiteral(" (") + QFileInfo(ComPortDevice(Number, DevFolder)).fileName() +
                                    QLatin1Char(')')});
    }
    Items.append({PortUsb, PortUsb});
    Items.append({PortTapi, PortTapi});
    return Items;
}

// Gives the first item with that port, or -1 when none matches.
int PortItemIndex(const QList<TPortItem>& Items, const QString& Port)
{
    for (qsizetype I = 0; I < Items.size(); ++I)
        if (Items[I].Port == Port)
            return int(I);
    return -1;
}

// Example with five items (COM1, COM3, COM5, USB, TAPI): USB is 3 and TAPI is 4. Type 1 gives 3
// and type 2 gives 4. Type 0 keeps a COM choice; from USB or TAPI it returns the opened index, or
// 0 when that was USB or TAPI too. Any other type keeps the current index.
int PortIndexForAdapter(int PortType, int CurrentIndex, int OpenedPortIndex, int ItemCount)
{
    const int UsbIndex = ItemCount - 2;
    const int TapiIndex = ItemCount - 1;
    switch (PortType) {
    case 1:
        return UsbIndex;
    case 2:
        return TapiIndex;
    case 0:
        if (CurrentIndex != UsbIndex && CurrentIndex != TapiIndex)
            return CurrentIndex;
        return (OpenedPortIndex == UsbIndex || OpenedPortIndex == TapiIndex) ? 0 : OpenedPortIndex;
    default:
        return CurrentIndex;
    }
}

std::optional<int> AcceptNumberText(const QString& Text, int Low, int High)
{
    const QString Trimmed = Text.trimmed();
    // At most nine digits, so toInt cannot overflow an int; signs, spaces inside and empty text
    // are refused.
    if (Trimmed.isEmpty() || Trimmed != DigitsOnly(Trimmed) || Trimmed.size() > 9)
        return std::nullopt;
    const int Value = Trimmed.toInt();
    // Both bounds are inclusive: with 1..99, " 12 " gives 12 and "100" gives nothing.
    if (Value < Low || Value > High)
        return std::nullopt;
    return Value;
}

// Returns the default warning state, meaning no change, for text that is not plain digits. Example
// with Stored 5: "3" shows "4 世代目以降…", "8" (with Stored 9) shows the single ninth generation, and
// "5" hides the warning because it is not below Stored.
TGenerationWarning GenerationWarning(const QString& Text, int Stored)
{
    TGenerationWarning Warning;
    const QString Trimmed = Text.trimmed();
    if (Trimmed.isEmpty()) {
        Warning.State = TGenerationWarning::EState::Hidden;
        return Warning;
    }
    if (Trimmed != DigitsOnly(Trimmed) || Trimmed.size() > 9)
        return Warning;
    const int Count = Trimmed.toInt();
    // "10" is what the edit briefly holds while the up-down steps past 9; the warning stays as it was.
    if (Count == 10)
        return Warning;
    if (Count < 1 || Count > 9 || Count >= Stored || Stored <= 1) {
        Warning.State = TGenerationWarning::EState::Hidden;
        return Warning;
    }
    Warning.State = TGenerationWarning::EState::Shown;
    Warning.Generation = Count == 8 ? QStringLiteral("9 世代目のバックアップデータ")
                                    : QString::number(Count + 1) + QStringLiteral(" 世代目以降のバックアップデータ");
    return Warning;
}

QStringList MapSearchKinds(int Map)
{
    // The first kind is the same for every map; only map 0 gets the telephone-number wording as
    // the second.
    return {QStringLiteral("緯度・経度を優先"),
            Map == 0 ? QStringLiteral("電話番号を優先") : QStringLiteral("住所を優先")};
}

QString DataPathForEdit(const QString& DataPath)
{
    QString Text = DataPath;
    // Trailing slashes are removed but a lone "/" stays: "/data//" becomes "/data".
    while (Text.size() > 1 && Text.endsWith(QLatin1Char('/')))
        Text.chop(1);
    return Text;
}

QString EnvText::UsbDriverMissing(const QString& AdapterName)
{
    // The adapter name is cut to 50 characters and trimmed, so a long name cannot stretch the
    // message.
    return QStringLiteral("「") + AdapterName.left(50).trimmed() + QStringLiteral("」用のUSBドライバーが  \r\n") +
           QStringLiteral("正しくセットアップされていないようです  \r\n\r\nドライバーをセットアップしてください  ");
}

std::optional<TEnvProblem> TEnvApply::Check()
{
    // Flags start empty on every call, so a second check after a correction does not keep earlier
    // flags.
    Flags = {};
    Flags.LineKindChanged = Input.IPPBX != Opened.AsIPPBX;
    if (!SettingsIncomplete) {
        // While the settings are incomplete (start-up), nothing counts as a restart, because the
        // line is not yet open.
        Flags.RestartNeeded = Flags.LineKindChanged || IPPBXDetailChanged || Input.AdapterIndex != Opened.AdapterIndex;
    }

    if (Input.IPPBX) {
        // An IP line needs its detail file, VxComm3ip.ini, in IPPBXPath; otherwise the check stops
        // before any other.
        if (IPPBXPath.isEmpty() || !QFileInfo(IPPBXPath + QStringLiteral("/VxComm3ip.ini")).isFile())
            return Problem(-1, EnvText::NoIPPBXDetail, TEnvFocus::None);
    } else if (auto Failed = CheckPort()) {
        return Failed;
    }
    // Linux file names may hold line breaks; the settings file cannot (every value is one line).
    if (HoldsLineBreak(Input.CD))
        return Problem(0, EnvText::CDHasLineBreak, TEnvFocus::None);
    if (auto Failed = CheckDataFolder())
        return Failed;

    const QString Wave = Input.WaveFile.trimmed();
    if (HoldsLineBreak(Wave))
        return Problem(1, EnvText::WaveFileHasLineBreak, TEnvFocus::edtWaveFile, true);
    if (Input.RingSound && !Wave.isEmpty() && !QFileInfo(Wave).isFile())
        return Problem(1, EnvText::NoWaveFile, TEnvFocus::edtWaveFile, true);

    // Each of the three names must be non-empty; the first empty or multi-line one gets the focus.
    const TEnvFocus SelectEdits[3] = {TEnvFocus::edtSelectItem1, TEnvFocus::edtSelectItem2, TEnvFocus::edtSelectItem3};
    for (int I = 0; I < 3; ++I) {
        if (Input.SelectItems[I].trimmed().isEmpty())
            return Problem(3, EnvText::NoSelectItem, SelectEdits[I]);
        if (HoldsLineBreak(Input.SelectItems[I].trimmed()))
            return Problem(3, EnvText::SelectItemHasLineBreak, SelectEdits[I], true);
    }

    if (auto Failed = CheckFernbook())
        return Failed;

    if (Input.UseFbAdrs) {
        Flags.EditionChanged = Input.FbSeries != FSettings.FbSeries;
        // An out-of-range book index gives a default entry whose folder is empty.
        const QString ChosenFolder = Input.FbAdrsBooks.value(Input.FbAdrsBook).Folder;
        const bool BookDiffers = Input.FbAdrsBooks.isEmpty() || Input.FbAdrsBook != FSettings.FbAdrsBook ||
                                 ChosenFolder != FSettings.FbAdrsBookName;
        // The backup is offered when the link is newly on, the edition changed, the book differs
        // (an empty book list counts as differing), or backup was just turned on.
        Flags.BackupOffer =
            !FSettings.UseFbAdrs || Flags.EditionChanged || BookDiffers || (Input.FbBackup && !FSettings.FbBackup);
    }
    return std::nullopt;
}

// The adapter's port type decides the needed port: 1 USB, 2 TAPI, 0 a COM port. SelectPort names
// the item to select for the user; for COM, that is the one the dialog opened with.
std::optional<TEnvProblem> TEnvApply::CheckPort()
{
    const int Count = int(Input.Ports.size());
    const QString Port = Input.Ports.value(Input.PortIndex).Port;
    switch (Input.AdapterPortType) {
    case 1:
        if (Port != PortUsb) {
            TEnvProblem Failed = Problem(0, EnvText::NeedUsb, TEnvFocus::cbxPort);
            Failed.SelectPort = Count - 2;
            return Failed;
        }
        break;
    case 2:
        if (Port != PortTapi) {
            TEnvProblem Failed = Problem(0, EnvText::NeedTapi, TEnvFocus::cbxPort);
            Failed.SelectPort = Count - 1;
            return Failed;
        }
        break;
    case 0: {
        if (!IsComPort(Port)) {
            TEnvProblem Failed = Problem(0, EnvText::NeedCom, TEnvFocus::cbxPort);
            Failed.SelectPort = Opened.PortIndex;
            return Failed;
        }
        // The stored port whose device is gone cannot be opened: the user hears so rather than
        // finding the line closed afterwards.
        if (!Input.Ports.value(Input.PortIndex).Present)
            return Problem(0, EnvText::ComUnusable, TEnvFocus::cbxPort);
        const bool PortChanged = Input.PortIndex != Opened.PortIndex;
        if (SettingsIncomplete || PortChanged) {
            // The device is probed only for a new port or at start-up, and the 500 ms wait follows
            // every probe, whether or not it succeeded.
            const bool Usable = ProbePort(ComPortDevice(ComPortNumber(Port), EnvHooks().DevFolder));
            Wait(500);
            if (!Usable)
                return Problem(0, EnvText::ComUnusable, TEnvFocus::cbxPort);
        }
        if (PortChanged && !SettingsIncomplete)
            Flags.RestartNeeded = true;
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

std::optional<TEnvProblem> TEnvApply::CheckDataFolder()
{
    // The checks run from cheap to costly. Example "/media/usb/Data": it starts with "/", its top
    // folder "/media" must exist, its drive must be removable or fixed, and it becomes
    // "/media/usb/Data/" in Input.DataPath.
    QString Folder = Input.DataPath.trimmed();
    if (Folder.isEmpty())
        return Problem(0, EnvText::NoFolder, TEnvFocus::edtDataPath);
    if (HoldsLineBreak(Folder))
        return Problem(0, EnvText::FolderHasLineBreak, TEnvFocus::edtDataPath, true);
    // A one-character path is allowed only if it is "/" itself.
    if (Folder.size() < 2 && Folder != QStringLiteral("/"))
        return Problem(0, EnvText::InvalidFolder2, TEnvFocus::edtDataPath, true);
    // The drive letter and its colon become the absolute path's leading "/".
    if (!Folder.startsWith(QLatin1Char('/')))
        return Problem(0, EnvText::InvalidFolder1, TEnvFocus::edtDataPath, true);
    // The drive root becomes the top folder: "/media" of "/media/usb/Data".
    const QString Top = QStringLiteral("/") + Folder.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
    if (!QFileInfo(Top).isDir())
        return Problem(0, EnvText::InvalidFolder2, TEnvFocus::edtDataPath, true);
    const TDriveType Type = GetDriveType(Folder, EnvHooks().MountsFile);
    if (Type != TDriveType::Removable && Type != TDriveType::Fixed)
        return Problem(0, EnvText::NeedLocalDrive, TEnvFocus::edtDataPath, true);

    Folder = IncludeTrailingDelimiter(Folder);
    Input.DataPath = Folder;
    if (!QFileInfo(Folder).isDir()) {
        if (Message(0, EnvText::AskCreateFolder, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return Problem(0, QString(), TEnvFocus::edtDataPath, true);
        // Any result other than 1 counts as failure, as does a folder still missing afterwards.
        if (CreateSharedFolder(Folder) != 1 || !QFileInfo(Folder).isDir())
            return Problem(0, EnvText::CannotCreateFolder, TEnvFocus::edtDataPath, true, MB_OK | MB_ICONSTOP);
    }
    // Linux file names tell letter case apart, so only the trailing delimiter is ignored here.
    if (!SettingsIncomplete && Folder != IncludeTrailingDelimiter(Opened.DataPath)) {
        Flags.DataFolderChanged = true;
        Flags.RestartNeeded = true;
    }
    return std::nullopt;
}

std::optional<TEnvProblem> TEnvApply::CheckFernbook()
{
    // The check for a 32-bit process on 64-bit Windows XP has no counterpart here.
    if (Input.UseFbAdrs && !Input.FbAvailable)
        return Problem(6, EnvText::FbUnavailable, TEnvFocus::chkUseFbAdrs);
    // The chosen book is kept even while the link is off.
    if (HoldsLineBreak(Input.FbAdrsBooks.value(Input.FbAdrsBook).Folder))
        return Problem(6, EnvText::AdrsBookHasLineBreak, TEnvFocus::chkUseFbAdrs);
    // The five keyword lists must each take a different one of 0 to 4: {0,1,1,3,4} is refused.
    // Rank is not part of this check.
    QList<int> Used = {Input.Memo1, Input.Memo2, Input.Memo3, Input.Line1, Input.Line2};
    std::sort(Used.begin(), Used.end());
    if (Used != QList<int>{0, 1, 2, 3, 4})
        return Problem(6, EnvText::FbKeywordTwice, TEnvFocus::cbxMemo1);
    return std::nullopt;
}

// Text is trimmed on the way in; the port comes from the list, so an out-of-range index stores an
// empty port. The three column names are cut with MbcsLeft to 10.
void TEnvApply::CopyToSettings()
{
    FSettings.CD = Input.CD;
    FSettings.IPPBX = Input.IPPBX;
    FSettings.Adapter = Input.AdapterCode;
    FSettings.Port = Input.Ports.value(Input.PortIndex).Port;
    FSettings.DataPath = IncludeTrailingDelimiter(Input.DataPath.trimmed());
    FSettings.Map = Input.Map;
    FSettings.MapSearchKind = Input.MapSearchKind;
    FSettings.HisListPopup = Input.HisListPopup;
    FSettings.RecvViewPopup = Input.RecvViewPopup;
    FSettings.RingSound = Input.RingSound;
    FSettings.WaveFile = Input.WaveFile.trimmed();
    FSettings.NotMoveFocus = Input.NotMoveFocus;
    FSettings.DeleteType = Input.DeleteType;
    FSettings.ViewSplash = Input.ViewSplash;
    FSettings.WindowsEnd = Input.WindowsEnd;
    FSettings.EarlierSearch = Input.EarlierSearch;
    FSettings.NewDataView = Input.NewDataView;
    FSettings.AutoAdd = Input.AutoAdd;
    FSettings.SameTelUpdate = Input.SameTelUpdate;
    FSettings.BeforeSelectItems = Input.BeforeSelectItems;
    FSettings.BeforeRecvDateTime = Input.BeforeRecvDateTime;
    FSettings.AutoDel = Input.AutoDel;
    FSettings.DeleteDay = Input.DeleteDay;
    FSettings.AutoDelConfirm = Input.AutoDelConfirm;
    FSettings.ListMaxCount = Input.ListMaxCount;
    FSettings.SelectItem1 = MbcsLeft(Input.SelectItems[0].trimmed(), 10);
    FSettings.SelectItem2 = MbcsLeft(Input.SelectItems[1].trimmed(), 10);
    FSettings.SelectItem3 = MbcsLeft(Input.SelectItems[2].trimmed(), 10);
    FSettings.TopView = Input.TopView;
    FSettings.MenuVisible = Input.MenuVisible;
    FSettings.CloseMsg = Input.CloseMsg;
    FSettings.AutoBU = Input.AutoBU;
    FSettings.AutoBUCount = Input.AutoBUCount;
    FSettings.UpdateCheck = Input.UpdateCheck;
    FSettings.UseFbAdrs = Input.UseFbAdrs;
    FSettings.FbSeries = Input.FbSeries;
    FSettings.FbAdrsBook = Input.FbAdrsBook;
    FSettings.FbAdrsBookName = Input.FbAdrsBooks.value(Input.FbAdrsBook).Folder;
    FSettings.RunFbDlg = Input.RunFbDlg;
    FSettings.FbBackup = Input.FbBackup;
    FSettings.FbBackupDlg = Input.FbBackupDlg;
    FSettings.Memo1 = Input.Memo1;
    FSettings.Memo2 = Input.Memo2;
    FSettings.Memo3 = Input.Memo3;
    FSettings.Rank = Input.Rank;
    FSettings.Line1 = Input.Line1;
    FSettings.Line2 = Input.Line2;
}

void TEnvApply::Apply()
{
    TEnvHooks& Hooks = EnvHooks();
    // The restart notice comes before anything changes, so the user hears of it even if a later
    // step fails.
    if (Flags.RestartNeeded)
        (void)Message(-1, EnvText::RestartNotice, MB_OK | MB_ICONINFORMATION);

    CopyToSettings();
    if (FSettings.UseFbAdrs)
        RunStepHook(Hooks.PrepareFbDataModule, "PrepareFbDataModule", Flags.EditionChanged);
    // A file that cannot be written is told to the user; the new values stay in effect for this run and
    // go along with the next save.
    (void)SaveSettings();

    // At start-up there is no list or header yet to refresh.
    if (!SettingsIncomplete) {
        if (FSettings.ListMaxCount != Opened.ListMaxCount)
            RunStepHook(Hooks.ReloadHistoryList, "ReloadHistoryList");
        // A changed name is passed to the header hook with 8, 9 or 10 and the new text.
        const QString Names[3] = {FSettings.SelectItem1, FSettings.SelectItem2, FSettings.SelectItem3};
        for (int I = 0; I < 3; ++I)
            if (Names[I] != Opened.SelectItems[I])
                RunStepHook(Hooks.SetHistoryHeader, "SetHistoryHeader", 8 + I, Names[I]);
    }

    if (Flags.RestartNeeded) {
        if (RestartLine()) {
            OfferFbBackup();
            (void)Message(-1, EnvText::RestartDone, MB_OK | MB_ICONINFORMATION);
        } else {
            (void)Message(-1, EnvText::RestartFailed, MB_OK | MB_ICONSTOP);
        }
    } else {
        // RestartNeeded already covers a changed kind once the settings are complete, so this
        // branch runs only at start-up. Both wrappers are dropped and one is made for the chosen
        // kind; if it cannot be made, VxCommDLL stays null.
        if (Flags.LineKindChanged) {
            // Only at start-up: the start-up opens the line after the dialog.
            TWindowHandle* Owner = LineOwner();
            // VxCommDLL is cleared before the wrappers are reset, so it never points into a freed
            // wrapper.
            VxCommDLL = nullptr;
            SerialCommDLL.reset();
            IPCommDLL.reset();
            MadeOtherWrapper = false;
            std::unique_ptr<TVxCommDLL>& Wrapper = WrapperOf(FSettings.IPPBX);
            Wrapper = CreateWrapper(Owner, FSettings.IPPBX);
            if (Wrapper) {
                VxCommDLL = Wrapper.get();
                VxCommDLL->SetOption(FSettings.AdapterExtend ? 1 : 0);
                (void)VxCommDLL->LoadKinds();
            }
        }
        OfferFbBackup();
    }

    // This runs on every path, including a failed restart.
    RunStepHook(Hooks.ApplyMainWindowView, "ApplyMainWindowView");
}

// Closes the line, drops both wrappers and waits 500 ms before loading again. Then it moves the
// data folder if needed, makes the wrapper for the stored kind, selects the adapter, records the
// library version and opens the port. True only when the library reports the line open.
bool TEnvApply::RestartLine()
{
    TWindowHandle* Owner = LineOwner();
    if (VxCommDLL)
        VxCommDLL->Close();
    VxCommDLL = nullptr;
    SerialCommDLL.reset();
    IPCommDLL.reset();
    MadeOtherWrapper = false;
    Wait(500);

    TEnvHooks& Hooks = EnvHooks();
    // A new folder the tables were not moved to would have the calls written where the settings
    // no longer look.
    if (Flags.DataFolderChanged) {
        try {
            RunStepHook(Hooks.ChangeDataFolder, "ChangeDataFolder", FSettings.DataPath);
            RunStepHook(Hooks.ReloadHistoryList, "ReloadHistoryList");
        } catch (const Exception& Error) {
            // A damaged pick list in the new folder: the program stays on the folder it had, and so
            // do the settings, or the next start would meet the same list.
            (void)Message(-1, UserErrorText(Error), MB_OK | MB_ICONSTOP);
            // Both the running program and the saved settings go back to the opened folder.
            FSettings.DataPath = IncludeTrailingDelimiter(Opened.DataPath);
            // Not the user's choice but its undoing: a file that could not take the choice was told already.
            (void)SaveSettings(TSettingsSave::Kept);
        }
    }

    std::unique_ptr<TVxCommDLL>& Wrapper = WrapperOf(FSettings.IPPBX);
    Wrapper = CreateWrapper(Owner, FSettings.IPPBX);
    // The library that cannot be loaded has said so; without it the line stays closed until a restart.
    if (!Wrapper)
        return false;
    VxCommDLL = Wrapper.get();
    VxCommDLL->SetOption(FSettings.AdapterExtend ? 1 : 0);
    (void)VxCommDLL->LoadKinds();
    (void)VxCommDLL->SelectKind(FSettings.Adapter);
    VxCommDLL->SetKind(FSettings.Adapter);

    const std::int32_t Version = VxCommDLL->GetVersion();
    FSettings.DLL = QString::number(Version);
    (void)SaveDeviceVersion();

    // "COM3" gives 3; a port with no positive number, such as USB or TAPI, gives 0.
    VxCommDLL->SetPort(std::max(0, ComPortNumber(FSettings.Port)));
    // The extended open is used only when the setting asks for it and the library is new enough.
    if (FSettings.NewFunc && Version >= VxCommExtendedOpenVersion)
        VxCommDLL->OpenEx(0, FSettings.CTISet ? 1 : 0);
    else
        VxCommDLL->Open();

    switch (VxCommDLL->OpenResult()) {
    case VxCommLineOpen:
        return true;
    case VxCommPortBusy:
        (void)Message(-1, EnvText::PortBusy, MB_OK | MB_ICONWARNING);
        return false;
    case VxCommUsbDriverMissing:
        (void)Message(-1, EnvText::UsbDriverMissing(AdapterKindName(VxCommDLL->SelectedKind())),
                      MB_OK | MB_ICONWARNING);
        return false;
    // Any other result is reported with the busy-port text, but with a stop icon.
    default:
        (void)Message(-1, EnvText::PortBusy, MB_OK | MB_ICONSTOP);
        return false;
    }
}

void TEnvApply::OfferFbBackup()
{
    if (!Flags.BackupOffer)
        return;
    // No is the default button, so Enter does not start a backup.
    if (Message(-1, EnvText::AskFbBackup, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Without a hook nothing is backed up and nothing is reported.
    if (EnvHooks().BackupFbAdrsBook && !EnvHooks().BackupFbAdrsBook())
        (void)Message(-1, EnvText::FbBackupFailed, MB_OK | MB_ICONINFORMATION);
}

// The wrapper for the kind in use is made first, then the other one. An existing wrapper is
// reused, and only its empty kind list is noted. Failure for the kind in use marks the settings
// incomplete and ends with CannotCreate; failure for the other kind only leaves its message in
// OtherKindProblem.
TLineWrappers PrepareLineWrappers(bool IPPBXInUse, bool AdapterExtend, QString& OtherKindProblem)
{
    TWindowHandle* Owner = LineOwner();
    MadeOtherWrapper = false;
    OtherKindProblem.clear();
    for (const bool IP : {IPPBXInUse, !IPPBXInUse}) {
        std::unique_ptr<TVxCommDLL>& Wrapper = WrapperOf(IP);
        if (Wrapper) {
            if (IP != IPPBXInUse && Wrapper->Kinds().isEmpty())
                OtherKindProblem = NoAdapterKindsListed;
            continue;
        }
        const bool InUse = IP == IPPBXInUse;
        // The other kind's library only offers a choice; what is wrong with it is shown in the dialog.
        Wrapper = CreateWrapper(Owner, IP, InUse ? nullptr : &OtherKindProblem);
        if (!Wrapper) {
            if (!InUse)
                continue;
            SettingsIncomplete = true;
            return TLineWrappers::CannotCreate;
        }
        Wrapper->SetOption(AdapterExtend ? 1 : 0);
        const bool Listed = Wrapper->LoadKinds();
        if (InUse) {
            // An existing VxCommDLL is not replaced.
            if (!VxCommDLL)
                VxCommDLL = Wrapper.get();
        } else {
            // Marks this wrapper as made here, so FreeOtherLineWrapper releases it and no other.
            MadeOtherWrapper = true;
            if (!Listed)
                OtherKindProblem = NoAdapterKindsListed;
        }
    }
    return TLineWrappers::Ready;
}

// Releases the other kind's wrapper only if PrepareLineWrappers made it. It is kept when it has
// since become VxCommDLL.
void FreeOtherLineWrapper(bool OpenedAsIPPBX)
{
    if (!MadeOtherWrapper)
        return;
    MadeOtherWrapper = false;
    std::unique_ptr<TVxCommDLL>& Other = WrapperOf(!OpenedAsIPPBX);
    if (Other && VxCommDLL == Other.get())
        return; // it became the wrapper in use
    Other.reset();
}
