#include "main/update/UpdCheck.h"

#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/update/UpdDlg.h"
#include "main/update/UpdProgress.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <utility>

namespace {

const QString DownloadFailedText = QStringLiteral(
    "アップデートファイルがダウンロードできませんでした  \r\n接続先が混み合っている可能性があります  \r\n\r\n"
    "しばらくしてからお試しいただくか  \r\nPelmarcoのWebサイトから直接ダウンロードしてください  ");
const QString UpdaterFailedText = QStringLiteral(
    "アップデートプログラムが起動できませんでした  \r\n\r\n再度アップデートの確認をお試しいただくか  \r\n"
    "PelmarcoのWebサイトから直接ダウンロードしてください  ");
const QString UpdateCancelledText = QStringLiteral("アップデートを中止しました  ");
const QString NotInstalledText =
    QStringLiteral("アップデートファイルを所定の場所に移動できなかったため  \r\nアップデートを中止しました  \r\n"
                   "ファイルはアップデート前の状態のままです  \r\n\r\n"
                   "PelmarcoのWebサイトから直接ダウンロードしてください  ");
const QString InsecureText = QStringLiteral("アップデートの接続先のサーバーを確認できませんでした  \r\n"
                                            "アップデートを中止しました  \r\n\r\n"
                                            "PelmarcoのWebサイトから直接ダウンロードしてください  ");

// Whole mebibytes, rounded up, as the boxes give sizes.
qint64 Megabytes(qint64 Bytes)
{
    constexpr qint64 Mebibyte = 1024 * 1024;
    return (Bytes + Mebibyte - 1) / Mebibyte;
}

// The box that tells why the download was given up.
std::pair<QString, unsigned> DownloadFailureBox(const TUpdateDialog& Update)
{
    switch (Update.DownloadFailure) {
    case TUpdateDialog::TDownloadFailure::NotVerified:
        return {UpdateRefusalText(Update.Refusal), MB_ICONSTOP};
    case TUpdateDialog::TDownloadFailure::Insecure:
        return {InsecureText, MB_ICONSTOP};
    case TUpdateDialog::TDownloadFailure::TooLarge:
        return {QStringLiteral("アップデートファイルの合計サイズ（%1 MB）が上限の %2 MB を超えているため  \r\n"
                               "アップデートを中止しました  ")
                    .arg(Megabytes(Update.AnnouncedBytes()))
                    .arg(Megabytes(MaxUpdateTotalBytes)),
                MB_ICONWARNING};
    case TUpdateDialog::TDownloadFailure::NoRoom:
        return {QStringLiteral("ディスクの空き容量が足りないため、アップデートを中止しました  \r\n\r\n"
                               "必要な空き容量：%1 MB  \r\n現在の空き容量：%2 MB  ")
                    .arg(Megabytes(Update.NeededBytes()))
                    .arg(Update.FreeBytes / (1024 * 1024)),
                MB_ICONWARNING};
    case TUpdateDialog::TDownloadFailure::Cancelled:
        return {UpdateCancelledText, MB_ICONINFORMATION};
    case TUpdateDialog::TDownloadFailure::None:
    case TUpdateDialog::TDownloadFailure::Transfer:
        break;
    }
    return {DownloadFailedText, MB_ICONWARNING};
}

// The files the prompt lists before it gives up naming each.
constexpr int ListedFiles = 10;

class THourglass
{
public:
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// A box over Window: centred over it (mode 0) or where the system puts it (mode 2).
int Box(QWidget* Window, int Mode, const QString& Text, unsigned Flags)
{
    return MessageBoxPos(Window, Text, ProductName, Flags, Mode);
}

// One check at a time: while the check at start waits for a slow host the program answers, and the
// settings dialog's check could otherwise begin inside it, over the same update folder.
bool CheckRunning = false;

class TCheckRunning
{
public:
    TCheckRunning() { CheckRunning = true; }
    ~TCheckRunning() { CheckRunning = false; }
    TCheckRunning(const TCheckRunning&) = delete;
    TCheckRunning& operator=(const TCheckRunning&) = delete;
};

// Downloads and starts the updater; Over is disabled meanwhile, and the boxes use Mode. Answers true
// when the program must end.
bool DownloadAndRun(TUpdateDialog& Update, QWidget* Over, int Mode)
{
    bool Downloaded = false;
    {
        TUpdateProgress Progress(Over, QStringLiteral("アップデートファイルをダウンロードしています  "), Update);
        Progress.ShowProgress(0, Update.AnnouncedBytes() + Update.Manifest.Updater.Size);
        Downloaded = Update.DownloadUpdateFiles();
    }
    // A program that is ending has nobody left to tell.
    if (!Downloaded && Update.Interrupted)
        return false;
    if (!Downloaded) {
        const auto [Text, Icon] = DownloadFailureBox(Update);
        Box(Over, Mode, Text, Icon);
        return false;
    }
    int Result = 1;
    if (Over)
        Over->setEnabled(false);
    {
        THourglass Hourglass;
        Result = Update.RunUpdater();
    }
    if (Result == 1)
        Box(Over, Mode, UpdaterFailedText, MB_ICONSTOP);
    else if (Result == 3)
        Box(Over, Mode, NotInstalledText, MB_ICONSTOP);
    else if (Result == 9)
        Box(Over, Mode, UpdateCancelledText, MB_ICONINFORMATION);
    if (Result == 0 && Update.RestartNeeded)
        return true;
    if (Over) {
        Over->setEnabled(true);
        Over->raise();
        Over->activateWindow();
    }
    return false;
}

} // namespace

QString UpdatePromptText(bool RestartNeeded, const QList<TUpdateFileInfo>& Files, const QString& Host)
{
    const QString Head = QStringLiteral(
        "最新のアップデートが見つかりました  \r\nこのアップデートを適用してもよろしいですか？  \r\n\r\n");
    // The user agrees to something named: each file with the version or the time it comes in, and
    // the server it comes from.
    QString What = QStringLiteral("更新されるファイル：  \r\n");
    int Listed = 0;
    int Others = 0;
    for (const TUpdateFileInfo& File : Files) {
        if (!File.NeedsUpdate)
            continue;
        if (Listed == ListedFiles) {
            ++Others;
            continue;
        }
        ++Listed;
        What += QStringLiteral("　") + File.Path + File.Name + QStringLiteral("　") +
                (File.Version.isEmpty() ? File.DateTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                                        : QStringLiteral("バージョン ") + File.Version) +
                QStringLiteral("  \r\n");
    }
    if (Others > 0)
        What += QStringLiteral("　ほか %1 ファイル  \r\n").arg(Others);
    What += QStringLiteral("配布元：") + Host + QStringLiteral("  \r\n\r\n");
    const QString Restart = QStringLiteral("※自動的にアプリケーションが再起動されます  \r\n\r\n"
                                           "※ユーティリティや起動時パスワード設定ツールは \r\n"
                                           "　あらかじめ終了しておいてください \r\n\r\n");
    return Head + What + (RestartNeeded ? Restart : QString());
}

namespace {

const QString NoKeyText =
    QStringLiteral("このプログラムにはアップデートファイルを確認するための鍵が組み込まれていないため  \r\n"
                   "アップデートを適用できません  \r\n\r\n"
                   "PelmarcoのWebサイトから直接ダウンロードしてください  ");

// The question before an update; "いいえ" is the default, so that no update comes in on a key pressed
// without reading. A program without the maker's key could verify nothing it fetched: it says so
// instead of asking.
bool UserAgrees(QWidget* Window, int Mode, const TUpdateDialog& Update)
{
    if (!Update.CanVerify()) {
        Box(Window, Mode, NoKeyText, MB_ICONWARNING);
        return false;
    }
    return Box(Window, Mode, UpdatePromptText(Update.RestartNeeded, Update.UpdateFiles, Update.HostName()),
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

void ReportUnfinishedUpdate(QWidget* Owner, const QString& SettingsFolder)
{
    const QString Name = SettingsFolder + QStringLiteral("update/updateinfo.dat");
    QFile File(Name);
    if (!File.open(QIODevice::ReadOnly))
        return;
    bool InApp = false;
    bool Restart = false;
    bool Failed = false;
    for (const QByteArray& Line : File.readAll().split('\n')) {
        const QByteArray Item = Line.trimmed();
        if (Item.startsWith('['))
            InApp = Item == "[APP]";
        else if (InApp && Item == "Run=1")
            Restart = true;
        else if (InApp && Item == "Done=0")
            Failed = true;
    }
    File.close();
    // An updater the program waited for was told of at once; only one that ran while the program was
    // closed for it is left to tell.
    if (!Restart || !Failed)
        return;
    // Told once: the hand-over file has served its update, and the next update writes its own.
    QFile::remove(Name);
    Box(Owner, 0, NotInstalledText, MB_ICONSTOP);
}

bool RunStartupUpdateCheck(QWidget* MainWindow, const TUpdateParameters& Parameters, const QString& ProgramPath,
                           const QString& SettingsFolder)
{
    // An update the updater could not put in place is told before anything else of the update.
    ReportUnfinishedUpdate(MainWindow, SettingsFolder);
    // Until a site names its server, the check at start sends nothing anywhere.
    if (!NamesUpdateServer(Parameters) || CheckRunning)
        return false;
    const TCheckRunning Running;
    TUpdateDialog Update(MainWindow, Parameters, ProgramPath, SettingsFolder);
    // Silent and without an hourglass: the program goes on answering while the host is asked.
    const bool Newer = Update.CheckInternetAvailable() && Update.FetchUpdateInfo() && Update.HasNewerFiles();
    if (Update.Cancelled)
        return false;
    // A refused manifest is told even here: it may be someone offering an older or foreign release.
    if (Update.Refusal != TUpdateDialog::TRefusal::None) {
        Box(MainWindow, 0, UpdateRefusalText(Update.Refusal), MB_ICONSTOP);
        return false;
    }
    if (!Newer)
        return false;
    if (!UserAgrees(MainWindow, 0, Update))
        return false;
    return DownloadAndRun(Update, MainWindow, 0);
}

bool RunUpdateCheckByHand(QWidget* Dialog, const TUpdateParameters& Parameters, const QString& ProgramPath,
                          const QString& SettingsFolder)
{
    if (CheckRunning) {
        Box(Dialog, 0, QStringLiteral("アップデートの確認中です  \r\nしばらくしてからお試しください  "),
            MB_ICONINFORMATION);
        return false;
    }
    const TCheckRunning Running;
    TUpdateDialog Update(Dialog, Parameters, ProgramPath, SettingsFolder);
    bool Fetched = false;
    bool Newer = false;
    {
        if (!Update.CheckInternetAvailable()) {
            Box(Dialog, 0, Update.ErrorText, MB_ICONWARNING);
            return false;
        }
        TUpdateProgress Progress(Dialog, QStringLiteral("アップデートを確認しています  "), Update);
        Fetched = Update.FetchUpdateInfo();
        Newer = Fetched && Update.HasNewerFiles();
    }
    if (Update.Interrupted)
        return false;
    if (Update.Cancelled) {
        Box(Dialog, 0, UpdateCancelledText, MB_ICONINFORMATION);
        return false;
    }
    if (Update.Refusal != TUpdateDialog::TRefusal::None) {
        Box(Dialog, 0, UpdateRefusalText(Update.Refusal), MB_ICONSTOP);
        return false;
    }
    // A refused answer is a check that could not be made, not a program that is up to date.
    if (!Fetched || Update.ErrorCode == 1000) {
        QString Text = QStringLiteral("アップデートの確認がおこなえません  \r\n\r\n") + Update.ErrorText +
                       QStringLiteral("(%1)  ").arg(Update.ErrorCode);
        if (!Fetched)
            Text +=
                QStringLiteral("\r\n\r\n次の内容を確認をしてみてください  \r\n・インターネットに接続できる状態か  \r\n"
                               "・セキュリティソフトなどで接続の制限をかけていないか  ");
        Box(Dialog, 0, Text, MB_ICONINFORMATION);
        return false;
    }
    if (!Newer) {
        Box(Dialog, 0, QStringLiteral("最新のプログラムを使用しています  "), MB_ICONINFORMATION);
        return false;
    }
    if (!UserAgrees(Dialog, 2, Update))
        return false;
    return DownloadAndRun(Update, Dialog, 2);
}
