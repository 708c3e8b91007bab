#include "main/update/UpdDlg.h"

#include "platform/sys/FileVersion.h"
#include "platform/sys/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslConfiguration>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

const QString AgentName = QStringLiteral("VxRelvo16");
// Bodies are read in pieces of this size.
constexpr qint64 PieceSize = 1024;
// The most an updater may be; no updater is anywhere near this.
constexpr qint64 MaxUpdaterBytes = 64 * 1024 * 1024;
const QString ConnectFailedText = QStringLiteral("接続できませんでした  ");
const QString InsecureText = QStringLiteral("接続先のサーバーを確認できませんでした  ");
constexpr int HttpsPort = 443;
const QString WebSiteText = QStringLiteral("PelmarcoのWebサイトから直接ダウンロードしてください  ");

struct THostPort
{
    QString Host;
    int Port = HttpsPort;
};

// Domain is a host name, optionally followed by ":" and a port.
THostPort SplitDomain(const QString& Domain)
{
    THostPort Result{Domain.trimmed()};
    if (const qsizetype Colon = Result.Host.lastIndexOf(QLatin1Char(':')); Colon > 0) {
        bool Ok = false;
        const int Value = Result.Host.mid(Colon + 1).toInt(&Ok);
        if (Ok && Value > 0 && Value < 65536) {
            Result.Port = Value;
            Result.Host.truncate(Colon);
        }
    }
    return Result;
}

int ConnectionErrorCode(QNetworkReply::NetworkError Error)
{
    switch (Error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return 1501;
    case QNetworkReply::HostNotFoundError:
        return 1502;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return 1503;
    default:
        return static_cast<int>(Error);
    }
}

// Errors of the connection itself; an HTTP answer with an error status still delivered a body.
bool IsConnectionError(QNetworkReply::NetworkError Error)
{
    return Error != QNetworkReply::NoError && Error < QNetworkReply::ContentAccessDenied;
}

// A server that could not prove it is the update host, or that sent the program elsewhere.
bool IsInsecure(QNetworkReply::NetworkError Error)
{
    return Error == QNetworkReply::SslHandshakeFailedError || Error == QNetworkReply::InsecureRedirectError;
}

// The room on the disk that will hold Folder, asked of its nearest existing parent.
qint64 FreeSpaceOnDisk(const QString& Folder)
{
    QFileInfo Info(Folder);
    while (!Info.exists() && !Info.isRoot() && !Info.absolutePath().isEmpty() &&
           Info.absolutePath() != Info.absoluteFilePath())
        Info = QFileInfo(Info.absolutePath());
    const QStorageInfo Storage(Info.absoluteFilePath());
    return Storage.isValid() ? Storage.bytesAvailable() : 0;
}

} // namespace

int& UpdateSilenceLimitMs()
{
    static int Limit = 30000;
    return Limit;
}

TUpdateDialog::TUpdateDialog(QObject* Owner, const TUpdateParameters& Parameters, const QString& ProgramPath,
                             const QString& SettingsFolder)
    : QObject(Owner), ExeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()), Parameters(Parameters),
      ProgramPath(ProgramPath), SettingsFolder(SettingsFolder), UpdateFolder(SettingsFolder + QStringLiteral("update/"))
{
    FileVersionOf = [](const QString& Path) { return ReadFileVersion(Path); };
    FreeSpaceOf = FreeSpaceOnDisk;
}

TUpdateDialog::~TUpdateDialog()
{
    CloseInternet();
}

bool TUpdateDialog::CheckInternetAvailable()
{
    // Only a network backend that positively knows the machine is offline stops the attempt.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (const QNetworkInformation* Info = QNetworkInformation::instance();
            Info && Info->reachability() == QNetworkInformation::Reachability::Disconnected) {
            ErrorText = QStringLiteral("インターネットに接続できない環境です  ");
            return false;
        }
    }
    return true;
}

void TUpdateDialog::Cancel()
{
    Cancelled = true;
    if (Current)
        Current->abort();
}

void TUpdateDialog::CloseInternet()
{
    Internet.reset();
    Connected = false;
}

QString TUpdateDialog::HostName() const
{
    const THostPort Where = SplitDomain(Parameters.Domain);
    return Where.Port == HttpsPort ? Where.Host : QStringLiteral("%1:%2").arg(Where.Host).arg(Where.Port);
}

qint64 TUpdateDialog::AnnouncedBytes() const
{
    qint64 Total = 0;
    for (const TUpdateFileInfo& File : UpdateFiles)
        if (File.NeedsUpdate)
            Total += File.Size;
    return Total;
}

