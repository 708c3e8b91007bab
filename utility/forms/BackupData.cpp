/*
 * Three-page backup wizard: the user names a destination folder, checks the needed size against
 * the free space there, and then the table files are copied and each file's outcome is listed.
 * TBackupData keeps the destination, the source data folder and the measurement taken on leaving
 * the first page in its fields. Its button handlers switch the stacked pages and change which
 * buttons are enabled or shown. The shared wizard helpers, for fixed size, caret placement,
 * message boxes and the result list, are defined here as well.
 */
#include "utility/forms/BackupData.h"

#include "main/common/CommonForms.h"
#include "main/common/HelpContext.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/settings/Settings.h"
#include "platform/sys/Folders.h"
#include "platform/ui/WindowLog.h"
#include "platform/ui/WindowScript.h"
#include "utility/start/UtilFolders.h"
#include "utility/tables/TableSafety.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

namespace Utility {

namespace {

// Right-aligned framed label for the size figures, at least 120 pixels wide.
QLabel* Panel(const char* Name)
{
    auto* Label = new QLabel;
    Label->setObjectName(QString::fromLatin1(Name));
    Label->setFrameShape(QFrame::StyledPanel);
    Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label->setMinimumWidth(120);
    return Label;
}

// The destination on the confirmation page. A folder's path has no blanks to wrap at and may be far
// longer than any screen is wide: the panel keeps the width it was laid out with, whatever it shows,
// and draws a path too long for it cut in the middle, where both its root and its last folders stay
// readable; the whole path is its tooltip.
class TPathPanel : public QLabel
{
public:
    TPathPanel()
    {
        setFrameShape(QFrame::StyledPanel);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setMinimumWidth(PanelWidth);
    }

