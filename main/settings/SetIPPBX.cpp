/*
 * A modal dialog for the detailed settings of the IP-PBX adapter. It builds rows of caption, edit
 * and note, and fills the edits from the adapter's settings file when that file already exists.
 * For adapter kinds that take no user, it hides the user and password rows. On the set button the
 * typed values are normalized and checked: a problem shows its text and focuses the edit it names,
 * and otherwise the user confirms and the values are saved. The dialog closes with 1 after a
 * successful save and with 2 after a failed save or a cancel; an event filter makes Enter step
 * between edits.
 */
#include "main/settings/SetIPPBX.h"

#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "main/settings/EnvApply.h"
#include "platform/ui/ClosedInput.h"
#include "platform/ui/DialogHints.h"
#include "platform/ui/FieldKinds.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog is given as parent, so Qt deletes the label with it; the object name lets the widget
// be found by name.
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(QLatin1String(Name));
    return Label;
}

// MaxLength caps what can be typed, and the minimum width keeps the edit column from shrinking
// below 220 pixels.
QLineEdit* NewEdit(QWidget* Parent, const char* Name, int MaxLength)
{
    auto* Edit = new QLineEdit(Parent);
    Edit->setObjectName(QLatin1String(Name));
    Edit->setMaxLength(MaxLength);
    Edit->setMinimumWidth(220);
    return Edit;
}

} // namespace