bool TUpdateDialog::CanVerify() const
{
    return Trust.PublicKey.size() == UpdatePublicKeyBytes;
}

qint64 TUpdateDialog::UpdaterLimit() const
{
    // The updater announces no size: it gets what the whole update leaves, and never more than its own limit.
    return std::min(MaxUpdaterBytes, MaxUpdateTotalBytes - AnnouncedBytes());
}

qint64 TUpdateDialog::NeededBytes() const
{
    return AnnouncedBytes() + std::max<qint64>(UpdaterLimit(), 0);
}

TUpdateDialog::TResponse TUpdateDialog::Get(const QString& Object, qint64 Limit,
                                            const std::function<bool(const QByteArray&)>& Sink)
{
    if (!Internet) {
        // The system's proxy configuration, as the platform's internet library would use it.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        Internet = std::make_unique<QNetworkAccessManager>();
    }
    const THostPort Where = SplitDomain(Parameters.Domain);
    QUrl Url;
    Url.setScheme(QStringLiteral("https"));
    Url.setHost(Where.Host);
    Url.setPort(Where.Port);
    Url.setPath(Object);
    TResponse Response;
    if (Cancelled) {
        Response.Error = 1501;
        Response.Cancelled = true;
        return Response;
    }
    if (!Url.isValid() || Where.Host.isEmpty()) {
        Response.Error = 1502;
        return Response;
    }
    QNetworkRequest Request(Url);
    Request.setHeader(QNetworkRequest::UserAgentHeader, AgentName);
    Request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    Request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The body is counted as it comes over the line: no compressed body may unfold behind the limit.
    Request.setRawHeader("Accept-Encoding", "identity");
    // One stream a connection: the read buffer below then bounds what the program holds.
    Request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The answer and the files decide what runs on this machine: only the update host may give them.
    // A redirect may move within that host and port, never to another host or to plain HTTP.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
    Tls.setProtocol(QSsl::TlsV1_2OrLater);
    Tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!Trust.ExtraAuthorities.isEmpty())
        // Certificates set by hand take the place of the system's store; it is kept beside them.
        Tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + Trust.ExtraAuthorities);
    Request.setSslConfiguration(Tls);

    QNetworkReply* Reply = Internet->get(Request);
    Current = Reply;
    // The reply holds no more than a few pieces; the rest waits in the connection until read.
    Reply->setReadBufferSize(16 * PieceSize);
    QEventLoop Loop;
    // Restarted by every sign of the host; only silence ends the request, never a slow transfer.
    QTimer Silence;
    Silence.setSingleShot(true);
    Silence.setInterval(std::max(SilenceMs, 0));
    const auto Heard = [&Silence] { Silence.start(); };
    bool TimedOut = false;
    TReplyBody Body(Limit, Sink);
    const auto GiveUp = [Reply](bool& Flag) {
        Flag = true;
        Reply->abort();
    };
    const auto ReadPieces = [&] {
        Heard();
        while (Body.Reading() && Reply->bytesAvailable() > 0) {
            const QByteArray Piece = Reply->read(Body.Room(PieceSize));
            if (Piece.isEmpty())
                break;
            if (!Body.Take(Piece))
                Reply->abort();
        }
    };
    connect(Reply, &QNetworkReply::metaDataChanged, &Loop, [&] {
        Heard();
        bool Known = false;
        const qint64 Length = Reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&Known);
        if (Known && !Body.Announced(Length))
            Reply->abort();
    });
    connect(Reply, &QNetworkReply::readyRead, &Loop, ReadPieces);
    connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    connect(Reply, &QNetworkReply::encrypted, &Loop, Heard);
    connect(Reply, &QNetworkReply::requestSent, &Loop, Heard);
    connect(&Silence, &QTimer::timeout, &Loop, [&] { GiveUp(TimedOut); });
    Silence.start();
    // Every window goes on answering meanwhile: the caller keeps the user from starting anything that
    // would need this check's state, and a キャンセル ends the wait through Cancel.
    if (!Reply->isFinished())
        Loop.exec();
    if (!Reply->isFinished()) {
        // The loop was ended from outside: the program is ending, and no answer is wanted any more.
        Interrupted = true;
        Cancelled = true;
        Reply->abort();
    }
    if (!Cancelled)
        ReadPieces();
    Silence.stop();
    Current = nullptr;
    Response.TooLong = Body.TooLong();
    Response.SinkFailed = Body.SinkFailed();
    Response.Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl Answered = Reply->url();
    if (Cancelled) {
        Response.Error = 1501;
        Response.Cancelled = true;
    } else if (TimedOut) {
        Response.Error = 1501;
    } else if (!Response.TooLong && !Response.SinkFailed && IsConnectionError(Reply->error())) {
        Response.Error = ConnectionErrorCode(Reply->error());
        Response.Insecure = IsInsecure(Reply->error());
    } else if (Answered.scheme() != QLatin1String("https") ||
               Answered.host().compare(Where.Host, Qt::CaseInsensitive) != 0 ||
               Answered.port(HttpsPort) != Where.Port) {
        // Whatever the redirect policy let through, a body from elsewhere is not the update host's.
        Response.Error = QNetworkReply::InsecureRedirectError;
        Response.Insecure = true;
    }
    Reply->deleteLater();
    return Response;
}