    // The hint ignores the text's width, so a long path never widens the dialog, whose size
    // KeepOneSize fixes.
    [[nodiscard]] QSize sizeHint() const override { return {PanelWidth, QLabel::minimumSizeHint().height()}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* /*Event*/) override
    {
        QPainter Painter(this);
        drawFrame(&Painter);
        // Insets the text by the label's margin plus 2 pixels on each side so it clears the frame.
        const QRect Room = contentsRect().adjusted(margin() + 2, 0, -margin() - 2, 0);
        Painter.drawText(Room, static_cast<int>(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, Room.width()));
    }

private:
    // As wide as the destination's edit on the first page.
    static constexpr int PanelWidth = 340;
};

// Shows the wait cursor for its lifetime and restores the previous one when it goes out of scope.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

QPushButton* WizardButton(const QString& Caption, const char* Name)
{
    auto* Result = new QPushButton(Caption);
    Result->setObjectName(QString::fromLatin1(Name));
    // Not auto-default, so Enter never presses the focused button by itself; the event filters
    // steer Enter instead.
    Result->setAutoDefault(false);
    return Result;
}

QTreeWidget* NewResultList(QWidget* Parent)
{
    auto* List = new QTreeWidget(Parent);
    List->setObjectName(QStringLiteral("lvResult"));
    // Rows are flat, so no root decoration is drawn.
    List->setRootIsDecorated(false);
    List->setHeaderLabels({QStringLiteral("ファイル"), QStringLiteral("成否"), QStringLiteral("要因")});
    List->header()->resizeSection(0, 240);
    List->header()->resizeSection(1, 40);
    List->header()->resizeSection(2, 146);
    List->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    return List;
}

void FillResultList(QTreeWidget* List, const QList<TResultRow>& Rows)
{
    // Old rows are cleared first, so the list shows only this call's results.
    List->clear();
    for (const TResultRow& Row : Rows) {
        // ResultMark and ResultReason both derive their text from the row's code.
        auto* Item = new QTreeWidgetItem(List, {Row.Name, ResultMark(Row.Code), ResultReason(Row.Code)});
        Item->setTextAlignment(1, Qt::AlignCenter);
    }
    // The longest names (the templates' rows) are wider than the column's width: it grows to them,
    // with the margins the view keeps around a cell's text, which are wider than the header's.
    const int Laid = List->header()->sectionSize(0);
    List->resizeColumnToContents(0);
    // A 240-pixel column whose longest name needs 180 goes back to 240.
    if (List->header()->sectionSize(0) < Laid)
        List->header()->resizeSection(0, Laid);
}

TBackupData::TBackupData(QString SettingsFolder, QWidget* Owner)
    : TWizardDialog(Owner), FSettingsFolder(std::move(SettingsFolder)), FSource(DataPath)
{
    setObjectName(QStringLiteral("BackupData"));
    setWindowTitle(QStringLiteral("バックアップ"));
    SetHelpContext(this, 83);

    pgctlBackup = new QStackedWidget(this);
    pgctlBackup->setObjectName(QStringLiteral("pgctlBackup"));

    // Page 0: the destination.
    auto* DestPage = new QWidget;
    // Prefilled with the default backup folder for the current data folder.
    edtDest = new QLineEdit(DefaultBackupFolder(DataPath));
    edtDest->setObjectName(QStringLiteral("edtDest"));
    edtDest->setMinimumWidth(340);
    // Filtered so that Enter moves the focus instead of going to a button.
    edtDest->installEventFilter(this);
    bbtnBrowseDest = WizardButton(QStringLiteral("参照"), "bbtnBrowseDest");
    bbtnBrowseDest->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto* DestLayout = new QGridLayout(DestPage);
    DestLayout->addWidget(new QLabel(QStringLiteral("使用しているデータのバックアップをとります")), 0, 0, 1, 3);
    DestLayout->addWidget(new QLabel(QStringLiteral("保存先のフォルダーを指定してください")), 1, 0, 1, 3);
    DestLayout->addWidget(new QLabel(QStringLiteral("保存先：")), 2, 0);
    DestLayout->addWidget(edtDest, 2, 1);
    DestLayout->addWidget(bbtnBrowseDest, 2, 2);
    DestLayout->setRowStretch(3, 1);

    // Page 1: the confirmation.
    auto* ConfirmPage = new QWidget;
    pnlConfirmationDest = new TPathPanel;
    pnlConfirmationDest->setObjectName(QStringLiteral("pnlConfirmationDest"));
    pnlNeedSize = Panel("pnlNeedSize");
    pnlFreeSize = Panel("pnlFreeSize");
    auto* ConfirmLayout = new QGridLayout(ConfirmPage);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("必要なサイズと空き容量を確認してください")), 0, 0, 1, 5);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("よろしければバックアップボタンを押してください")), 1, 0, 1, 5);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("保存先：")), 2, 0);
    ConfirmLayout->addWidget(pnlConfirmationDest, 2, 1, 1, 4);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("必要なサイズ：")), 3, 0);
    ConfirmLayout->addWidget(pnlNeedSize, 3, 1);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("KB")), 3, 2);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("／")), 3, 3);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("現在の空き容量：")), 4, 0);
    ConfirmLayout->addWidget(pnlFreeSize, 4, 1);
    ConfirmLayout->addWidget(new QLabel(QStringLiteral("KB")), 4, 2);
    auto* Note = new QLabel(QStringLiteral("※必要サイズは環境によって誤差がでますので、目安として参考にしてください"));
    Note->setWordWrap(true);
    ConfirmLayout->addWidget(Note, 5, 0, 1, 5);
    ConfirmLayout->setColumnStretch(4, 1);
    ConfirmLayout->setRowStretch(6, 1);

    // Page 2: the outcome.
    auto* ResultPage = new QWidget;
    lvResult = NewResultList(ResultPage);
    lvResult->installEventFilter(this);
    auto* ResultLayout = new QVBoxLayout(ResultPage);
    ResultLayout->addWidget(new QLabel(QStringLiteral("バックアップが完了しました")));
    ResultLayout->addWidget(lvResult);

    // Page indices 0, 1 and 2 are what the handlers switch between, in this order.
    pgctlBackup->addWidget(DestPage);
    pgctlBackup->addWidget(ConfirmPage);
    pgctlBackup->addWidget(ResultPage);

    btnCancel = WizardButton(QStringLiteral("キャンセル"), "btnCancel");
    btnPrior = WizardButton(QStringLiteral("< 戻る"), "btnPrior");
    btnNext = WizardButton(QStringLiteral("次へ >"), "btnNext");
    btnBackup = WizardButton(QStringLiteral("バックアップ"), "btnBackup");
    btnClose = WizardButton(QStringLiteral("閉じる"), "btnClose");
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    for (QPushButton* Each : {btnCancel, btnPrior, btnNext, btnBackup, btnClose})
        Buttons->addWidget(Each);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(pgctlBackup);
    Layout->addLayout(Buttons);

    // The wizard starts on the destination page with only Next and Cancel usable; Close appears
    // only after the copy.
    pgctlBackup->setCurrentIndex(0);
    btnPrior->setEnabled(false);
    btnBackup->setEnabled(false);
    btnClose->setVisible(false);

    connect(bbtnBrowseDest, &QPushButton::clicked, this, &TBackupData::bbtnBrowseDestClick);
    connect(btnNext, &QPushButton::clicked, this, &TBackupData::btnNextClick);
    connect(btnPrior, &QPushButton::clicked, this, &TBackupData::btnPriorClick);
    connect(btnBackup, &QPushButton::clicked, this, &TBackupData::btnBackupClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tests drive the wizard from outside as a person would; it logs its own state as it fills.
    ScriptWindow(this, false);
    // Called last, once every page and button is in place.
    KeepOneSize(this);
}

void TBackupData::showEvent(QShowEvent* Event)
{
    // Unlike the address dialog, this runs at every show.
    QDialog::showEvent(Event);
    FocusAtEndWhenShown(edtDest);
    LogWindowState(this);
}

void TWizardDialog::FocusAtEndWhenShown(QLineEdit* Edit)
{
    Edit->setFocus();
    // The dialog, once shown, gives its focus widget a focus of the Tab key's kind, which selects
    // all of a line edit's text: the caret goes to the end after that.
    QMetaObject::invokeMethod(
        Edit, [Edit] { Edit->end(false); }, Qt::QueuedConnection);
}

