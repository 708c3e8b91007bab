// The updater the update check downloads and starts with "-auto" from the update folder. It reads
// updateinfo.dat beside itself, waits for the program to end when the update needs a restart, moves the
// downloaded files into the program folder (all of them, each checked against the manifest's digest,
// or none), marks the hand-over file done and starts the program again. It ends with 0 only when every
// file went in.

#include "UpdateInfoReader.h"
#include "platform/sys/FileVersionNote.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <stdio.h>
#include <unistd.h>

namespace {

// Whether a process runs the executable ExePath.
bool IsRunning(const QString& ExePath)
{
    const QString Wanted = QFileInfo(ExePath).canonicalFilePath();
    const QStringList Pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& Pid : Pids) {
        bool IsNumber = false;
        if (Pid.toLongLong(&IsNumber) == QCoreApplication::applicationPid() || !IsNumber)
            continue;
        if (QFileInfo(QStringLiteral("/proc/") + Pid + QStringLiteral("/exe")).symLinkTarget() == Wanted)
            return true;
    }
    return false;
}

QByteArray Sha256Of(const QString& Name)
{
    QFile File(Name);
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    if (!File.open(QIODevice::ReadOnly) || !Hash.addData(&File))
        return {};
    return Hash.result();
}

// One file on its way into the program folder: its copy beside the target and, while the update may
// still be undone, the target as it was.
struct TMove
{
    QString Source;
    QString Target;
    QString Staged;
    QString Kept; // empty when there was no target
    bool Moved = false;
};

// Stages a copy of the download beside its target, with the target's mode and the server file's time
// (when known) so that the next check finds the file as the server has it. The copy, not the download,
// is what takes the target's place: it is checked against the manifest's digest, so that nothing put
// into the update folder after the program verified it can come in.
bool Stage(TMove& Move, const UpdateInfo::TFile& File)
{
    if (!QDir().mkpath(QFileInfo(Move.Target).absolutePath()))
        return false;
    const QFileDevice::Permissions Keep =
        QFileInfo::exists(Move.Target) ? QFile::permissions(Move.Target) : QFile::permissions(Move.Source);
    QFile::remove(Move.Staged);
    if (!QFile::copy(Move.Source, Move.Staged))
        return false;
    QFile::setPermissions(Move.Staged, Keep);
    if (File.DateTime.isValid()) {
        QFile Stamp(Move.Staged);
        if (Stamp.open(QIODevice::ReadWrite))
            Stamp.setFileTime(File.DateTime, QFileDevice::FileModificationTime);
    }
    return !File.Sha256.isEmpty() && Sha256Of(Move.Staged) == File.Sha256;
}

// Puts every staged file in its place, or none: a failure puts back every target as it was.
bool MoveAll(QList<TMove>& Moves)
{
    bool Failed = false;
    for (TMove& Move : Moves) {
        // A link keeps the old file under a second name without copying it; it is the way back.
        if (QFileInfo::exists(Move.Target)) {
            Move.Kept = Move.Target + QStringLiteral(".updkeep");
            QFile::remove(Move.Kept);
            if (::link(QFile::encodeName(Move.Target).constData(), QFile::encodeName(Move.Kept).constData()) != 0) {
                Failed = true;
                break;
            }
        }
        // rename() replaces the old file in one step, also while it is being executed.
        if (::rename(QFile::encodeName(Move.Staged).constData(), QFile::encodeName(Move.Target).constData()) != 0) {
            Failed = true;
            break;
        }
        Move.Moved = true;
    }
    for (TMove& Move : Moves) {
        if (Failed && Move.Moved) {
            if (Move.Kept.isEmpty())
                QFile::remove(Move.Target);
            else
                (void)::rename(QFile::encodeName(Move.Kept).constData(), QFile::encodeName(Move.Target).constData());
        }
        QFile::remove(Move.Staged);
        if (!Move.Kept.isEmpty())
            QFile::remove(Move.Kept);
    }
    return !Failed;
}