bool TUpdateDialog::FetchUpdateInfo()
{
    ErrorCode = 0;
    UpdateFiles.clear();
    DownloadPath.clear();
    Refusal = TRefusal::None;
    Manifest = {};
    // The placeholder names no server: no request goes out for it, not even a name look-up.
    if (!NamesUpdateServer(Parameters)) {
        ErrorCode = 1502;
        ErrorText = ConnectFailedText;
        return false;
    }
    QByteArray Body;
    // An answer longer than the limit arrives cut one byte beyond it, and the check refuses it.
    const TResponse Response = Get((Parameters.Path + AgentName).toLower() + QLatin1Char('/'), MaxUpdateAnswerBytes,
                                   [&Body](const QByteArray& Piece) {
                                       Body += Piece;
                                       return true;
                                   });
    if (Response.Error != 0) {
        ErrorCode = Response.Error;
        ErrorText = Response.Insecure ? InsecureText : ConnectFailedText;
        return false;
    }
    Connected = true;
    if (Body.isEmpty() && !Response.TooLong) {
        ErrorCode = 1000;
        ErrorText = QStringLiteral("アップデート情報を確認できませんでした  ");
        return true;
    }
    const TUpdateAnswer Answer = Response.TooLong ? TUpdateAnswer{UpdParseError, {}, {}} : CheckUpdateAnswer(Body);
    if (Answer.Code != 0) {
        // The log of the refused answer needs its folder; a missing one is made, not taken for a lost
        // connection.
        (void)CreateOwnerOnlyFolder(UpdateFolder);
        (void)WriteUpdateErrorFile(UpdateFolder, Answer.Code, Body);
        ErrorCode = 1000;
        ErrorText = QStringLiteral("アップデート情報を確認できませんでした  ");
        return true;
    }
    DownloadPath = Answer.DownloadPath;
    UpdateFiles = Answer.Files;
    // Without the maker's key no manifest can be verified: the files are listed, and nothing can be
    // downloaded.
    return !CanVerify() || FetchManifest();
}

bool TUpdateDialog::FetchManifest()
{
    const QString Object = (Parameters.Path + AgentName).toLower() + QStringLiteral(".manifest");
    const auto Refuse = [this](TRefusal Why) {
        Refusal = Why;
        ErrorText = UpdateRefusalText(Why);
        UpdateFiles.clear();
        return false;
    };
    const auto Fetch = [this](const QString& What, qint64 Limit, QByteArray& Body) {
        return Get(What, Limit, [&Body](const QByteArray& Piece) {
            Body += Piece;
            return true;
        });
    };
    QByteArray Signature;
    QByteArray Text;
    const TResponse Signed = Fetch(SignatureObject(Object), UpdateSignatureBytes, Signature);
    const TResponse Listed = Signed.Error == 0 ? Fetch(Object, MaxManifestBytes, Text) : Signed;
    if (Listed.Error != 0) {
        ErrorCode = Listed.Error;
        ErrorText = Listed.Insecure ? InsecureText : ConnectFailedText;
        UpdateFiles.clear();
        return false;
    }
    if (Signed.TooLong || Signed.Status != 200 || Listed.TooLong || Listed.Status != 200 ||
        !VerifyUpdateSignature(Trust.PublicKey, Text, Signature))
        return Refuse(TRefusal::ManifestNotVerified);
    const std::optional<TUpdateManifest> Read = ReadUpdateManifest(Text);
    if (!Read)
        return Refuse(TRefusal::ManifestNotVerified);
    if (Read->Expires <= QDateTime::currentDateTimeUtc())
        return Refuse(TRefusal::ManifestExpired);
    // An older release the maker once signed stays older: it never replaces what came later.
    InstalledManifest = ReadInstalledManifestNumber(SettingsFolder);
    if (Read->Number < InstalledManifest)
        return Refuse(TRefusal::ManifestOlder);
    // The answer says where each file lies; what it is comes from the manifest alone. Both must name
    // the same files, each once.
    QStringList Seen;
    for (TUpdateFileInfo& File : UpdateFiles) {
        const QString Place = File.Path + File.Name;
        const auto Entry = std::find_if(Read->Files.cbegin(), Read->Files.cend(),
                                        [&Place](const TManifestEntry& Listed) { return Listed.Place == Place; });
        if (Entry == Read->Files.cend() || Seen.contains(Place))
            return Refuse(TRefusal::ManifestNotVerified);
        Seen << Place;
        File.Version = Entry->Version;
        File.Size = static_cast<qint32>(Entry->Size);
        File.Sha256 = Entry->Sha256;
    }
    if (Seen.size() != Read->Files.size())
        return Refuse(TRefusal::ManifestNotVerified);
    Manifest = *Read;
    return true;
}

