/*
 * A modal settings dialog with seven tab pages. The constructor builds the pages, reads the
 * dialog's own section (first tab, hint flag) and copies TSettings into the controls through
 * LoadSettings. If the line wrappers cannot be prepared, it stops early, and ShowEnvironment
 * returns 2 and queues the application's quit. Key, focus, click and wheel events of chosen
 * controls pass through one event filter, which looks up each control's handlers in FRoutes. Set
 * collects the controls into a TEnvInput and has TEnvApply check it against the values recorded on
 * opening. A problem keeps the dialog open with focus moved; otherwise the input is applied. Every
 * close passes through done, and the destructor saves the current tab and hint flag.
 */
#include "main/settings/Env.h"

#include "main/common/CommonForms.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/common/TabWheel.h"
#include "main/device/VxComm.h"
#include "main/settings/EnvControls.h"
#include "main/settings/Settings.h"
#include "platform/sound/WavePlayer.h"
#include "platform/ui/WindowScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace EnvControls;

namespace {

// Help contexts and the control focused on entering each page.
constexpr int PageHelpContexts[EnvPageCount] = {8, 12, 14, 16, 17, 19, 20};
// The help context of the form as a whole; pgctlEnvChange replaces it with the current page's
// context.
constexpr int FormHelpContext = 7;
// The dynamic property on the dialog that holds the current help context.
const char* const HelpContextProperty = "HelpContext";

} // namespace

// Hints off: no control of the dialog, nor of a dialog it opens, shows its tool tip. Tool tips go to
// the widget under the mouse, so the gate watches the whole application while the dialog exists.
class THintGate : public QObject
{
public:
    // Parented to the dialog, so it is deleted with it, and its destructor removes the
    // application-wide filter. It holds a reference to the dialog's flag, so a change made by
    // chkTipClick applies at once.
    THintGate(QWidget* Dialog, const bool& HintsOn) : QObject(Dialog), FDialog(Dialog), FHintsOn(HintsOn)
    {
        qApp->installEventFilter(this);
    }
    ~THintGate() override { qApp->removeEventFilter(this); }

protected:
    // Returning true swallows the ToolTip event, so no tip appears. This happens only while hints
    // are off and only for widgets below the dialog; every other event passes on.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        return Event->type() == QEvent::ToolTip && !FHintsOn && Watched->isWidgetType() &&
               FDialog->isAncestorOf(static_cast<QWidget*>(Watched));
    }

private:
    QWidget* FDialog;
    const bool& FHintsOn;
};

// ---------------------------------------------------------------------------------------------------
// Entry point

int ShowEnvironment(TSettings& Settings, const QString& SettingsFolder, QWidget* Owner)
{
    // The dialog lives on the stack, so its destructor runs on every return; after a failed load
    // it skips saving.
    TEnvironment Dialog(Settings, SettingsFolder, Owner);
    if (Dialog.LoadFailed()) {
        // As the program asks the application to end: once the event loop runs, it stops.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // 2 is the same result a cancel gives.
        return 2;
    }
    // done narrows every result to 1 (Set) or 2 (anything else).
    return Dialog.exec();
}

// ---------------------------------------------------------------------------------------------------
// Creation

TEnvironment::TEnvironment(TSettings& Settings, const QString& SettingsFolder, QWidget* Owner)
    : QDialog(Owner), FSettings(Settings), FSettingsFolder(SettingsFolder)
{
    setObjectName(QStringLiteral("Environment"));
    setWindowTitle(QStringLiteral("環境設定"));
    // A fixed-size dialog without the context-help title button.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    setProperty(HelpContextProperty, FormHelpContext);
    // Check boxes with the property blueWhenChecked set to true show blue text while checked and
    // enabled.
    setStyleSheet(QStringLiteral("QCheckBox[blueWhenChecked=\"true\"]:checked:enabled { color: #0000FF; }"));
    CreatePages();

    // Read before LoadSettings; these values are written back by the destructor.
    const TEnvironmentSection Section = LoadEnvironmentSection();
    InitTab = Section.InitTab;
    TipView = Section.TipView;
    IPPBXDetailChanged = false;
    UpdateQuit = false;
    LoadSettings();
    // After a failed load, the hints, the gate and the sizing are skipped; ShowEnvironment never
    // shows such a dialog.
    if (FLoadFailed)
        return;
    SetHints();
    // Runs after SetHints so that the problem text replaces the ordinary hints of the disabled
    // controls.
    ShowOtherKindUnavailable();
    chkTip->setChecked(TipView);
    // The flag is set before the gate that reads it is created.
    FHintsOn = TipView;
    new THintGate(this, FHintsOn);

    // At start-up the dialog can only be left by its buttons: cancelling there ends the program. The window
    // manager keeps its own close (title bar, window menu, Alt+F4) unless the decorations are ours to choose.
    if (SettingsIncomplete)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) &
                       ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    adjustSize();
    // The laid-out size, grown to at least 512 x 477, and then fixed.
    setFixedSize(size().expandedTo(QSize(512, 477)));
    FitLayoutToScreen(this);
    CenterForm(this, nullptr);
    ScriptWindow(this);
}

