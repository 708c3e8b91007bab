#pragma once

#include "main/update/UpdInfo.h"
#include "main/update/UpdManifest.h"
#include "main/update/UpdSign.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The silence after which every update check gives a request up: 30 s. The test build lowers it.
[[nodiscard]] int& UpdateSilenceLimitMs();

// The state of one update check: fetch the server's answer, decide which files are newer, download
// them and the updater into the update folder, hand over and start the updater. Never shown; the
// callers ask the user between HasNewerFiles and DownloadUpdateFiles. Every network call waits in a
// local event loop that goes on serving every window, so that a slow host never leaves the program
// deaf: a request is given up only when the host stays silent for SilenceMs, or when Cancel is called.
//
// Every request goes over HTTPS to the one update host, whose certificate must be valid for that name
// and vouched for by the system's authorities (or Trust's); a redirect never leaves the host. The
// answer only lists where the files lie: the maker's manifest, signed with Trust.PublicKey, decides
// which files there are, their versions, sizes and contents and which one is the updater. It is
// fetched and verified before any file, and no manifest older than the one last installed, and none
// past its expiry, is taken.
class TUpdateDialog : public QObject
{
    Q_OBJECT
public:
    // ProgramPath and SettingsFolder with their trailing "/".
    TUpdateDialog(QObject* Owner, const TUpdateParameters& Parameters, const QString& ProgramPath,
                  const QString& SettingsFolder);
    ~TUpdateDialog() override;

    [[nodiscard]] bool CheckInternetAvailable();
    // False also when the manifest is refused; Refusal says why.
    [[nodiscard]] bool FetchUpdateInfo();
    [[nodiscard]] bool HasNewerFiles();
    // False with DownloadFailure saying why; then nothing of this download is left in the update folder.
    [[nodiscard]] bool DownloadUpdateFiles();
    // 0 started (and, without a restart, ended); 1 any failure to start; 3 the updater ran without a
    // restart and could not put the files in place (it left every file as it was); 9 the user declined
    // (no such prompt here).
    [[nodiscard]] int RunUpdater();
    void CloseInternet();
    // Gives up the request under way and every one after it: the step running answers false with
    // Cancelled set.
    void Cancel();

    [[nodiscard]] QString GetUpdateFolder() const { return UpdateFolder; }
    // The update host as the prompt names it: the host name, with its port when it has one.
    [[nodiscard]] QString HostName() const;
    // The bytes the files to update announce, together.
    [[nodiscard]] qint64 AnnouncedBytes() const;
    // Whether the program holds the maker's key: without it no download can be verified.
    [[nodiscard]] bool CanVerify() const;
    // What the updater may take at most, and the room the whole update needs with it.
    [[nodiscard]] qint64 UpdaterLimit() const;
    [[nodiscard]] qint64 NeededBytes() const;

    bool Connected = false;
    int ErrorCode = 0;
    QString ErrorText;
    bool RestartNeeded = false;
    QString DownloadPath;
    QList<TUpdateFileInfo> UpdateFiles;

    enum class TDownloadFailure
    {
        None,
        Transfer,    // a file could not be fetched or written
        Insecure,    // the server could not prove it is the update host, or sent the program elsewhere
        NotVerified, // a file was not its manifest entry (or no key was built in)
        TooLarge,    // the files announce more than MaxUpdateTotalBytes together
        NoRoom,      // the disk of the update folder has less room than the files announce
        Cancelled    // the user cancelled, or the program is ending
    };
    TDownloadFailure DownloadFailure = TDownloadFailure::None;
    // Cancel was called, or the program began to end while a request waited (Interrupted, too: then
    // nobody is there to be told).
    bool Cancelled = false;
    bool Interrupted = false;
    // Why the manifest, or a file checked against it, was refused; the user reads UpdateRefusalText.
    enum class TRefusal
    {
        None,
        ManifestNotVerified, // missing, unsigned, unreadable, or not the listing the answer gives
        ManifestOlder,       // a smaller number than the manifest last installed
        ManifestExpired,
        FileMismatch,   // a downloaded file's size or SHA-256 is not its entry's
        UpdaterMismatch // what came as the updater is not the file the manifest names as it
    };
    TRefusal Refusal = TRefusal::None;
    // The manifest taken, and the number of the one last installed.
    TUpdateManifest Manifest;
    qint64 InstalledManifest = 0;
    qint64 FreeBytes = 0; // with NoRoom: the room there was

    // The executable's file name for the updater, and the version of a local file (its path given;
    // std::nullopt when the file carries none); tests replace them.
    QString ExeName;
    std::function<std::optional<TFileVersion>(const QString&)> FileVersionOf;
    // The room for a user on the disk that holds a folder (which may not exist yet); tests replace it.
    std::function<qint64(const QString&)> FreeSpaceOf;
    // The maker's key and the authorities of the update server's certificate.
    TUpdateTrust Trust = UpdateTrust();
    // How long a request may go without a byte from the host before it is given up as timed out. A
    // transfer that goes on, however slowly, is never cut short: the user can cancel it.
    int SilenceMs = UpdateSilenceLimitMs();

signals:
    // While the files are downloaded: the bytes received of the update so far and the bytes it
    // announces, the updater with them.
    void DownloadProgress(qint64 Received, qint64 Total);

private:
    struct TResponse
    {
        int Error = 0; // 0, or the result code of a connection failure
        int Status = 0;
        bool TooLong = false;    // the body went on past the limit; reading stopped one byte beyond it
        bool SinkFailed = false; // the receiver of the body gave up (a download that could not be written)
        bool Insecure = false;   // no certificate valid for the host, or a redirect away from it
        bool Cancelled = false;  // by Cancel, or by the end of the program
    };
    // Fetches Object and hands its body in pieces to Sink (which answers false to give up), up to Limit
    // bytes and one more, until the host is silent for SilenceMs.
    TResponse Get(const QString& Object, qint64 Limit, const std::function<bool(const QByteArray&)>& Sink);
    // Fetches the manifest and its signature and takes it when it verifies, is current and lists the
    // answer's files; false with Refusal (or ErrorCode for a lost connection) set.
    [[nodiscard]] bool FetchManifest();
    // Fetches Object into Target + ".part" and moves it to Target only when it has Entry's size and
    // SHA-256; false on failure (DownloadFailure set, and Refusal to Mismatch when the bytes differ).
    [[nodiscard]] bool Download(const QString& Object, const QString& Target, const TManifestEntry& Entry,
                                TRefusal Mismatch);
    [[nodiscard]] bool Fail(TDownloadFailure Failure);

    TUpdateParameters Parameters;
    QString ProgramPath;
    QString SettingsFolder;
    QString UpdateFolder;
    std::unique_ptr<QNetworkAccessManager> Internet;
    // What this download put into the update folder, removed again when it fails.
    QStringList Kept;
    // The request under way, for Cancel, and what the earlier downloads of this update brought.
    QPointer<QNetworkReply> Current;
    qint64 ReceivedBefore = 0;
    // Whether this check downloaded the updater; it is checked against its entry once more right
    // before it is started.
    bool UpdaterKept = false;
};

// The one message for each refusal.
[[nodiscard]] QString UpdateRefusalText(TUpdateDialog::TRefusal Refusal);

// The most all files of one update may announce together, and so the most one update writes.
inline constexpr qint64 MaxUpdateTotalBytes = qint64(200) * 1024 * 1024;