// Notes in the settings folder, the update folder's parent, the number of the manifest whose files
// are now installed: the program takes no older one after it. Owner-only, as everything there. The
// updater stands apart from the program, so it spells the name as the program's update check does.
void KeepInstalledManifest(const QString& UpdateFolder, qint64 Number)
{
    const QString Name =
        QDir::cleanPath(UpdateFolder + QStringLiteral("..")) + QLatin1Char('/') + QStringLiteral("updmanifest.dat");
    QSaveFile Out(Name);
    if (!Out.open(QIODevice::WriteOnly) || !Out.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        std::fprintf(stderr, "updateapp: cannot write %s\n", qPrintable(Name));
        return;
    }
    Out.write(QByteArray::number(Number) + '\n');
    if (!Out.commit())
        std::fprintf(stderr, "updateapp: cannot write %s\n", qPrintable(Name));
}

} // namespace

VX_FILE_VERSION(1, 0, 0, 0);

int main(int argc, char* argv[])
{
    QCoreApplication App(argc, argv);
    if (!App.arguments().contains(QStringLiteral("-auto"))) {
        std::fprintf(stderr, "usage: updateapp -auto\n");
        return 2;
    }
    const QString Folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString InfoName = Folder + QStringLiteral("updateinfo.dat");
    QFile InfoFile(InfoName);
    const std::optional<UpdateInfo::TInfo> Info =
        InfoFile.open(QIODevice::ReadOnly) ? UpdateInfo::Read(InfoFile.readAll()) : std::nullopt;
    InfoFile.close();
    if (!Info) {
        std::fprintf(stderr, "updateapp: no usable updateinfo.dat\n");
        return 1;
    }
    const QString ExePath = Info->ProgramFolder + Info->Exe;
    if (Info->Restart) {
        QDeadlineTimer Deadline(120000);
        while (IsRunning(ExePath)) {
            if (Deadline.hasExpired()) {
                std::fprintf(stderr, "updateapp: the program did not end\n");
                return 1;
            }
            QThread::msleep(200);
        }
    }

    // Every file is checked and staged before the first one moves: a download that is not the
    // manifest's, or two files under one download name, leave the program folder as it was.
    QList<TMove> Moves;
    QStringList Names;
    int Failed = 0;
    for (const UpdateInfo::TFile& File : Info->Files) {
        TMove Move{Folder + File.DLFile, File.Target, File.Target + QStringLiteral(".new")};
        const bool Repeated =
            Names.contains(File.DLFile, Qt::CaseInsensitive) ||
            std::any_of(Moves.cbegin(), Moves.cend(), [&](const TMove& Other) { return Other.Target == Move.Target; });
        Names << File.DLFile;
        Moves << Move;
        if (!File.Inside || Repeated || !Stage(Moves.last(), File)) {
            std::fprintf(stderr, "updateapp: %s not updated\n", qPrintable(File.Target));
            ++Failed;
            break;
        }
    }
    if (Failed == 0 && !MoveAll(Moves)) {
        std::fprintf(stderr, "updateapp: the files could not be moved into place; all are as they were\n");
        ++Failed;
    }
    if (Failed != 0) {
        for (const TMove& Move : std::as_const(Moves))
            QFile::remove(Move.Staged);
    } else {
        for (const TMove& Move : std::as_const(Moves))
            QFile::remove(Move.Source);
    }

    // Only an update installed whole moves the program's floor up.
    if (Failed == 0 && Info->Manifest > 0)
        KeepInstalledManifest(Folder, Info->Manifest);

    // The program removes this key before each update; it tells whether the last one went through.
    if (QFile Marked(InfoName); Marked.open(QIODevice::ReadOnly)) {
        QString Text = QString::fromUtf8(Marked.readAll());
        Marked.close();
        const qsizetype AppLine = Text.indexOf(QStringLiteral("[APP]\n"));
        if (AppLine >= 0) {
            Text.insert(AppLine + 6, QStringLiteral("Done=%1\n").arg(Failed == 0 ? 1 : 0));
            QSaveFile Out(InfoName);
            if (Out.open(QIODevice::WriteOnly)) {
                Out.write(Text.toUtf8());
                (void)Out.commit();
            }
        }
    }

    if (Info->Restart)
        QProcess::startDetached(ExePath, {}, Info->ProgramFolder);
    return Failed == 0 ? 0 : 1;
}