TEnvironment::~TEnvironment()
{
    // After a failed load, the values read in the constructor stay as they were.
    if (FLoadFailed)
        return;
    // Stops a ring preview that may still be playing.
    StopWave();
    // The tab open at closing becomes the first tab next time.
    InitTab = pgctlEnv->currentIndex();
    TipView = chkTip->isChecked();
    (void)SaveEnvironmentSection({InitTab, TipView});
}

void TEnvironment::CreatePages()
{
    auto* Layout = new QVBoxLayout(this);
    pgctlEnv = New<QTabWidget>(this, "pgctlEnv");
    pgctlEnv->setUsesScrollButtons(false);
    pgctlEnv->tabBar()->setExpanding(false);
    Layout->addWidget(pgctlEnv);

    // Pages are created without a parent; addTab reparents them to the tab widget.
    tabstCommon = New<QWidget>(nullptr, "tabstCommon");
    tabstOperation = New<QWidget>(nullptr, "tabstOperation");
    tabstRecvHis = New<QWidget>(nullptr, "tabstRecvHis");
    tabstDisplayView = New<QWidget>(nullptr, "tabstDisplayView");
    tabstBU = New<QWidget>(nullptr, "tabstBU");
    tabstUpdate = New<QWidget>(nullptr, "tabstUpdate");
    tabsUseFbAdrs = New<QWidget>(nullptr, "tabsUseFbAdrs");
    pgctlEnv->addTab(tabstCommon, QStringLiteral("一般設定"));
    pgctlEnv->addTab(tabstOperation, QStringLiteral("動作"));
    pgctlEnv->addTab(tabstRecvHis, QStringLiteral("着信対応履歴"));
    pgctlEnv->addTab(tabstDisplayView, QStringLiteral("画面・表示"));
    pgctlEnv->addTab(tabstBU, QStringLiteral("自動バックアップ"));
    pgctlEnv->addTab(tabstUpdate, QStringLiteral("アップデート"));
    pgctlEnv->addTab(tabsUseFbAdrs, QStringLiteral("Fernbook連携"));

    // The builders need the tabs to exist, and the focus lists below need the controls the
    // builders make, so this order is fixed.
    CreateCommonPage();
    CreateOperationPage();
    CreateRecvHisPage();
    CreateDisplayViewPage();
    CreateBUPage();
    CreateUpdatePage();
    CreateFbPage();

    auto* Bottom = new QHBoxLayout;
    chkTip = NewCheck(this, "chkTip", QStringLiteral("ヒント表示"));
    btnSet = New<QPushButton>(this, "btnSet", QStringLiteral("設定(&S)"));
    btnCancel = New<QPushButton>(this, "btnCancel", QStringLiteral("キャンセル"));
    btnSet->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    btnSet->setMinimumWidth(90);
    btnCancel->setMinimumWidth(90);
    Bottom->addWidget(chkTip);
    Bottom->addStretch();
    Bottom->addWidget(btnSet);
    Bottom->addWidget(btnCancel);
    Layout->addLayout(Bottom);

    connect(btnSet, &QPushButton::clicked, this, &TEnvironment::btnSetClick);
    connect(btnCancel, &QPushButton::clicked, this, &TEnvironment::btnCancelClick);
    connect(chkTip, &QCheckBox::clicked, this, &TEnvironment::chkTipClick);
    connect(pgctlEnv, &QTabWidget::currentChanged, this, &TEnvironment::pgctlEnvChange);
    // The wheel over the tab headers is handled by FormMouseWheel.
    Route(pgctlEnv->tabBar(), {.Wheel = [this](QWheelEvent* Wheel) { return FormMouseWheel(Wheel); }});

    // Enter in any of these controls moves focus to the next control.
    const QList<QWidget*> NextFocus = {cbxnmlAdapter,    cbxPort,        cbxPBXAdapter,  cbxMapSoft,
                                       cbxMapSearchKind, edtSelectItem1, edtSelectItem2, edtSelectItem3,
                                       cbxFbSeries,      cbxAdrs,        cbxMemo1,       cbxMemo2,
                                       cbxMemo3,         cbxRank,        cbxLine1,       cbxLine2};
    QList<QWidget*> Boxes;
    // Every check box except chkTip is gathered after all pages are built, so a box added to any
    // page gets the same Enter handling.
    for (QCheckBox* Box : findChildren<QCheckBox*>())
        if (Box != chkTip)
            Boxes.append(Box);
    for (QWidget* Control : NextFocus + Boxes)
        Route(Control, {.KeyPress = [this](QKeyEvent* Key) { return NextFocusKeyPress(Key); }});
}