// ShowHints decides whether each row's caption, edit and note carry that row's hint as a tooltip.
TSetIPPBXDetail::TSetIPPBXDetail(QWidget* Owner, bool ShowHints) : QDialog(Owner)
{
    setObjectName(QStringLiteral("SetIPPBXDetail"));
    setWindowTitle(QStringLiteral("詳細設定"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* Layout = new QVBoxLayout(this);
    KeepContentSize(Layout);
    Layout->addWidget(
        NewLabel(this, "lblTitle1", QStringLiteral("ひかり回線対応機器を使用する際の詳細設定を行います")));
    Layout->addWidget(
        NewLabel(this, "lblTitle2", QStringLiteral("以下の項目を入力して「設定」をクリックしてください")));

    auto* Grid = new QGridLayout;
    Grid->setHorizontalSpacing(10);
    Grid->setVerticalSpacing(2);
    int Row = 0;
    // Each call uses three grid rows: caption and edit on Row, the grey note under the edit on Row
    // + 1, and a 6-pixel gap on Row + 2. The first call therefore uses rows 0 to 2 and the second
    // rows 3 to 5. Hints written with CRLF become LF so that each break shows once in the tooltip.
    const auto AddRow = [&](QLabel* Caption, QLineEdit* Edit, QLabel* Note, const QString& Hint) {
        Grid->addWidget(Caption, Row, 0, Qt::AlignRight);
        Grid->addWidget(Edit, Row, 1);
        Note->setStyleSheet(QStringLiteral("color: #505050;"));
        Grid->addWidget(Note, Row + 1, 1);
        Grid->setRowMinimumHeight(Row + 2, 6);
        Row += 3;
        if (ShowHints)
            for (QWidget* Each :
                 {static_cast<QWidget*>(Caption), static_cast<QWidget*>(Edit), static_cast<QWidget*>(Note)})
                Each->setToolTip(QString(Hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };

    edtKind = NewEdit(this, "edtKind", 50);
    // The kind only shows the adapter's name. It is read-only and takes no focus, so Tab skips it
    // and it gets no event filter below.
    edtKind->setReadOnly(true);
    edtKind->setFocusPolicy(Qt::NoFocus);
    edtHost = NewEdit(this, "edtHost", 50);
    edtFrom = NewEdit(this, "edtFrom", 50);
    // 32767 is QLineEdit's own default limit, so the telephone field has no tighter cap than an
    // ordinary edit.
    edtTelno = NewEdit(this, "edtTelno", 32767);
    edtUser = NewEdit(this, "edtUser", 31);
    edtPassword = NewEdit(this, "edtPassword", 31);
    edtPassword->setEchoMode(QLineEdit::Password);
    CloseInputMethod(edtPassword);
    MakeField(edtTelno, TFieldKind::Telephone);
    // The user and password labels are kept as members because their visibility follows the
    // adapter kind further down.
    lblUser1 = NewLabel(this, "lblUser1", QStringLiteral("名前："));
    lblUser2 = NewLabel(this, "lblUser2", QStringLiteral("このパソコンを子機登録した時の名前を入力してください"));
    lblPassword1 = NewLabel(this, "lblPassword1", QStringLiteral("パスワード："));
    lblPassword2 =
        NewLabel(this, "lblPassword2", QStringLiteral("このパソコンを子機登録した時のパスワードを入力してください"));

    AddRow(NewLabel(this, "lblKind1", QStringLiteral("対応機器：")), edtKind,
           NewLabel(this, "lblKind2", QStringLiteral("選択されている対応機器名を表示しています")),
           QStringLiteral("対応機器として選択されている機器名を表示します"));
    AddRow(NewLabel(this, "lblHost1", QStringLiteral("IPアドレス：")), edtHost,
           NewLabel(this, "lblHost2", QStringLiteral("ご使用の機器のIPアドレスを入力してください")),
           QStringLiteral("使用している機器のIPアドレスを入力します"));
    AddRow(NewLabel(this, "lblFrom1", QStringLiteral("内線番号：")), edtFrom,
           NewLabel(this, "lblFrom2", QStringLiteral("使用するIP電話機の内線番号を入力してください")),
           QStringLiteral("使用するIP電話機の内線番号を入力します"));
    AddRow(NewLabel(this, "lblTelno1", QStringLiteral("電話番号：")), edtTelno,
           NewLabel(this, "lblTelno2",
                    QStringLiteral("IP電話番号を入力してください\nこの番号にかかってきた電話番号が取得されます")),
           QStringLiteral(
               "IP電話番号を入力します。\r\nここで設定した番号に電話かかってきた時に発信者の電話番号を取得します"));
    AddRow(lblUser1, edtUser, lblUser2,
           QStringLiteral("機器側にこのパソコンを子機として事前に登録しておく必要があります\r\n"
                          "ここでは子機登録した時の名前を入力します"));
    AddRow(lblPassword1, edtPassword, lblPassword2,
           QStringLiteral("機器側にこのパソコンを子機として事前に登録しておく必要があります\r\n"
                          "ここでは子機登録した時のパスワードを入力します"));
    Layout->addLayout(Grid);

    auto* Note1 = NewLabel(this, "lblNote1", QStringLiteral("※機器を使用する環境が事前に整備されている必要があります"));
    auto* Note2 =
        NewLabel(this, "lblNote2", QStringLiteral("環境の構築や設定に関しては機器の販売元にお問い合わせください"));
    Note1->setStyleSheet(QStringLiteral("color: red;"));
    Note2->setStyleSheet(QStringLiteral("color: red;"));
    Layout->addWidget(Note1);
    Layout->addWidget(Note2);

    btnSet = new QPushButton(QStringLiteral("設定(&S)"), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnSet->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnSet);
    Buttons->addWidget(btnCancel);
    Layout->addLayout(Buttons);
    connect(btnSet, &QPushButton::clicked, this, &TSetIPPBXDetail::btnSetClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSetIPPBXDetail::btnCancelClick);

    // FormCreate
    edtKind->setText(IPPBXAdapterName);
    // FFileExisted records whether this is a re-setting; btnSetClick uses it to pick the wording
    // of its question. An empty file name counts as no file, and then the edits stay empty.
    const QString FileName = IPPBXIniFileName();
    FFileExisted = !FileName.isEmpty() && QFileInfo(FileName).isFile();
    if (FFileExisted)
        LoadIPPBXSettings();
    // The rows are hidden with setVisible(false), which UserRowsShown reads back through isHidden.
    const bool WithUser = IPPBXKindHasUser(IPPBXAdapterKind);
    for (QWidget* Each :
         {static_cast<QWidget*>(lblUser1), static_cast<QWidget*>(lblUser2), static_cast<QWidget*>(edtUser),
          static_cast<QWidget*>(lblPassword1), static_cast<QWidget*>(lblPassword2), static_cast<QWidget*>(edtPassword)})
        Each->setVisible(WithUser);
    // Only the editable fields get the Enter filter; edtKind cannot take focus.
    for (QLineEdit* Edit : {edtHost, edtFrom, edtTelno, edtUser, edtPassword})
        Edit->installEventFilter(this);
    // Focus starts on the host because the field above it is read-only.
    edtHost->setFocus();
}

// isHidden reflects only the explicit setVisible in the constructor. isVisible would be false for
// every widget until the dialog itself is shown.
bool TSetIPPBXDetail::UserRowsShown() const
{
    return !edtUser->isHidden();
}

// Raw text as typed; callers pass it through NormalizeIPPBXValues before checking or saving.
TIPPBXValues TSetIPPBXDetail::TypedValues() const
{
    return {edtFrom->text(), edtHost->text(), edtTelno->text(), edtUser->text(), edtPassword->text()};
}

// Called only when the settings file existed at construction.
void TSetIPPBXDetail::LoadIPPBXSettings()
{
    const TIPPBXValues Values = ::LoadIPPBXSettings(IPPBXIniFileName());
    edtFrom->setText(Values.From);
    edtHost->setText(Values.Host);
    edtTelno->setText(Values.Telno);
    edtUser->setText(Values.User);
    edtPassword->setText(Values.Password);
}

// The values are read and normalized again here rather than reused from btnSetClick. Whether the
// user rows are shown tells the saver if user and password apply.
bool TSetIPPBXDetail::SaveIPPBXSettings()
{
    return ::SaveIPPBXSettings(IPPBXIniFileName(), NormalizeIPPBXValues(TypedValues()), UserRowsShown());
}

void TSetIPPBXDetail::btnSetClick()
{
    const TIPPBXValues Values = NormalizeIPPBXValues(TypedValues());
    // Problem->Field is used as an index into Edits, so its values must count in this order: Host
    // 0, From 1, Telno 2, User 3, Password 4.
    if (const auto Problem = CheckIPPBXValues(Values, UserRowsShown())) {
        (void)MessageBoxPos(this, Problem->Text, ProductName, MB_OK | MB_ICONINFORMATION, 2);
        QLineEdit* const Edits[] = {edtHost, edtFrom, edtTelno, edtUser, edtPassword};
        Edits[int(Problem->Field)]->setFocus();
        return;
    }
    const QString Question = FFileExisted ? QStringLiteral("入力した内容で再設定します　\r\nよろしいですか？  ")
                                          : QStringLiteral("入力した内容で設定を行います　\r\nよろしいですか？  ");
    // MB_DEFBUTTON2 makes "No" the default answer, so a stray Enter does not save.
    if (MessageBoxPos(this, Question, ProductName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 2) != IDYES)
        return;
    // IPPBXDetailChanged is set only on a successful save. A failed save closes with 2, the same
    // result as cancel.
    if (SaveIPPBXSettings()) {
        (void)MessageBoxPos(this, QStringLiteral("設定が完了しました  "), ProductName, MB_OK | MB_ICONINFORMATION, 2);
        IPPBXDetailChanged = true;
        done(1);
    } else {
        (void)MessageBoxPos(this, QStringLiteral("設定の保存に失敗しました  "), ProductName, MB_OK | MB_ICONINFORMATION,
                            2);
        done(2);
    }
}

void TSetIPPBXDetail::btnCancelClick()
{
    done(2);
}

// The filter watches only the five editable fields; every other event goes on to QDialog.
bool TSetIPPBXDetail::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Swallowing the key keeps the default set button from firing. After focus moves, the
        // cursor goes to the end of the next editable edit without selecting its text.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // Enter moves on rather than pressing the default button.
            focusNextChild();
            if (auto* Edit = qobject_cast<QLineEdit*>(focusWidget()); Edit && !Edit->isReadOnly())
                Edit->end(false);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
