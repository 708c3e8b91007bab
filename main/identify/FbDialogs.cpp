/*
 * Builds the two yes/no confirmations shown around the linked address book, one for backing it up
 * and one for launching its program, and runs a backup under a progress dialog. Both confirmations
 * share one dialog that shows the linked edition and book name between lines of text the caller
 * supplies. InstallFbEnvHooks fills the environment hook table with closures that rebuild the
 * address-book data module, back it up, find product folders and load book lists. The settings
 * code thus reaches these functions only through the hooks. The closures capture pointers to the
 * settings and the module slot, so both must stay alive for as long as the hooks can be called.
 */
#include "main/identify/FbDialogs.h"

#include "main/identify/DBInfoFb.h"
#include "main/identify/FbEditions.h"
#include "main/settings/EnvApply.h"
#include "main/settings/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

// The edition label uses FbEditionNames[1] only for series 1 and [0] for any other value, the same
// choice AdrsFolderInUse makes.
TFbConfirmDialog::TFbConfirmDialog(const TSettings& Chosen, QWidget* Owner, const QString& Caption,
                                   const QStringList& Above, const QStringList& Below)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblFbName(new QLabel(FbEditionNames[Chosen.FbSeries == 1 ? 1 : 0], this)),
      lblAdrsName(new QLabel(Chosen.FbAdrsBookName, this)), btnYes(new QPushButton(QStringLiteral("はい(&Y)"), this)),
      btnNo(new QPushButton(QStringLiteral("いいえ(&N)"), this))
{
    setWindowTitle(Caption);
    lblFbName->setObjectName(QStringLiteral("lblFbName"));
    lblAdrsName->setObjectName(QStringLiteral("lblAdrsName"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    // Yes is the default button, so Enter confirms.
    btnYes->setDefault(true);

    auto* Layout = new QVBoxLayout(this);
    for (const QString& Line : Above)
        Layout->addWidget(new QLabel(Line, this));
    auto* Names = new QGridLayout;
    Names->setContentsMargins(16, 4, 0, 4);
    Names->addWidget(new QLabel(QStringLiteral("連携ソフト　："), this), 0, 0);
    Names->addWidget(lblFbName, 0, 1);
    Names->addWidget(new QLabel(QStringLiteral("アドレス帳　："), this), 1, 0);
    Names->addWidget(lblAdrsName, 1, 1);
    Names->setColumnStretch(1, 1);
    Layout->addLayout(Names);
    for (const QString& Line : Below)
        Layout->addWidget(new QLabel(Line, this));
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnYes);
    Buttons->addWidget(btnNo);
    Layout->addLayout(Buttons);
    // SetFixedSize fits the dialog to its lines of text, which differ between the two
    // confirmations.
    Layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnYes, &QPushButton::clicked, this, &TFbConfirmDialog::btnYesClick);
    connect(btnNo, &QPushButton::clicked, this, &TFbConfirmDialog::btnNoClick);
}

// The dialog's result is 1 for Yes and 2 for No; closing it any other way gives QDialog's rejected
// result, 0.
void TFbConfirmDialog::btnYesClick()
{
    done(1);
}

void TFbConfirmDialog::btnNoClick()
{
    done(2);
}

// An empty string in either list becomes an empty label, which acts as a blank spacer line.
TBackupFb::TBackupFb(const TSettings& Chosen, QWidget* Owner)
    : TFbConfirmDialog(Chosen, Owner, QStringLiteral("Fernbookデータのバックアップ確認"),
                       {QStringLiteral("Tolvaneを起動する前に、登録名簿として指定しているアドレス帳の"),
                        QStringLiteral("バックアップを行います"), QString(),
                        QStringLiteral("Fernbookのアドレス帳を登録名簿として使用中です")},
                       {QString(), QStringLiteral("アドレス帳のバックアップを行いますか？"),
                        QStringLiteral("Tolvaneのデータ保存フォルダーの下に 「backup.FbAdrs」フォルダーを"),
                        QStringLiteral("作成し、そこに登録名簿として指定中のアドレス帳フォルダーを保存します")})
{
    setObjectName(QStringLiteral("BackupFb"));
}

TRunFb::TRunFb(const TSettings& Chosen, QWidget* Owner)
    : TFbConfirmDialog(Chosen, Owner, QStringLiteral("Fernbookの起動確認"),
                       {QStringLiteral("以下のFernbookのアドレス帳を登録名簿として使用中です")},
                       {QString(), QStringLiteral("Fernbookを起動しますか？"),
                        QStringLiteral("※Fernbookの起動時に開かれるアドレス帳は"),
                        QStringLiteral("登録名簿として指定しているアドレス帳とは異なる可能性があります")})
{
    setObjectName(QStringLiteral("RunFb"));
}

