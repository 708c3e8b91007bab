/*
 * Runs a two-page wizard that restores a backup folder into the current data folder or into
 * another folder the user names. The first page collects the source and destination.
 * btnRestoreClick checks them, sizes the job with MeasureRestore and gets the user's consent. It
 * then makes sure the tables in the destination are free, copies with CopyRestoreGroups and turns
 * to the result page. Closing from that page can make the restored folder the data folder, in
 * memory and in the settings file. An event filter makes Enter move focus along the form instead
 * of pressing a button.
 */
#include "utility/forms/RestoreData.h"

#include "main/common/CommonForms.h"
#include "main/common/HelpContext.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/settings/Settings.h"
#include "platform/sys/Folders.h"
#include "platform/ui/WindowLog.h"
#include "platform/ui/WindowScript.h"
#include "utility/forms/BackupData.h"
#include "utility/start/UtilFolders.h"
#include "utility/tables/TableSafety.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>

namespace Utility {

namespace {

// The chosen option's caption is blue, the others' in the text colour.
void MarkChosen(QWidget* Control, bool Chosen)
{
    // An empty style sheet drops the blue rule, so the control falls back to its inherited palette
    // colour.
    Control->setStyleSheet(Chosen ? QStringLiteral("color: blue") : QString());
}

} // namespace

// Page 0 of the stack holds the folder choice and page 1 the result list. Both edits start at
// DataPath. Until a restore succeeds, only Restore and Cancel are visible.
TRestoreData::TRestoreData(QWidget* Owner) : TWizardDialog(Owner)
{
    setObjectName(QStringLiteral("RestoreData"));
    setWindowTitle(QStringLiteral("復元"));
    SetHelpContext(this, 84);

    pgctlRestore = new QStackedWidget(this);
    pgctlRestore->setObjectName(QStringLiteral("pgctlRestore"));

    auto* FolderPage = new QWidget;
    edtSrc = new QLineEdit(DataPath);
    edtSrc->setObjectName(QStringLiteral("edtSrc"));
    edtSrc->setMinimumWidth(340);
    edtDest = new QLineEdit(DataPath);
    edtDest->setObjectName(QStringLiteral("edtDest"));
    bbtnBrowseSrc = WizardButton(QStringLiteral("参照"), "bbtnBrowseSrc");
    bbtnBrowseDest = WizardButton(QStringLiteral("参照"), "bbtnBrowseDest");
    for (QPushButton* Browse : {bbtnBrowseSrc, bbtnBrowseDest})
        Browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    rbNowDataPath = new QRadioButton(QStringLiteral("現在のデータ保存フォルダーに上書きする"));
    rbNowDataPath->setObjectName(QStringLiteral("rbNowDataPath"));
    rbSelectDataPath = new QRadioButton(QStringLiteral("フォルダーを指定する"));
    rbSelectDataPath->setObjectName(QStringLiteral("rbSelectDataPath"));
    // These four controls, and the checkbox on the result page, route their key presses through
    // eventFilter for the Enter navigation.
    for (QWidget* Control : {static_cast<QWidget*>(edtSrc), static_cast<QWidget*>(edtDest),
                             static_cast<QWidget*>(rbNowDataPath), static_cast<QWidget*>(rbSelectDataPath)})
        Control->installEventFilter(this);
    auto* FolderLayout = new QGridLayout(FolderPage);
    FolderLayout->addWidget(new QLabel(QStringLiteral("バックアップしたデータを使用できる状態にします")), 0, 0, 1, 3);
    FolderLayout->addWidget(new QLabel(QStringLiteral("バックアップの保存場所：")), 1, 0, 1, 3);
    FolderLayout->addWidget(edtSrc, 2, 0, 1, 2);
    FolderLayout->addWidget(bbtnBrowseSrc, 2, 2);
    FolderLayout->addWidget(new QLabel(QStringLiteral("復元先：")), 3, 0, 1, 3);
    FolderLayout->addWidget(rbNowDataPath, 4, 0, 1, 3);
    FolderLayout->addWidget(rbSelectDataPath, 5, 0, 1, 3);
    FolderLayout->addWidget(edtDest, 6, 0, 1, 2);
    FolderLayout->addWidget(bbtnBrowseDest, 6, 2);
    FolderLayout->setRowStretch(7, 1);

    auto* ResultPage = new QWidget;
    lvResult = NewResultList(ResultPage);
    chkChangeDataPath = new QCheckBox(QStringLiteral("データ保存フォルダーを復元したフォルダーに変更する"));
    chkChangeDataPath->setObjectName(QStringLiteral("chkChangeDataPath"));
    chkChangeDataPath->installEventFilter(this);
    auto* ResultLayout = new QVBoxLayout(ResultPage);
    ResultLayout->addWidget(new QLabel(QStringLiteral("復元が完了しました")));
    ResultLayout->addWidget(lvResult);
    ResultLayout->addWidget(chkChangeDataPath);

    pgctlRestore->addWidget(FolderPage);
    pgctlRestore->addWidget(ResultPage);

    btnRestore = WizardButton(QStringLiteral("復元"), "btnRestore");
    btnCancel = WizardButton(QStringLiteral("キャンセル"), "btnCancel");
    btnclose = WizardButton(QStringLiteral("閉じる"), "btnclose");
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    for (QPushButton* Each : {btnRestore, btnCancel, btnclose})
        Buttons->addWidget(Each);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(pgctlRestore);
    Layout->addLayout(Buttons);

    // setChecked does not emit clicked, so rbDataPathClick is called directly here to give the
    // initial colours and to disable the destination edit and its Browse button.
    rbNowDataPath->setChecked(true);
    rbDataPathClick();
    // Close replaces Cancel only after a restore. Until then, the dialog can only be rejected.
    btnclose->setVisible(false);
    pgctlRestore->setCurrentIndex(0);

    connect(rbNowDataPath, &QRadioButton::clicked, this, &TRestoreData::rbDataPathClick);
    connect(rbSelectDataPath, &QRadioButton::clicked, this, &TRestoreData::rbDataPathClick);
    connect(bbtnBrowseSrc, &QPushButton::clicked, this, [this] { BrowseClick(false); });
    connect(bbtnBrowseDest, &QPushButton::clicked, this, [this] { BrowseClick(true); });
    connect(btnRestore, &QPushButton::clicked, this, &TRestoreData::btnRestoreClick);
    connect(chkChangeDataPath, &QCheckBox::clicked, this, &TRestoreData::chkChangeDataPathClick);
    connect(btnclose, &QPushButton::clicked, this, &TRestoreData::btncloseClick);
    // Tests drive the wizard from outside as a person would; it logs its own state as it fills.
    ScriptWindow(this, false);
    // Rejecting leaves DataPath and the settings untouched.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    KeepOneSize(this);
}

void TRestoreData::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FocusAtEndWhenShown(edtSrc);
    LogWindowState(this);
}

