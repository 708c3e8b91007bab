#pragma once

#include "main/settings/Settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// What the update check knows without the network: the server's answer and its check, versions,
// the newer-file decision and the files handed to the updater.

// UPDATE PARAMETER of VxRelvo16.ini. Domain is a host name, optionally followed by ":" and a port;
// by default (DefaultUpdateDomain) a name that never resolves, so nothing leaves the machine unless
// a site names its server.
struct TUpdateParameters
{
    QString Domain = DefaultUpdateDomain;
    QString Path = QStringLiteral("/check/");
    QString App = QStringLiteral("/app/");
};

// Whether Domain names a server at all. The placeholder a build ships with does not, nor does any
// other name under ".invalid" (which never resolves) or an empty one: no request, not even a name
// look-up, is ever sent for them.
[[nodiscard]] inline bool NamesUpdateServer(const TUpdateParameters& Parameters)
{
    QString Host = Parameters.Domain.trimmed().section(QLatin1Char(':'), 0, 0).toLower();
    while (Host.endsWith(QLatin1Char('.')))
        Host.chop(1);
    return !Host.isEmpty() && Host != DefaultUpdateDomain && Host != QLatin1String("invalid") &&
           !Host.endsWith(QLatin1String(".invalid"));
}

// The parameters as the settings reader found them.
[[nodiscard]] inline TUpdateParameters UpdateParametersOf(const TSettings& Values)
{
    return {Values.Domain, Values.Path, Values.App};
}

// One file of the server's answer.
struct TUpdateFileInfo
{
    QString Name;    // at most 128 bytes
    QString JpName;  // at most 128 bytes
    QString Path;    // at most 128 bytes; relative to the program folder, empty or ending in "/"
    QString Version; // at most 24 bytes
    qint32 Size = 0;
    QDateTime DateTime;
    bool Restart = false;
    QString DLFile;    // at most 128 bytes; a plain file name in the update folder
    QString DLParam;   // at most 64 bytes
    QByteArray Sha256; // from the maker's manifest, which also gives Version and Size
    bool NeedsUpdate = false;
    bool Downloaded = false;
};

// Result codes of the answer check; 0 = accepted.
enum : int
{
    UpdNoXmlDeclaration = 2000,
    UpdRootNotUpdate = 2001,
    UpdNoApp = 2002,
    UpdWrongApp = 2003,
    UpdNoCount = 2004,
    UpdCountNotInteger = 2005,
    UpdCountMismatch = 2006,
    UpdNoDlPath = 2007,
    UpdEmptyDlPath = 2008,
    UpdFileNoName = 2101,
    UpdFileNoSize = 2102,
    UpdFileSizeNotInteger = 2103,
    UpdFileNoDateTime = 2104,
    UpdFileBadDateTime = 2105,
    UpdFileNoDlFile = 2106,
    UpdFileNoDlParam = 2107,
    UpdFileDlFileReserved = 2108,
    UpdFileDlFileRepeated = 2109,
    UpdParseError = 9999,
};

struct TUpdateAnswer
{
    int Code = 0;
    QString DownloadPath;
    QList<TUpdateFileInfo> Files;
};

// The largest answer the program reads, and the deepest nesting of elements it accepts in it (the
// answer itself needs three levels).
inline constexpr qsizetype MaxUpdateAnswerBytes = 1024 * 1024;
inline constexpr int MaxElementDepth = 32;

// Checks a non-empty answer body. Any refusal leaves Files empty. Names that would lead out of their
// folder (a delimiter or ".." in DLFile, ".." or an absolute Path or Name) or that hold a control
// character (a line break among them) are refused with the code of that element, so that nothing the
// server says can write outside the update and program folders or add lines to updateinfo.dat. Texts
// lose their blanks at either end. Each download name must be the answer's only one and none the update
// folder keeps for itself (IsReservedUpdateName): a second file under one name would replace the first
// after it was verified. A body above MaxUpdateAnswerBytes or nested deeper than
// MaxElementDepth is refused as unreadable (UpdParseError).
[[nodiscard]] TUpdateAnswer CheckUpdateAnswer(const QByteArray& Body);

// "yyyy?mm?dd?hh?nn?ss" read by position; invalid when a part is no number or no real date and time.
[[nodiscard]] QDateTime ParseUpdateDateTime(const QString& Text);

// Four numbers; missing parts and parts that are no number count as 0.
using TFileVersion = std::array<int, 4>;
[[nodiscard]] TFileVersion ParseVersionText(const QString& Text);
[[nodiscard]] bool IsNewerVersion(const TFileVersion& Server, const TFileVersion& Local);

// What the program folder holds in a file's place.
struct TLocalFile
{
    bool Exists = false;
    std::optional<TFileVersion> Version; // the version note it carries; std::nullopt when none
    QByteArray Sha256;                   // of its contents, when it exists
};

// Whether a file of the manifest is to replace the local one. A missing file is fetched, a file that
// already holds the manifest's contents never is. Otherwise the versions decide: a file that carries a
// version is replaced only by a greater signed version, and a file without one only by a signed entry
// without one either (a data file, whose releases the manifest's number orders). The answer's time
// decides nothing: it is not signed.
[[nodiscard]] bool IsNewerFile(const TUpdateFileInfo& File, const TLocalFile& Local);

// The body of a reply as it comes over the line, handed piece by piece to a receiver (which answers
// false to give up), up to Limit bytes and one more: a body announced or found longer than Limit is
// known as such without being held, and no compressed body can unfold behind the limit.
class TReplyBody
{
public:
    TReplyBody(qint64 Limit, std::function<bool(const QByteArray&)> Sink) : FLimit(Limit), FSink(std::move(Sink)) {}

    // Whether more is to be read, and at most how much of it next.
    [[nodiscard]] bool Reading() const { return !FTooLong && !FSinkFailed; }
    [[nodiscard]] qint64 Room(qint64 Piece) const
    {
        return std::max<qint64>(0, std::min(Piece, FLimit + 1 - FReceived));
    }
    // A piece read, handed on; false once reading is to stop.
    bool Take(const QByteArray& Piece);
    // The length the reply announces; false when it is beyond the limit, and nothing is fetched then.
    bool Announced(qint64 Length);

    [[nodiscard]] bool TooLong() const { return FTooLong; }
    [[nodiscard]] bool SinkFailed() const { return FSinkFailed; }

private:
    qint64 FLimit;
    std::function<bool(const QByteArray&)> FSink;
    qint64 FReceived = 0;
    bool FTooLong = false;
    bool FSinkFailed = false;
};

// The hand-over files in the update folder (UpdateFolder with its trailing "/"). updateinfo.dat is not
// written when a value for it holds a control character. ManifestNumber, when above 0, is the number of
// the manifest the files come from: the updater keeps it once it has installed them all.
[[nodiscard]] bool WriteUpdateErrorFile(const QString& UpdateFolder, int Code, const QByteArray& Body);
[[nodiscard]] bool WriteUpdateInfoFile(const QString& UpdateFolder, const QString& ExeName,
                                       const QString& ProgramFolder, bool RestartNeeded,
                                       const QList<TUpdateFileInfo>& Files, qint64 ManifestNumber = 0);
[[nodiscard]] bool WriteRunAppLog(const QString& UpdateFolder, int Code);

// The updater's file name in the update folder.
inline const QString UpdaterFileName = QStringLiteral("updateapp");

// Whether a download name is one the update folder holds for itself: the updater, the hand-over and log
// files, or the partial file of any download. Compared without case, as a download name is compared
// with another.
[[nodiscard]] bool IsReservedUpdateName(const QString& DLFile);