bool RunFbBackupWithProgress(QWidget* Owner, const std::function<bool(const TFbBackupProgress&)>& Backup)
{
    QProgressDialog Progress(Owner);
    Progress.setObjectName(QStringLiteral("FbBackupProgress"));
    Progress.setWindowTitle(QStringLiteral("Fernbookのアドレス帳データをバックアップ中．．．"));
    Progress.setLabelText(QStringLiteral("Fernbookのアドレス帳データをバックアップ中．．．"));
    // The dialog is window-modal over Owner and appears only if the backup runs past half a
    // second. It neither closes nor resets at its maximum, so only the backup's own return ends
    // it.
    Progress.setWindowModality(Qt::WindowModal);
    Progress.setAutoClose(false);
    Progress.setAutoReset(false);
    Progress.setMinimumDuration(500);
    // Each progress call sets the range and value, then processes events so Cancel can be pressed,
    // and returns false once it has been. The overall result is whatever Backup returns.
    return Backup([&Progress](int Done, int Total) {
        Progress.setMaximum(Total);
        Progress.setValue(Done);
        QCoreApplication::processEvents();
        return !Progress.wasCanceled();
    });
}

bool BackupFbAdrsWithProgress(QWidget* Owner, const QString& DataPath)
{
    return RunFbBackupWithProgress(
        Owner, [&DataPath](const TFbBackupProgress& Progress) { return BackupFbAdrs(DataPath, Progress); });
}

namespace {

// The Adrs folder of the edition the settings link to; empty when that edition has no data folder.
QString AdrsFolderInUse(const TSettings& Chosen)
{
    // Series 1 selects the second data path and any other value the first.
    const QString& DataPath = FbDataPaths[Chosen.FbSeries == 1 ? 1 : 0];
    return DataPath.isEmpty() ? QString() : DataPath + QStringLiteral("Adrs/");
}

void LoadBooksInUse(const TSettings& Chosen)
{
    const QString AdrsFolder = AdrsFolderInUse(Chosen);
    // With no data folder the book list is emptied instead of loaded.
    if (AdrsFolder.isEmpty())
        FbAdrsBooks.clear();
    else
        LoadAddressBookList(AdrsFolder, true, LinkedFbBookFolder(Chosen));
}

} // namespace

void InstallFbEnvHooks(const TSettings& Settings, TDMFbarea*& Module)
{
    TEnvHooks& Hooks = EnvHooks();
    // The hooks outlive this call: they hold where the settings and the module slot are.
    const TSettings* const Chosen = &Settings;
    TDMFbarea** const Slot = &Module;
    Hooks.PrepareFbDataModule = [Chosen, Slot](bool EditionChanged) {
        // The module is rebuilt when the slot is empty or the edition changed; an existing module
        // for an unchanged edition is kept.
        if (*Slot && !EditionChanged)
            return;
        // The old module is deleted before one for the current FbSeries is created, so after the
        // call the slot never holds a module of the old edition.
        delete *Slot;
        *Slot = new TDMFbarea(Chosen->FbSeries);
        // The chosen book's index now means the new edition's list.
        if (EditionChanged)
            LoadBooksInUse(*Chosen);
    };
    Hooks.BackupFbAdrsBook = [Chosen] {
        return BackupFbAdrsWithProgress(QApplication::activeWindow(), Chosen->DataPath);
    };
    Hooks.FindDirectoryProductFolders = [] { FindDirectoryProductFolders(); };
    Hooks.FbDataPath = [](int Series) {
        // A series out of range gives an empty path instead of indexing past FbDataPaths.
        return Series >= 0 && Series < FbSeriesCount ? FbDataPaths[Series] : QString();
    };
    Hooks.LoadAddressBookList = [Chosen](const QString& AdrsFolder) {
        // The dialog may show another edition's books; until it is set, identification and the
        // incoming-call window go on indexing the list of the edition in use with FbAdrsBook.
        const QList<TFbAdrsBook> InUse = FbAdrsBooks;
        LoadAddressBookList(AdrsFolder, true, LinkedFbBookFolder(*Chosen));
        QList<TEnvAdrsBook> Books;
        for (const TFbAdrsBook& Book : FbAdrsBooks)
            Books.append({Book.Name, Book.Folder});
        // The freshly loaded list is always returned. The global list keeps it only when the
        // folder is the one in use, compared after cleanPath so that a trailing slash makes no
        // difference.
        if (QDir::cleanPath(AdrsFolder) != QDir::cleanPath(AdrsFolderInUse(*Chosen)))
            FbAdrsBooks = InUse;
        return Books;
    };
    Hooks.OpenFbProductPage = [](int Series) { OpenFbProductPage(Series); };
}