void TRestoreData::rbDataPathClick()
{
    // Both radios share FolderPage, so they are auto-exclusive. The destination edit and its
    // Browse button are usable only when a folder is to be named.
    const bool Select = rbSelectDataPath->isChecked();
    MarkChosen(rbNowDataPath, !Select);
    MarkChosen(rbSelectDataPath, Select);
    edtDest->setEnabled(Select);
    bbtnBrowseDest->setEnabled(Select);
}

void TRestoreData::BrowseClick(bool Destination)
{
    QLineEdit* Edit = Destination ? edtDest : edtSrc;
    QString Folder = Edit->text().trimmed();
    // An empty edit or a path that is not an existing directory makes the prompt open at
    // ProgramPath instead.
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        Folder = ProgramPath;
    const QString Prompt =
        (Destination ? QStringLiteral("復元する先のデータパス") : QStringLiteral("復元する元のデータパス")) +
        QStringLiteral("を指定してください");
    // On success, Folder holds the chosen path. On a false return, the edit keeps its old text.
    if (!BrowseForFolder(Folder, this, Prompt, true, false))
        return;
    Edit->setText(Folder);
    // The cursor goes to the end without a selection, so the tail of a long path stays visible.
    Edit->end(false);
    Edit->setFocus();
}

void TRestoreData::btnRestoreClick()
{
    // Each refusal below shows an information box and returns with page 0 still showing, so the
    // user can correct the entry and try again.
    const unsigned Info = MB_OK | MB_ICONINFORMATION;
    const QString SourceText = edtSrc->text().trimmed();
    // The checks that follow compare both the text and the canonical path with "/". So a source
    // such as "/tmp/.." that resolves to the root is refused as well.
    FSource = IncludeTrailingDelimiter(SourceText);
    // The root as a source would take whatever lies there for a backup.
    if (SourceText.isEmpty() || FSource == QStringLiteral("/") || !QFileInfo(FSource).isDir() ||
        QDir(FSource).canonicalPath() == QStringLiteral("/")) {
        (void)Box(QStringLiteral("復元元フォルダーが見つかりません  "), Info);
        edtSrc->setFocus();
        return;
    }
    // Using the live data folder as the source is refused whatever the destination.
    if (SameFolder(FSource, DataPath, true)) {
        (void)Box(QStringLiteral("復元元に現在使用しているデータ保存フォルダーを指定しています  "), Info);
        edtSrc->setFocus();
        return;
    }
    // With the first radio checked, FDest is DataPath itself. Otherwise it is the trimmed edit
    // text with a trailing delimiter.
    FDest = rbNowDataPath->isChecked() ? DataPath : IncludeTrailingDelimiter(edtDest->text().trimmed());
    if (SameFolder(FDest, FSource, true)) {
        (void)Box(QStringLiteral("復元元と復元先で同じフォルダーを指定しています  "), Info);
        edtDest->setFocus();
        return;
    }
    // A NeededSize of 0 means the source holds nothing to restore. The copy goes ahead only when
    // FreeSpace is at least NeededSize: for example, 400 free against 500 needed is refused.
    const TRestoreMeasure Measure = MeasureRestore(FSource, FDest);
    if (Measure.NeededSize == 0) {
        (void)Box(QStringLiteral("復元元フォルダーには復元するデータがありません  "), Info);
        return;
    }
    if (Measure.FreeSpace < Measure.NeededSize) {
        (void)Box(QStringLiteral("空き容量が足りません"), Info);
        return;
    }
    // MB_DEFBUTTON2 makes No the default, so a stray Enter does not start the restore.
    if (Box(QStringLiteral("バックアップデータの復元を行います  \r\nよろしいですか？  "),
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // A missing destination is created only after both confirmations. The folder is checked again
    // after creation because the helper's success alone is not relied on.
    if (!QFileInfo(FDest).isDir()) {
        if (Box(QStringLiteral("復元先フォルダーが見つかりません\r\n作成してもよろしいですか？  "),
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!CreateOwnerOnlyFolder(FDest) || !QFileInfo(FDest).isDir()) {
            (void)Box(QStringLiteral("復元先フォルダーが作成できませんでした  "), Info);
            return;
        }
    }
    // Replaced lists only the tables the source actually carries (size above 0). TablesFree checks
    // that those in FDest are not in use; if it refuses, nothing is copied.
    QStringList Replaced;
    if (Measure.RecvHisSize > 0)
        Replaced << RecvHisFileName;
    if (Measure.MeiboSize > 0)
        Replaced << MeiboFileName;
    if (!TablesFree(FDest, Replaced, QStringLiteral("復元")))
        return;
    {
        // The override cursor is set and restored around the copy alone, so the message boxes
        // above never show the hourglass.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FillResultList(lvResult, CopyRestoreGroups(FSource, FDest, Measure));
        QApplication::restoreOverrideCursor();
    }
    // A restore elsewhere pre-checks the offer to switch the data folder and colours it. A restore
    // into DataPath disables the offer, which btncloseClick then ignores.
    if (!SameFolder(FDest, DataPath, true)) {
        chkChangeDataPath->setChecked(true);
        MarkChosen(chkChangeDataPath, true);
    } else {
        chkChangeDataPath->setEnabled(false);
    }
    // From here the dialog can only be closed through btnclose, which is the one place the
    // checkbox is read.
    btnRestore->setEnabled(false);
    btnCancel->setVisible(false);
    btnclose->setVisible(true);
    btnclose->setFocus();
    pgctlRestore->setCurrentIndex(1);
    LogWindowState(this);
}

void TRestoreData::chkChangeDataPathClick()
{
    MarkChosen(chkChangeDataPath, chkChangeDataPath->isChecked());
}

void TRestoreData::btncloseClick()
{
    // DataPath and FDataPathChanged are set before the write. If WriteDataPath fails, the new
    // folder still holds for this run even though the settings file keeps the old one.
    if (chkChangeDataPath->isEnabled() && chkChangeDataPath->isChecked()) {
        DataPath = FDest;
        FDataPathChanged = true;
        if (!WriteDataPath(FDest))
            (void)Box(QStringLiteral("設定ファイルにデータ保存フォルダーを書き込めませんでした  "),
                      MB_OK | MB_ICONERROR);
    }
    accept();
}

bool TRestoreData::eventFilter(QObject* Watched, QEvent* Event)
{
    // Enter is taken over so that it moves focus along the form rather than pressing the default
    // button.
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            QWidget* Next = nullptr;
            // From the source edit, empty text leads to its Browse button; otherwise focus goes to
            // whichever radio is checked.
            if (Watched == edtSrc)
                Next = edtSrc->text().trimmed().isEmpty()
                           ? static_cast<QWidget*>(bbtnBrowseSrc)
                           : (rbNowDataPath->isChecked() ? static_cast<QWidget*>(rbNowDataPath) : rbSelectDataPath);
            else if (Watched == rbNowDataPath)
                Next = btnRestore;
            else if (Watched == rbSelectDataPath)
                Next = edtDest;
            else if (Watched == edtDest)
                Next = edtDest->text().trimmed().isEmpty() ? static_cast<QWidget*>(bbtnBrowseDest) : btnRestore;
            // When a next control is found, the key press is consumed.
            if (Next) {
                Next->setFocus();
                return true;
            }
            // On the checkbox, Enter moves to the next control in tab order.
            if (Watched == chkChangeDataPath) {
                focusNextChild();
                return true;
            }
        }
    }
    // Other keys, other events and the remaining watched controls go to the base filter.
    return QDialog::eventFilter(Watched, Event);
}

} // namespace Utility