bool TUpdateDialog::HasNewerFiles()
{
    RestartNeeded = false;
    if (ErrorCode == 1000 || Refusal != TRefusal::None)
        return false;
    bool Any = false;
    for (TUpdateFileInfo& File : UpdateFiles) {
        const QString Path = ProgramPath + File.Path + File.Name;
        TLocalFile Local;
        Local.Exists = QFileInfo::exists(Path);
        if (Local.Exists) {
            Local.Version = FileVersionOf(Path);
            Local.Sha256 = Sha256OfFile(Path);
        }
        File.NeedsUpdate = IsNewerFile(File, Local);
        if (File.NeedsUpdate && File.Restart)
            RestartNeeded = true;
        Any = Any || File.NeedsUpdate;
    }
    return Any;
}

bool TUpdateDialog::Fail(TDownloadFailure Failure)
{
    DownloadFailure = Failure;
    // A failed update leaves nothing behind that an updater of a later run could take for its own.
    for (const QString& File : std::as_const(Kept))
        QFile::remove(File);
    Kept.clear();
    for (TUpdateFileInfo& File : UpdateFiles)
        File.Downloaded = false;
    UpdaterKept = false;
    return false;
}

bool TUpdateDialog::Download(const QString& Object, const QString& Target, const TManifestEntry& Entry,
                             TRefusal Mismatch)
{
    // Nothing of an earlier run may pass for this download.
    QFile::remove(Target);
    const QString Partial = Target + QStringLiteral(".part");
    QFile::remove(Partial);

    QFile File(Partial);
    if (!File.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner))
        return Fail(TDownloadFailure::Transfer);
    qint64 Written = 0;
    const qint64 Total = AnnouncedBytes() + Manifest.Updater.Size;
    const TResponse Response = Get(Object, Entry.Size, [&](const QByteArray& Piece) {
        if (File.write(Piece) != Piece.size())
            return false;
        Written += Piece.size();
        emit DownloadProgress(std::min(ReceivedBefore + Written, Total), Total);
        return true;
    });
    ReceivedBefore += Written;
    const bool Flushed = File.flush();
    File.close();
    if (Response.Error != 0 || Response.SinkFailed || Response.Status != 200 || !Flushed) {
        QFile::remove(Partial);
        return Fail(Response.Cancelled  ? TDownloadFailure::Cancelled
                    : Response.Insecure ? TDownloadFailure::Insecure
                                        : TDownloadFailure::Transfer);
    }
    // Checked where it was written, before it takes its name, a mode or a place of its own: only the
    // very bytes the manifest names are kept.
    if (Response.TooLong || Written != Entry.Size || Sha256OfFile(Partial) != Entry.Sha256) {
        QFile::remove(Partial);
        Refusal = Mismatch;
        return Fail(TDownloadFailure::NotVerified);
    }
    if (!QFile::rename(Partial, Target)) {
        QFile::remove(Partial);
        return Fail(TDownloadFailure::Transfer);
    }
    Kept << Target;
    return true;
}

