/*
 * Keeps one state for the whole process: the library's folder, the loaded library, its bound entry
 * point and a use count. ExtDllExists records the folder and checks for the file. LoadExtDll adds
 * a use and loads and binds the library only when nothing is bound yet. FreeExtDll drops a use and
 * unloads the library at zero. CallExtDll builds a fixed block from a caller record, with texts
 * encoded to CP932 and cut to fit, hands it to the entry point with the settings folder, and logs
 * any result other than 1 in that folder.
 */
#include "main/pipeline/ExtDLL.h"

#include "main/common/CallerRec.h"
#include "main/common/ProductInfo.h"
#include "main/settings/Settings.h"
#include "platform/dynlib/DynLib.h"
#include "platform/msg/CoreMessage.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SafeWrite.h"
#include "platform/text/Cp932.h"

#include <QDateTime>
#include <QFile>
#include <cstring>

namespace {

// UseCount counts LoadExtDll calls not yet matched by FreeExtDll, including calls whose load
// failed, because the count is raised before loading.
struct TExtDllState
{
    QString Folder; // with its trailing "/"
    TDynLib Library;
    TExtendDLLFunc Func = nullptr;
    int UseCount = 0;
};

// A function-local static, built on first use, so every function here works on the same single
// state.
TExtDllState& State()
{
    static TExtDllState Instance;
    return Instance;
}

// The text is cut to N - 1 bytes and copied without a terminator. The last byte stays as the block
// was zeroed, so it ends each slot only after MakeExtDLLBlock's memset; for example, an 11-byte
// slot gets at most 10 bytes of text.
template <std::size_t N> void PutText(char (&Slot)[N], const QString& Text)
{
    const QByteArray Bytes = Cp932LeftBytes(Cp932Encode(Text), static_cast<int>(N) - 1);
    std::memcpy(Slot, Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}

// An empty folder, whether never set or set empty, falls back to the program folder.
QString LibraryFolder()
{
    const QString& Folder = State().Folder;
    return Folder.isEmpty() ? GetProgramFolder() : Folder;
}

// One line for a call the library refused. The log is opened to append, so earlier lines survive;
// a new log is the owner's alone, as every file of the settings folder. A log that cannot be written
// costs only its line.
void LogCallError(const QString& SettingsFolder, int Result)
{
    TSafeFileWriter Log;
    if (Log.Open(SettingsFolder + ExtDllLogFileName, true) != TSafeWriteResult::Written)
        return;
    // For result 5 the line is the local timestamp followed by ",extended dll call error [rc=5]"
    // and CRLF; the text is all ASCII, so toLatin1 loses nothing.
    const QString Line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) +
                         QStringLiteral(",extended dll call error [rc=%1]\r\n").arg(Result);
    if (Log.Write(Line.toLatin1()))
        (void)Log.Commit();
}

// Without a callback the error goes to the core message box.
void Report(const std::function<void(const QString&)>& ShowError, const QString& Text)
{
    if (ShowError)
        ShowError(Text);
    else
        (void)CoreMessageBox(Text, ProductName, MB_OK | MB_ICONSTOP);
}

} // namespace