void TWizardDialog::KeepOneSize(QDialog* Wizard)
{
    // Laid out once for all its pages, with every button it starts with: a wizard that changed its
    // size at each page would move the buttons from under the mouse.
    Wizard->ensurePolished();
    // The stacked widget's hint covers its largest page, and expandedTo takes the larger width and
    // height of the two hints.
    Wizard->setFixedSize(Wizard->sizeHint().expandedTo(Wizard->minimumSizeHint()));
}

int TWizardDialog::Box(const QString& Text, unsigned Flags)
{
    return MessageBoxPos(this, Text, ProductName, Flags);
}

void TBackupData::bbtnBrowseDestClick()
{
    // Browsing starts at the typed folder when it exists, otherwise at the settings folder.
    QString Folder = edtDest->text().trimmed();
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        Folder = FSettingsFolder;
    // When BrowseForFolder returns false the edit keeps its text.
    if (!BrowseForFolder(Folder, this, QStringLiteral("保存先のフォルダーを指定してください"), true, false))
        return;
    edtDest->setText(Folder);
    edtDest->end(false);
    edtDest->setFocus();
}

void TBackupData::btnNextClick()
{
    // The trailing delimiter gives the panel and the copy the same spelling of the folder.
    FDest = IncludeTrailingDelimiter(edtDest->text().trimmed());
    // The data folder as its own backup would copy the tables onto themselves, however it is spelt.
    if (edtDest->text().trimmed().isEmpty() || SameFolder(FDest, DataPath, false)) {
        (void)Box(QStringLiteral("現在使用しているデータ保存フォルダーを指定しています  "), MB_OK | MB_ICONINFORMATION);
        edtDest->setFocus();
        edtDest->end(false);
        return;
    }
    pnlConfirmationDest->setText(FDest);
    pnlConfirmationDest->setToolTip(FDest);
    // All five file groups are measured once here, and Fits reads this measurement on the next
    // page; going back and forward measures again.
    const QStringList All = RecvHisFileList + MeiboFileList + RankFileList + SelItemFileList + TemplateFileList;
    FMeasure = MeasureTableFiles(FDest, All, FSource);
    pnlNeedSize->setText(FormatKB(FMeasure.NeededSize));
    // A free space of 0 or less shows dashes instead of a figure.
    pnlFreeSize->setText(FMeasure.FreeSpace > 0 ? FormatKB(FMeasure.FreeSpace) : QStringLiteral("--- "));
    btnPrior->setEnabled(true);
    btnBackup->setEnabled(true);
    btnNext->setEnabled(false);
    pgctlBackup->setCurrentIndex(1);
    btnBackup->setFocus();
    LogWindowState(this);
}

// Prior is enabled only on the confirmation page, so this always returns to the destination page.
void TBackupData::btnPriorClick()
{
    btnPrior->setEnabled(false);
    btnBackup->setEnabled(false);
    btnNext->setEnabled(true);
    pgctlBackup->setCurrentIndex(pgctlBackup->currentIndex() - 1);
    edtDest->setFocus();
}

void TBackupData::btnBackupClick()
{
    // Uses the measurement taken when Next was pressed.
    if (!FMeasure.Fits()) {
        (void)Box(QStringLiteral("空き容量が足りません  "), MB_OK | MB_ICONINFORMATION);
        btnPrior->setFocus();
        return;
    }
    if (Box(QStringLiteral("データのバックアップを行います  \r\nよろしいですか？  "),
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The destination is created only after the user agrees, and its existence is checked again
    // after creating it.
    if (!QFileInfo(FDest).isDir()) {
        if (Box(QStringLiteral("保存先フォルダーが見つかりません  \r\n作成してもよろしいですか？  "),
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!CreateOwnerOnlyFolder(FDest) || !QFileInfo(FDest).isDir()) {
            (void)Box(QStringLiteral("保存先フォルダーが作成できませんでした  "), MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    {
        // The wait cursor lasts only as long as the copy and the filling of the list.
        TWaitCursor Busy;
        FillResultList(lvResult, CopyBackupGroups(FSource, FDest));
    }
    // Afterwards only Close remains: Prior and Backup are disabled and Cancel is hidden, so the
    // copy cannot run twice from one dialog.
    btnPrior->setEnabled(false);
    btnBackup->setEnabled(false);
    btnClose->setVisible(true);
    btnCancel->setVisible(false);
    pgctlBackup->setCurrentIndex(2);
    btnClose->setFocus();
    LogWindowState(this);
}

bool TBackupData::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Enter in the destination goes to Browse when the edit is empty, otherwise to Next; in
        // the result list it moves the focus on instead of staying in the list.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            if (Watched == edtDest) {
                (edtDest->text().trimmed().isEmpty() ? static_cast<QWidget*>(bbtnBrowseDest) : btnNext)->setFocus();
                return true;
            }
            if (Watched == lvResult) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

} // namespace Utility