bool TUpdateDialog::DownloadUpdateFiles()
{
    DownloadFailure = TDownloadFailure::None;
    Refusal = TRefusal::None;
    Kept.clear();
    UpdaterKept = false;
    ReceivedBefore = 0;
    // All of this is decided before anything is written. Without the maker's key and a manifest
    // verified by it nothing could be checked, so nothing is fetched.
    const qint64 Announced = AnnouncedBytes();
    if (Announced > MaxUpdateTotalBytes || Manifest.Updater.Size > UpdaterLimit())
        return Fail(TDownloadFailure::TooLarge);
    if (!CanVerify() || Manifest.Updater.Sha256.isEmpty())
        return Fail(TDownloadFailure::NotVerified);
    FreeBytes = FreeSpaceOf(UpdateFolder);
    if (FreeBytes < NeededBytes())
        return Fail(TDownloadFailure::NoRoom);
    if (!CreateOwnerOnlyFolder(UpdateFolder))
        return Fail(TDownloadFailure::Transfer);
    // What waits here for the updater is the user's alone.
    QFile::setPermissions(UpdateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (TUpdateFileInfo& File : UpdateFiles) {
        if (!File.NeedsUpdate)
            continue;
        const TManifestEntry Entry{File.Path + File.Name, File.Version, File.Size, File.Sha256};
        File.Downloaded = Download(DownloadPath + File.DLParam + QLatin1Char('/'), UpdateFolder + File.DLFile, Entry,
                                   TRefusal::FileMismatch);
        if (!File.Downloaded) {
            ErrorText = QStringLiteral("%1 のダウンロードに失敗しました  ").arg(File.DLFile);
            return false;
        }
    }
    // Whatever the server hands out as the updater, only the file the manifest names as the updater is
    // kept as it and made executable.
    const QString Updater = UpdateFolder + UpdaterFileName;
    if (!Download(Parameters.App, Updater, Manifest.Updater, TRefusal::UpdaterMismatch))
        return false;
    UpdaterKept = true;
    QFile::setPermissions(Updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!WriteUpdateInfoFile(UpdateFolder, ExeName, ProgramPath, RestartNeeded, UpdateFiles, Manifest.Number))
        return Fail(TDownloadFailure::Transfer);
    return true;
}

int TUpdateDialog::RunUpdater()
{
    const QString Updater = UpdateFolder + UpdaterFileName;
    const QStringList Arguments{QStringLiteral("-auto")};
    int Code = 0;
    if (!QFileInfo(Updater).isExecutable()) {
        Code = 2; // the file is missing, as the system reports it
    } else if (!UpdaterKept || Sha256OfFile(Updater) != Manifest.Updater.Sha256) {
        // Only the very file this check fetched and verified is started, never one left from elsewhere.
        Code = 1;
    } else if (RestartNeeded) {
        if (!QProcess::startDetached(Updater, Arguments, UpdateFolder))
            Code = 1;
    } else {
        QProcess Process;
        Process.setWorkingDirectory(UpdateFolder);
        Process.start(Updater, Arguments);
        if (!Process.waitForStarted() || !Process.waitForFinished(-1))
            Code = 1;
        // The updater puts every file in place or none; an updater that says it failed left them as
        // they were, and the user must not take the update for installed.
        else if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
            Code = 3;
    }
    if (Code == 0)
        return 0;
    (void)WriteRunAppLog(UpdateFolder, Code);
    return Code == 3 ? 3 : 1;
}

QString UpdateRefusalText(TUpdateDialog::TRefusal Refusal)
{
    const QString Stopped = QStringLiteral("アップデートを中止しました  \r\n\r\n") + WebSiteText;
    const QString Deleted = QStringLiteral("ファイルを削除し、") + Stopped;
    switch (Refusal) {
    case TUpdateDialog::TRefusal::ManifestNotVerified:
        return QStringLiteral("アップデート情報が正規のものであることを確認できませんでした  \r\n") + Stopped;
    case TUpdateDialog::TRefusal::ManifestOlder:
        return QStringLiteral("サーバーのアップデート情報がインストール済みのものより古いため  \r\n") + Stopped;
    case TUpdateDialog::TRefusal::ManifestExpired:
        return QStringLiteral("サーバーのアップデート情報の有効期限が切れているため  \r\n") + Stopped;
    case TUpdateDialog::TRefusal::UpdaterMismatch:
        return QStringLiteral(
                   "ダウンロードしたアップデートプログラムが正規のものであることを確認できませんでした  \r\n") +
               Deleted;
    case TUpdateDialog::TRefusal::None:
    case TUpdateDialog::TRefusal::FileMismatch:
        break;
    }
    return QStringLiteral("ダウンロードしたアップデートファイルが正規のものであることを確認できませんでした  \r\n") +
           Deleted;
}