TExtDLLBlock MakeExtDLLBlock(const TCallerRecord& Record)
{
    TExtDLLBlock Block;
    // Zeroing first gives every text slot its terminator and clears padding and any field the
    // copies below leave alone.
    std::memset(&Block, 0, sizeof Block);
    PutText(Block.SchTel0, Record.SchTel[0]);
    PutText(Block.SchTel1, Record.SchTel[1]);
    PutText(Block.Tel0, Record.Tel[0]);
    PutText(Block.Tel1, Record.Tel[1]);
    Block.TelIndex = Record.TelIndex;
    PutText(Block.Pos, Record.Pos);
    PutText(Block.Tdfkn, Record.Tdfkn);
    PutText(Block.Adrs1, Record.Adrs1);
    PutText(Block.Adrs2, Record.Adrs2);
    PutText(Block.JisCode, Record.JisCode);
    PutText(Block.CorpKana, Record.CorpKana);
    PutText(Block.CorpKanji, Record.CorpKanji);
    PutText(Block.NameKana, Record.NameKana);
    PutText(Block.NameKanji, Record.NameKanji);
    Block.PrivCorp = Record.PrivCorp;
    PutText(Block.Memo1, Record.Memo1);
    PutText(Block.Memo2, Record.Memo2);
    PutText(Block.Memo3, Record.Memo3);
    PutText(Block.Rank, Record.Rank);
    Block.Latitude = Record.Latitude;
    Block.Longitude = Record.Longitude;
    Block.RecvDateTime = Record.RecvDateTime;
    Block.BeforeRecvDateTime = Record.BeforeRecvDateTime;
    Block.Division = Record.Division;
    PutText(Block.SelItem1, Record.SelItem1);
    PutText(Block.SelItem2, Record.SelItem2);
    PutText(Block.SelItem3, Record.SelItem3);
    PutText(Block.EMail, Record.EMail);
    return Block;
}

bool ExtDllExists(const QString& Folder)
{
    // The trailing delimiter lets the file name be appended directly; an empty Folder clears the
    // stored one.
    State().Folder = Folder.isEmpty() ? QString() : IncludeTrailingDelimiter(Folder);
    return QFile::exists(LibraryFolder() + ExtDllFileName);
}

int LoadExtDll(const std::function<void(const QString& Text)>& ShowError)
{
    TExtDllState& S = State();
    // A use is counted even when the library is already bound, so each LoadExtDll that returns 0
    // needs its own FreeExtDll.
    ++S.UseCount;
    if (S.Func)
        return 0;
    // On a load failure the use just added stays counted.
    if (!S.Library.Load(LibraryFolder() + ExtDllFileName)) {
        Report(ShowError, ExtDllFileName + QStringLiteral(" LoadLibrary Error  \r\nDLLのロードに失敗しました  "));
        return ExtDllRcLoadError;
    }
    S.Func = S.Library.SymbolAs<TExtendDLLFunc>("ExtendDLLFunc");
    if (!S.Func) {
        Report(ShowError, QStringLiteral("ExtendDLLFunc (") + ExtDllFileName +
                              QStringLiteral(") GetProcAddress Error  \r\n関数の割り当てに失敗しました  "));
        // Drops this call's use; if that brings the count to zero, FreeExtDll also clears Func and
        // frees the library.
        FreeExtDll();
        // An earlier failed load may still hold a use; the library without its export is of no use to it.
        S.Library.Free();
        return ExtDllRcBindError;
    }
    return 0;
}

void FreeExtDll()
{
    TExtDllState& S = State();
    // The guard keeps an unmatched free from driving the count below zero; at zero the library is
    // freed again even if it was never loaded.
    if (S.UseCount > 0)
        --S.UseCount;
    if (S.UseCount == 0) {
        S.Func = nullptr;
        S.Library.Free();
    }
}

bool ExtDllLoaded()
{
    // "Loaded" means the entry point is bound, not merely that the library was opened.
    return State().Func != nullptr;
}

int CallExtDll(const TCallerRecord& Record, const QString& SettingsFolder)
{
    TExtDllState& S = State();
    // When nothing is bound, no block is built and nothing is logged.
    if (!S.Func)
        return ExtDllRcNotLoaded;
    TExtDLLBlock Block = MakeExtDLLBlock(Record);
    // The library opens files in the folder itself, so it gets the path as the file system spells it.
    const QByteArray Folder = QFile::encodeName(SettingsFolder);
    // Folder's bytes live until the function returns, so the pointer stays valid for the whole
    // call.
    const int Result = S.Func(&Block, Folder.constData());
    // Only 1 counts as success; any other value, 0 included, adds a log line, and the result is
    // returned either way.
    if (Result != 1)
        LogCallError(SettingsFolder, Result);
    return Result;
}