void TEnvironment::SetHints()
{
    // The hint texts are UTF-8 literals.
    const auto Hint = [](QWidget* Control, const char* Text) { Control->setToolTip(QString::fromUtf8(Text)); };
    Hint(chkTip, "マウス位置の設定項目についての説明を表示します");
    Hint(gbxCD, "検索するCD-ROMドライブを選択します");
    Hint(bbtnUpdate, "CD-ROMドライブリストを更新します");
    for (QWidget* Control : {static_cast<QWidget*>(gbxAdapter), pnlNormal, pnlIPPBX})
        Hint(Control, "対応機器を選択します");
    Hint(rbNormal, "アナログ回線もしくはデジタル回線（INS64）に対応した機器を使用します");
    Hint(rbIPPBX, "ひかり回線に対応した機器を使用します");
    Hint(rblNoUse, "電話番号の着信機能を使用しません\r\n対応機器を使わずにTolvaneを利用する場合に選択します");
    Hint(cbxnmlAdapter, "使用するナンバーディスプレイアダプター\r\nもしくはターミナルアダプターを選択します");
    Hint(cbxPBXAdapter, "使用するひかり回線対応機器を選択します");
    Hint(btnDetail, "詳細設定画面を表示します");
    Hint(cbxPort, "対応機器を接続しているポートを選択します");
    for (QWidget* Control : {static_cast<QWidget*>(pnlAnalogDial), static_cast<QWidget*>(lblAnalogDialCaption)})
        Hint(Control, "発信機能を持つ対応機器を表します");
    for (QWidget* Control : {static_cast<QWidget*>(pnlGetHistory), static_cast<QWidget*>(lblGetHistoryCaption)})
        Hint(Control, "着信履歴を取り込める対応機器を表します");
    Hint(gbxDataPath, "データを保存するフォルダーを指定します");
    Hint(bbtnBrowseDataPath, "データを保存するフォルダーを選択します");
    Hint(gbxMap, "使用する地図ソフトと検索方法を選択します");
    Hint(cbxMapSoft, "使用する地図ソフトを選択します");
    Hint(cbxMapSearchKind, "使用する地図ソフトの検索方法を選択します");
    Hint(gbxRecvAction, "着信した時の動作を設定します");
    Hint(chkHisListPopup, "着信した時に着信対応履歴一覧画面を表示します");
    Hint(chkRecvViewPopup, "着信した時に着信照会画面を表示します");
    Hint(chkRingSound, "着信した時に指定したWaveファイルを再生します");
    Hint(edtWaveFile, "着信した時に再生するWaveファイルを指定します");
    Hint(bbtnBrowseWaveFile, "着信した時に再生するWaveファイルを選択します");
    Hint(bbtnPlay, "指定したWaveファイルを再生します");
    Hint(chkNotMoveFocus, "着信してもアプリケーションにフォーカスを移動しません");
    Hint(gbxDelete, "一覧画面から削除ボタンを押した時の動作を設定します");
    Hint(chkDeleteType, "一覧画面から削除ボタンを押した時に削除対象を指定する画面を表示します");
    Hint(gbxStartup, "アプリケーションを起動した時の動作を設定します");
    Hint(chkViewSplash, "アプリケーションを起動した時にスプラッシュ画面を表示します");
    Hint(gbxMessage, "メッセージダイアログを表示する処理に関する設定をします");
    Hint(chkWindowsEnd, "Tolvaneの起動中にログアウトやシャットダウンをしようとした場合\r\n"
                        "そのまま終了してしまうかを確認するダイアログを表示します");
    Hint(gbxSearch, "着信履歴を照会する時の動作を設定します");
    Hint(chkEarlierSearch, "照会する時、先に登録名簿を検索して\r\n該当するデータが無ければCD-ROMを検索します\r\n"
                           "チェックしない場合はCD-ROMのみを検索します");
    Hint(chkNewDataView, "着信照会画面が表示されている状態で着信した時に\r\n"
                         "表示されている内容を破棄して、新しく着信した内容を表示します");
    Hint(chkAutoAdd, "新しい着信情報を優先して表示する場合に\r\n元々表示されていた内容を登録名簿に自動的に登録します");
    Hint(chkSameTelUpdate, "登録名簿に自動登録する場合に\r\n同じ電話番号のデータが既に登録されていた時は\r\n"
                           "既にあるデータを新しい内容に置き換えます");
    Hint(chkBeforeSelectItems,
         "以前着信している電話番号が着信した場合に\r\n前回の着信履歴の選択項目の内容を参照します");
    Hint(chkBeforeRecvDateTime, "以前着信している電話番号が着信した場合に\r\n前回の着信日時を表示します");
    Hint(gbxAutoDel, "着信履歴の自動削除機能の設定をします");
    Hint(chkAutoDel,
         "一定の期間が経過したデータを自動的に削除します\r\nこの機能はアプリケーションを起動した時のみ動作します");
    Hint(edtDeleteDay, "何日以上前のデータを削除対象にするか指定します");
    Hint(udDeleteDay, "何日以上前のデータを削除対象にするか指定します");
    Hint(chkAutoDelConfirm, "削除するデータがある場合に\r\n本当に削除して良いのか確認するダイアログを表示します");
    Hint(gbxListMax, "一覧画面で表示できる最大件数を設定します");
    Hint(edtListMaxCount, "表示可能な最大件数を指定します");
    Hint(udListMaxCount, "表示可能な最大件数を指定します");
    Hint(gbxSelectItem, "選択項目の項目名称を設定します");
    for (QWidget* Control : {edtSelectItem1, edtSelectItem2, edtSelectItem3})
        Hint(Control, "項目名称を指定します");
    Hint(gbxViewTop, "メニューや各画面を常にデスクトップの前面に表示するかを設定します");
    Hint(chkViewTop, "メニューや各画面を常にデスクトップの前面に表示します");
    Hint(gbxMenu, "メニューの表示に関する設定をします");
    Hint(chkMenuVisible, "各種操作が可能なメニューをデスクトップに表示します");
    Hint(chkMenuMsgView,
         "メニューからTolvaneを終了しようとした場合\r\nそのまま終了してしまうかを確認するダイアログを表示します");
    Hint(gbxAutoBackUp, "自動バックアップに関する動作を設定します");
    Hint(chkAutoBU, "アプリケーションの起動時にデータのバックアップを取ります\r\n"
                    "この機能はアプリケーションを起動した時のみ動作します");
    Hint(edtAutoBU, "何世代分のバックアップを取るかを設定します");
    Hint(udAutoBUCount, "何世代分のバックアップを取るかを設定します");
    Hint(gbxUpdate, "アプリケーションのアップデートに関する動作を設定します");
    Hint(chkUpdate, "アプリケーションの起動時に最新のアップデートが\r\n公開されているかを確認します");
    Hint(bbtnUpdateConfirm, "最新のアップデートが公開されているかを確認します\r\n"
                            "公開されている場合はそのままアップデートをおこなえます");
    Hint(gbUseFbAdrs, "FernbookがインストールされていればFernbookのアドレス帳を\r\n"
                      "Tolvaneの登録名簿の代わりに使用することができます");
    Hint(imgFbKind, "Fernbookの商品紹介サイトを開きます");
    Hint(chkUseFbAdrs, "Fernbookのアドレス帳を登録名簿として使用します");
    Hint(cbxFbSeries, "登録名簿として使用するFernbookを選択します");
    Hint(cbxAdrs, "登録名簿として使用するアドレス帳を選択します");
    Hint(pnlOKNG, "指定したFernbookを登録名簿として使用できるかを表示します");
    Hint(chkRunFbDlg, "Fernbook連携中はメニューから登録名簿を起動すると\r\n連携しているFernbookが起動します\r\n"
                      "その際に確認ダイアログを表示するかしないかを設定します");
    Hint(chkFbBackup, "Tolvaneの起動時に連携中のFernbookの\r\nアドレス帳データをバックアップします");
    Hint(chkFbBackupDlg, "Fernbookのアドレス帳データをバックアップする際に\r\n"
                         "本当にバックアップを行うか確認するダイアログを表示します");
    Hint(cbxMemo1, "Fernbookのキーワード１～５のいずれかを登録メモ１として使用します");
    Hint(cbxMemo2, "Fernbookのキーワード１～５のいずれかを登録メモ２として使用します");
    Hint(cbxMemo3, "Fernbookのキーワード１～５のいずれかを登録メモ３として使用します");
    Hint(cbxRank, "Fernbookのキーワード６～８のいずれかをランクとして利用します");
    Hint(cbxLine1, "Fernbookのキーワード１～５のいずれかを着信時メッセージの1行目として使用します");
    Hint(cbxLine2, "Fernbookのキーワード１～５のいずれかを着信時メッセージの2行目として使用します");
    // Tool tips break lines at "\n"; the texts are kept as the program writes them.
    for (QWidget* Control : findChildren<QWidget*>())
        Control->setToolTip(Control->toolTip().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// OtherKindProblem is filled by PrepareLineWrappers; when it is empty, nothing changes. Otherwise,
// the controls of the line kind the dialog did not open with are disabled and carry the problem as
// their tool tip: the normal side when opened as IP-PBX, the IP-PBX side otherwise.
void TEnvironment::ShowOtherKindUnavailable()
{
    if (OtherKindProblem.isEmpty())
        return;
    QString Hint = OtherKindProblem.trimmed();
    Hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QWidget* Control : OpenedAsIPPBX ? QList<QWidget*>{rbNormal, cbxnmlAdapter, lblPort, cbxPort}
                                          : QList<QWidget*>{rbIPPBX, cbxPBXAdapter, btnDetail}) {
        Control->setEnabled(false);
        Control->setToolTip(Hint);
    }
}

// ---------------------------------------------------------------------------------------------------
// Loading

void TEnvironment::LoadSettings()
{
    FillDriveList();

    // CannotCreate marks the load as failed and leaves the remaining controls unset; any other
    // outcome goes on, with OtherKindProblem possibly filled.
    if (PrepareLineWrappers(FSettings.IPPBX, FSettings.AdapterExtend, OtherKindProblem) == TLineWrappers::CannotCreate) {
        FLoadFailed = true;
        return;
    }

    // Kept for Set's check and for done.
    OpenedAsIPPBX = FSettings.IPPBX;
    if (FSettings.IPPBX) {
        rbIPPBX->setChecked(true);
        // The active kind's list selects the stored adapter; the other kind's list starts at its
        // first entry, or at none when it is empty.
        FillAdapterList(cbxPBXAdapter, IPCommDLL.get(), FSettings.Adapter);
        OpenedAdapterIndex = cbxPBXAdapter->currentIndex();
        FillAdapterList(cbxnmlAdapter, SerialCommDLL.get(), 0);
        cbxnmlAdapter->setCurrentIndex(cbxnmlAdapter->count() > 0 ? 0 : -1);
        // In IP-PBX mode no stored port applies, so the first port is selected and recorded as the
        // opened one.
        FillPortList(QString());
        cbxPort->setCurrentIndex(0);
        OpenedPortIndex = 0;
    } else {
        rbNormal->setChecked(true);
        FillAdapterList(cbxnmlAdapter, SerialCommDLL.get(), FSettings.Adapter);
        OpenedAdapterIndex = cbxnmlAdapter->currentIndex();
        FillPortList(FSettings.Port);
        OpenedPortIndex = cbxPort->currentIndex();
        FillAdapterList(cbxPBXAdapter, IPCommDLL.get(), 0);
        cbxPBXAdapter->setCurrentIndex(cbxPBXAdapter->count() > 0 ? 0 : -1);
    }
    // Only the panel of the active kind is shown.
    pnlNormal->setVisible(!FSettings.IPPBX);
    pnlIPPBX->setVisible(FSettings.IPPBX);
    // Called after both lists are filled, so it sees the final selection.
    cbxAdapterClick();

    edtDataPath->setText(DataPathForEdit(FSettings.DataPath));
    // The opened path is recorded as the edit shows it, so Set compares like with like.
    OpenedDataPath = edtDataPath->text();

    cbxMapSoft->setCurrentIndex(FSettings.Map);
    cbxMapSoftClick();
    cbxMapSearchKind->setCurrentIndex(FSettings.MapSearchKind);

    chkHisListPopup->setChecked(FSettings.HisListPopup);
    chkRecvViewPopup->setChecked(FSettings.RecvViewPopup);
    chkRingSound->setChecked(FSettings.RingSound);
    edtWaveFile->setText(FSettings.WaveFile);
    // setChecked does not emit clicked, so each dependent handler is called by hand after its box
    // is set, to match the enabled states to the loaded values.
    chkRingSoundClick();
    chkNotMoveFocus->setChecked(FSettings.NotMoveFocus);
    chkDeleteType->setChecked(FSettings.DeleteType);
    chkViewSplash->setChecked(FSettings.ViewSplash);
    chkWindowsEnd->setChecked(FSettings.WindowsEnd);

    chkEarlierSearch->setChecked(FSettings.EarlierSearch);
    chkNewDataView->setChecked(FSettings.NewDataView);
    chkAutoAdd->setChecked(FSettings.AutoAdd);
    chkSameTelUpdate->setChecked(FSettings.SameTelUpdate);
    chkNewDataViewClick();
    chkBeforeSelectItems->setChecked(FSettings.BeforeSelectItems);
    chkBeforeRecvDateTime->setChecked(FSettings.BeforeRecvDateTime);
    chkAutoDel->setChecked(FSettings.AutoDel);
    chkAutoDelClick();
    udDeleteDay->SetPosition(FSettings.DeleteDay);
    // The edit text is taken back from the up-down after SetPosition, so the two agree.
    edtDeleteDay->setText(QString::number(udDeleteDay->Position()));
    chkAutoDelConfirm->setChecked(FSettings.AutoDelConfirm);

    udListMaxCount->SetPosition(FSettings.ListMaxCount);
    edtListMaxCount->setText(QString::number(udListMaxCount->Position()));
    OpenedListMaxCount = FSettings.ListMaxCount;
    edtSelectItem1->setText(FSettings.SelectItem1);
    edtSelectItem2->setText(FSettings.SelectItem2);
    edtSelectItem3->setText(FSettings.SelectItem3);
    OpenedSelectItems = {FSettings.SelectItem1, FSettings.SelectItem2, FSettings.SelectItem3};
    chkViewTop->setChecked(FSettings.TopView);
    chkMenuVisible->setChecked(FSettings.MenuVisible);
    chkMenuMsgView->setChecked(FSettings.CloseMsg);
    chkMenuVisibleClick();

    chkAutoBU->setChecked(FSettings.AutoBU);
    udAutoBUCount->SetPosition(FSettings.AutoBUCount);
    // Signals are blocked so the edit's own text-change handling does not run while loading.
    edtAutoBU->blockSignals(true);
    edtAutoBU->setText(QString::number(udAutoBUCount->Position()));
    edtAutoBU->blockSignals(false);
    OpenedAutoBUCount = FSettings.AutoBUCount;
    chkAutoBUClick();
    // The generation warning starts hidden.
    ShowGenerationWarning({TGenerationWarning::EState::Hidden, QString()});

    chkUpdate->setChecked(FSettings.UpdateCheck);
    FClosedForUpdate = false;

    // The hook is optional and runs only when set.
    if (EnvHooks().FindDirectoryProductFolders)
        EnvHooks().FindDirectoryProductFolders();
    // Any stored series other than 1 maps to index 0.
    const int Series = FSettings.FbSeries == 1 ? 1 : 0;
    cbxFbSeries->setCurrentIndex(Series);
    chkUseFbAdrs->setChecked(FSettings.UseFbAdrs);
    chkRunFbDlg->setChecked(FSettings.RunFbDlg);
    chkFbBackup->setChecked(FSettings.FbBackup);
    chkFbBackupDlg->setChecked(FSettings.FbBackupDlg);
    chkFbBackupDlg->setEnabled(FSettings.FbBackup);
    ShowFbAvailability(Series);
    LoadAddressBooks(Series, FSettings.FbAdrsBook);
    // An index outside the list falls back to the first entry; for example, 7 in a list of five
    // selects index 0.
    const auto SetKeyword = [](QComboBox* List, int Index) {
        List->setCurrentIndex(Index >= 0 && Index < List->count() ? Index : 0);
    };
    SetKeyword(cbxMemo1, FSettings.Memo1);
    SetKeyword(cbxMemo2, FSettings.Memo2);
    SetKeyword(cbxMemo3, FSettings.Memo3);
    SetKeyword(cbxRank, FSettings.Rank);
    SetKeyword(cbxLine1, FSettings.Line1);
    SetKeyword(cbxLine2, FSettings.Line2);
    // With the link off, the handler runs to match the dependent controls to it; with it on, they
    // keep their loaded state.
    if (!FSettings.UseFbAdrs)
        chkUseFbAdrsClick();
}

// ---------------------------------------------------------------------------------------------------
// Page change, wheel and hints

void TEnvironment::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Tab header rectangles are measured at showing, when the headers have their geometry.
    TabRects = TabHeaderRects(pgctlEnv);
    // setCurrentIndex emits currentChanged only when the index changes, so the page handler is
    // called directly as well.
    pgctlEnv->setCurrentIndex(InitTab);
    pgctlEnvChange();
}

