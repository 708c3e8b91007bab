#include "directory/Dashrule.h"

#include "directory/DicField.h"
#include "platform/dynlib/DynLib.h"
#include "platform/msg/CoreMessage.h"
#include "platform/text/Cp932.h"

#include <QDateTime>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

constexpr char LibraryName[] = "Dashrule.so";

// The library is called from the import's line feed as well as from the window's thread; it is
// not known to take two calls at once, so every call, load and release takes the lock.
struct TBinding
{
    std::mutex Lock;
    TDynLib Library;
    int UseCount = 0;
    TGetHyphenProc GetHyphen = nullptr;
    QByteArray DicFolderBytes; // as the library takes it, made once a load: bulk work asks per row
};

TBinding& Binding()
{
    static TBinding Instance;
    return Instance;
}

// Calls the library on a text, or answers HyphenRcNotLoaded; the date is taken anew for every call.
int CallGetHyphen(const QString& Number, const QString& DicFolder, QString& Result)
{
    TBinding& B = Binding();
    char Buffer[HyphenBufferSize];
    std::memset(Buffer, 0, sizeof(Buffer));
    const TSystemTime Now = UtcSystemTime(QDateTime::currentMSecsSinceEpoch());
    const QByteArray Text = Cp932Encode(Number);
    const QByteArray Folder = DicFolder.isEmpty() ? QByteArray() : PathBytes(DicFolder);
    int Rc = HyphenRcNotLoaded;
    {
        const std::lock_guard Guard(B.Lock);
        if (B.GetHyphen)
            Rc = B.GetHyphen(Text.constData(), Buffer, (DicFolder.isEmpty() ? B.DicFolderBytes : Folder).constData(),
                             &Now);
    }
    if (Rc == 0)
        Result = FixedFieldText(Buffer, HyphenBufferSize);
    return Rc;
}

} // namespace

TSystemTime UtcSystemTime(qint64 MsecsSinceEpoch)
{
    // The C library's broken-down time rather than QDate's parts: each of those works the date out
    // of the day number again, and bulk work hands the library the time with every number.
    const qint64 Msecs = ((MsecsSinceEpoch % 1000) + 1000) % 1000;
    const std::time_t Seconds = static_cast<std::time_t>((MsecsSinceEpoch - Msecs) / 1000);
    std::tm Parts{};
    (void)gmtime_r(&Seconds, &Parts);
    return {static_cast<std::uint16_t>(Parts.tm_year + 1900), static_cast<std::uint16_t>(Parts.tm_mon + 1),
            static_cast<std::uint16_t>(Parts.tm_wday),        static_cast<std::uint16_t>(Parts.tm_mday),
            static_cast<std::uint16_t>(Parts.tm_hour),        static_cast<std::uint16_t>(Parts.tm_min),
            static_cast<std::uint16_t>(Parts.tm_sec),         static_cast<std::uint16_t>(Msecs)};
}

int LoadHyphenLibrary(const QString& LibraryFolder, const QString& DicFolder)
{
    TBinding& B = Binding();
    int Rc = 0;
    {
        // The boxes come after the lock: their event loop may hand the library a number again.
        const std::lock_guard Guard(B.Lock);
        if (B.UseCount++ > 0)
            return 0;
        if (!B.Library.Load(LibraryFolder + QLatin1String(LibraryName))) {
            Rc = HyphenRcLoadError;
        } else if (!(B.GetHyphen = reinterpret_cast<TGetHyphenProc>(B.Library.Symbol("GetHyphen")))) {
            Rc = HyphenRcBindError;
        } else {
            B.DicFolderBytes = PathBytes(DicFolder);
            return 0;
        }
    }
    if (Rc == HyphenRcLoadError) {
        (void)CoreMessageBox(QStringLiteral("Dashrule.so\r\nDLLのロードに失敗しました"),
                             QStringLiteral("Dashrule.so LoadLibrary Error"), MB_ICONSTOP);
    } else {
        (void)CoreMessageBox(QStringLiteral("GetHyphen\r\n関数の割り当てに失敗しました"),
                             QStringLiteral("Dashrule.so GetProcAddress Error"), MB_ICONSTOP);
        FreeHyphenLibrary();
    }
    return Rc;
}

void FreeHyphenLibrary()
{
    TBinding& B = Binding();
    const std::lock_guard Guard(B.Lock);
    if (B.UseCount <= 0)
        return;
    if (--B.UseCount == 0 && B.Library.Loaded()) {
        B.GetHyphen = nullptr;
        B.Library.Free();
    }
}

bool HyphenLibraryLoaded()
{
    TBinding& B = Binding();
    const std::lock_guard Guard(B.Lock);
    return B.GetHyphen != nullptr;
}

int HyphenateTel(QString& Number, const QString& DicFolder)
{
    QString Hyphenated;
    const int Rc = CallGetHyphen(Number, DicFolder, Hyphenated);
    if (Rc == 0)
        Number = Hyphenated;
    return Rc;
}

QString FormatTelHyphen(const QString& Number, const QString& DicFolder)
{
    QString Result = Number.trimmed();
    if (Result.isEmpty())
        return Result;
    QString Hyphenated;
    if (CallGetHyphen(Result, DicFolder, Hyphenated) == 0)
        Result = Hyphenated;
    return Result;
}