void TEnvironment::pgctlEnvChange()
{
    // Indexed by page, in the same order as PageHelpContexts.
    QWidget* const Focus[EnvPageCount] = {cbxCD,     chkHisListPopup, chkEarlierSearch, edtListMaxCount,
                                          chkAutoBU, chkUpdate,       chkUseFbAdrs};
    const int Page = pgctlEnv->currentIndex();
    // The index is -1 when there are no tabs.
    if (Page < 0 || Page >= EnvPageCount)
        return;
    setProperty(HelpContextProperty, PageHelpContexts[Page]);
    // A disabled control is not given focus.
    if (Focus[Page]->isEnabled())
        Focus[Page]->setFocus();
}

bool TEnvironment::FormMouseWheel(QWheelEvent* Wheel)
{
    // A true result swallows the wheel event.
    return TabHeaderWheel(pgctlEnv, TabRects, Wheel);
}

void TEnvironment::chkTipClick()
{
    // The gate reads this flag on each tool-tip event, so the change takes effect at once.
    FHintsOn = chkTip->isChecked();
}

// ---------------------------------------------------------------------------------------------------
// Keys and where events go

bool TEnvironment::NextFocusKeyPress(QKeyEvent* Key)
{
    // Keys other than Enter go on to the control as usual.
    if (!IsEnterKey(Key))
        return false;
    focusNextChild();
    // When the next control is a line edit, the caret goes to its end.
    if (auto* Edit = qobject_cast<QLineEdit*>(focusWidget()))
        Edit->end(false);
    // Enter is consumed once it has moved focus.
    return true;
}

// Focuses a control as Enter would, with the caret at the end of a line edit.
void TEnvironment::FocusEnd(QWidget* Control)
{
    Control->setFocus();
    if (auto* Edit = qobject_cast<QLineEdit*>(Control))
        Edit->end(false);
}

void TEnvironment::Route(QWidget* Control, TRoute Handlers)
{
    // A second Route for the same control replaces its handlers.
    FRoutes.insert(Control, std::move(Handlers));
    Control->installEventFilter(this);
}

bool TEnvironment::eventFilter(QObject* Watched, QEvent* Event)
{
    const auto Found = FRoutes.constFind(Watched);
    // Controls without routes get the base handling.
    if (Found == FRoutes.cend())
        return QDialog::eventFilter(Watched, Event);
    const TRoute& Handlers = *Found;
    switch (Event->type()) {
    case QEvent::FocusIn:
        if (Handlers.Enter)
            Handlers.Enter();
        break;
    case QEvent::FocusOut:
        if (Handlers.Exit)
            Handlers.Exit();
        break;
    case QEvent::KeyPress: {
        auto* Key = static_cast<QKeyEvent*>(Event);
        // KeyDown is tried first; KeyPress runs only when KeyDown is absent or returns false, and
        // a true result from either consumes the key.
        if ((Handlers.KeyDown && Handlers.KeyDown(Key)) || (Handlers.KeyPress && Handlers.KeyPress(Key)))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease:
        // A Click handler consumes the mouse release, so the control's own release handling does
        // not run.
        if (Handlers.Click) {
            Handlers.Click();
            return true;
        }
        break;
    case QEvent::Wheel:
        // The wheel handler's result decides whether the event is consumed.
        if (Handlers.Wheel)
            return Handlers.Wheel(static_cast<QWheelEvent*>(Event));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------------
// The page "アップデート"

void TEnvironment::CreateUpdatePage()
{
    QWidget* Page = tabstUpdate;
    auto* Layout = new QVBoxLayout(Page);
    gbxUpdate = New<QGroupBox>(Page, "gbxUpdate", QStringLiteral("アップデートの設定"));
    auto* Group = new QVBoxLayout(gbxUpdate);
    chkUpdate = NewCheck(gbxUpdate, "chkUpdate",
                         QStringLiteral("アプリケーションの起動時に最新アップデートの確認をする"), false);
    bbtnUpdateConfirm = New<QPushButton>(gbxUpdate, "bbtnUpdateConfirm", QStringLiteral("アップデートの確認(&U)"));
    // Not auto-default, so Enter does not press this button.
    bbtnUpdateConfirm->setAutoDefault(false);
    Group->addWidget(chkUpdate);
    auto* Row = new QHBoxLayout;
    Row->addStretch();
    Row->addWidget(bbtnUpdateConfirm);
    Group->addLayout(Row);
    Layout->addWidget(gbxUpdate);
    Layout->addStretch();
    connect(bbtnUpdateConfirm, &QPushButton::clicked, this, &TEnvironment::bbtnUpdateConfirmClick);
}

void TEnvironment::bbtnUpdateConfirmClick()
{
    bool Restart = false;
    {
        // The wait cursor is scoped, so it is restored before the dialog closes.
        TWaitCursor Wait;
        // A missing hook counts as "no restart".
        Restart = EnvHooks().UpdateCheckByHand && EnvHooks().UpdateCheckByHand(this);
    }
    if (Restart) {
        // Set before done, so done neither asks about ending the program nor treats this close as
        // a cancel; UpdateQuit is left for the caller to read.
        FClosedForUpdate = true;
        UpdateQuit = true;
        done(2);
    }
}

// ---------------------------------------------------------------------------------------------------
// Set and close

TEnvInput TEnvironment::CollectInput() const
{
    TEnvInput Input;
    Input.CD = cbxCD->currentData().toString();
    Input.IPPBX = rbIPPBX->isChecked();
    // The adapter comes from the list of the chosen kind.
    QComboBox* Adapters = Input.IPPBX ? cbxPBXAdapter : cbxnmlAdapter;
    Input.AdapterIndex = Adapters->currentIndex();
    Input.AdapterCode = Adapters->currentData().toInt();
    Input.AdapterName = Adapters->currentText();
    // PortType always comes from the normal adapter list, and only when its index lies within
    // SerialCommDLL's kinds.
    if (SerialCommDLL && cbxnmlAdapter->currentIndex() >= 0 &&
        cbxnmlAdapter->currentIndex() < SerialCommDLL->Kinds().size())
        Input.AdapterPortType = SerialCommDLL->Kinds()[cbxnmlAdapter->currentIndex()].PortType;
    Input.Ports = Ports;
    Input.PortIndex = cbxPort->currentIndex();
    Input.DataPath = edtDataPath->text();
    Input.Map = cbxMapSoft->currentIndex();
    Input.MapSearchKind = cbxMapSearchKind->currentIndex();
    Input.HisListPopup = chkHisListPopup->isChecked();
    Input.RecvViewPopup = chkRecvViewPopup->isChecked();
    Input.RingSound = chkRingSound->isChecked();
    Input.WaveFile = edtWaveFile->text();
    Input.NotMoveFocus = chkNotMoveFocus->isChecked();
    Input.DeleteType = chkDeleteType->isChecked();
    Input.ViewSplash = chkViewSplash->isChecked();
    Input.WindowsEnd = chkWindowsEnd->isChecked();
    Input.EarlierSearch = chkEarlierSearch->isChecked();
    Input.NewDataView = chkNewDataView->isChecked();
    Input.AutoAdd = chkAutoAdd->isChecked();
    Input.SameTelUpdate = chkSameTelUpdate->isChecked();
    Input.BeforeSelectItems = chkBeforeSelectItems->isChecked();
    Input.BeforeRecvDateTime = chkBeforeRecvDateTime->isChecked();
    Input.AutoDel = chkAutoDel->isChecked();
    Input.DeleteDay = udDeleteDay->Position();
    Input.AutoDelConfirm = chkAutoDelConfirm->isChecked();
    Input.ListMaxCount = udListMaxCount->Position();
    Input.SelectItems = {edtSelectItem1->text(), edtSelectItem2->text(), edtSelectItem3->text()};
    Input.TopView = chkViewTop->isChecked();
    Input.MenuVisible = chkMenuVisible->isChecked();
    Input.CloseMsg = chkMenuMsgView->isChecked();
    Input.AutoBU = chkAutoBU->isChecked();
    Input.AutoBUCount = udAutoBUCount->Position();
    Input.UpdateCheck = chkUpdate->isChecked();
    Input.UseFbAdrs = chkUseFbAdrs->isChecked();
    Input.FbSeries = cbxFbSeries->currentIndex();
    // No selection (-1) becomes 0.
    Input.FbAdrsBook = std::max(0, cbxAdrs->currentIndex());
    Input.FbAdrsBooks = FbAdrsBooks;
    // Availability is read from the label's text.
    Input.FbAvailable = lblOKNG->text() == QStringLiteral("使用可能");
    Input.RunFbDlg = chkRunFbDlg->isChecked();
    Input.FbBackup = chkFbBackup->isChecked();
    Input.FbBackupDlg = chkFbBackupDlg->isChecked();
    Input.Memo1 = cbxMemo1->currentIndex();
    Input.Memo2 = cbxMemo2->currentIndex();
    Input.Memo3 = cbxMemo3->currentIndex();
    Input.Rank = cbxRank->currentIndex();
    Input.Line1 = cbxLine1->currentIndex();
    Input.Line2 = cbxLine2->currentIndex();
    return Input;
}

// None, or any value not listed, gives nullptr, so nothing is focused.
QWidget* TEnvironment::FocusTarget(TEnvFocus Focus) const
{
    switch (Focus) {
    case TEnvFocus::cbxPort:
        return cbxPort;
    case TEnvFocus::edtDataPath:
        return edtDataPath;
    case TEnvFocus::edtWaveFile:
        return edtWaveFile;
    case TEnvFocus::edtSelectItem1:
        return edtSelectItem1;
    case TEnvFocus::edtSelectItem2:
        return edtSelectItem2;
    case TEnvFocus::edtSelectItem3:
        return edtSelectItem3;
    case TEnvFocus::chkUseFbAdrs:
        return chkUseFbAdrs;
    case TEnvFocus::cbxMemo1:
        return cbxMemo1;
    case TEnvFocus::None:
        break;
    }
    return nullptr;
}

void TEnvironment::btnSetClick()
{
    TWaitCursor Wait;
    // A number typed and confirmed with the button's shortcut has not left its edit yet.
    if (const auto Found = FRoutes.constFind(focusWidget()); Found != FRoutes.cend() && Found->Exit)
        Found->Exit();

    TEnvInput Input = CollectInput();
    // The values recorded on opening let the check tell what the user changed.
    const TEnvOpened Opened{OpenedAsIPPBX,      OpenedAdapterIndex, OpenedPortIndex,  OpenedDataPath,
                            OpenedListMaxCount, OpenedSelectItems,  OpenedAutoBUCount};
    TEnvApply Apply(FSettings, Input, Opened);
    // Lets TEnvApply ask questions during the check; the page is switched first unless Page is
    // negative.
    Apply.Message = [this](int Page, const QString& Text, unsigned Flags) {
        if (Page >= 0)
            pgctlEnv->setCurrentIndex(Page);
        return MessageBoxPos(this, Text, ProductName, Flags, 2);
    };
    const QString Typed = Input.DataPath;
    // Check may rewrite Input.DataPath; the edit then shows the rewritten path.
    const std::optional<TEnvProblem> Problem = Apply.Check();
    if (Input.DataPath != Typed)
        edtDataPath->setText(Input.DataPath);
    // On a problem the page, message, port and focus are each applied only when given, and the
    // dialog stays open.
    if (Problem) {
        if (Problem->Page >= 0)
            pgctlEnv->setCurrentIndex(Problem->Page);
        if (!Problem->Text.isEmpty())
            (void)MessageBoxPos(this, Problem->Text, ProductName, Problem->Flags, 2);
        if (Problem->SelectPort)
            cbxPort->setCurrentIndex(*Problem->SelectPort);
        if (QWidget* Target = FocusTarget(Problem->Focus)) {
            // The keyword lists are disabled while the link is off; its box is where to start then.
            if (!Target->isEnabled() && Problem->Focus == TEnvFocus::cbxMemo1)
                Target = chkUseFbAdrs;
            Target->setFocus();
            if (auto* Edit = qobject_cast<QLineEdit*>(Target); Edit && Problem->CaretToEnd)
                Edit->end(false);
        }
        return;
    }
    // The input is applied only after a clean check.
    Apply.Apply();
    done(1);
}

void TEnvironment::btnCancelClick()
{
    // The close can still be refused by done.
    done(2);
}

// Every close comes here: Set, Cancel, update, Escape (reject passes 0) and the window's own
// close.
void TEnvironment::done(int Result)
{
    // While settings are incomplete, any close except Set or update asks first, with No as the
    // default; any answer other than Yes keeps the dialog open.
    if (SettingsIncomplete && Result != 1 && !FClosedForUpdate) {
        const int Answer = MessageBoxPos(this,
                                         QStringLiteral("環境設定をキャンセルした場合  \r\n"
                                                        "アプリケーションが起動できません  \r\n"
                                                        "終了してもよろしいですか？  "),
                                         ProductName, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, 2);
        if (Answer != IDYES)
            return;
    }
    // This is skipped only for a close other than Set while settings are incomplete.
    if (!SettingsIncomplete || Result == 1)
        FreeOtherLineWrapper(OpenedAsIPPBX);
    StopWave();
    // The result is narrowed to 1 or 2; for example, Escape's 0 becomes 2.
    QDialog::done(Result == 1 ? 1 : 2);
}
