/*
 * Shows the password dialog of an encrypted export: two masked entries, a box to keep the
 * password, and the set and cancel buttons. The constructor lays out the controls, routes Enter on
 * the entries and the box through eventFilter, and fills all three from the copy read from the
 * settings folder. btnSetClick checks the entries with CheckPasswordEntries, keeps FPassword,
 * writes or drops the saved copy, then accepts. Enter on the routed controls moves focus step by
 * step rather than pressing a button.
 */
#include "transfer/export/FExpPw.h"

#include "main/common/CommonText.h"
#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "platform/ui/ClosedInput.h"
#include "platform/ui/WindowScript.h"
#include "transfer/export/ExportPassword.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Both entries get the same length limit, masking and fixed width, so either can hold what the
// other holds.
QLineEdit* NewPasswordEdit(QWidget* Parent, const char* Name)
{
    auto* Edit = new QLineEdit(Parent);
    Edit->setObjectName(QLatin1String(Name));
    Edit->setMaxLength(ExportPasswordMaxLength);
    Edit->setEchoMode(QLineEdit::Password);
    // The style sheet property picks the mask character by its code point.
    Edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // Only half-width letters and digits are allowed; a conversion window would only get in the way.
    CloseInputMethod(Edit);
    Edit->setFixedWidth(160);
    return Edit;
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(QLatin1String(Name));
    return Label;
}

bool IsEnter(QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return false;
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    // The main Return key and the keypad Enter both count.
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

} // namespace

// The window flags give a dialog with only a title and a close button.
TFileExportPassword::TFileExportPassword(QString SettingsFolder, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lblMsg1(NewLabel(this, "lblMsg1",
                       QStringLiteral("暗号化出力したファイルを復元する際に必要となるパスワードを設定します"))),
      lblMsg2(NewLabel(this, "lblMsg2", QStringLiteral("※８文字～１６文字の半角英数字で入力してください"))),
      lblMsg3(NewLabel(this, "lblMsg3", QStringLiteral("英字は大文字小文字の区別はしません"))),
      lblPassword1(NewLabel(this, "lblPassword1", QStringLiteral("パスワード："))),
      lblPassword2(NewLabel(this, "lblPassword2", QStringLiteral("確認用："))),
      medtPassword1(NewPasswordEdit(this, "medtPassword1")), medtPassword2(NewPasswordEdit(this, "medtPassword2")),
      chkSavePassword(new QCheckBox(QStringLiteral("パスワードを保存する （推奨しません）"), this)),
      btnSet(new QPushButton(QStringLiteral("設定"), this)),
      btnCancel(new QPushButton(QStringLiteral("キャンセル"), this)), FSettingsFolder(std::move(SettingsFolder))
{
    setObjectName(QStringLiteral("FileExportPassword"));
    setWindowTitle(QStringLiteral("自己復元パスワード入力"));
    setProperty("HelpContext", 63);
    chkSavePassword->setObjectName(QStringLiteral("chkSavePassword"));
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblPassword1->setBuddy(medtPassword1);
    lblPassword2->setBuddy(medtPassword2);

    auto* Entries = new QGridLayout;
    Entries->setContentsMargins(24, 8, 0, 4);
    Entries->setHorizontalSpacing(8);
    Entries->addWidget(lblPassword1, 0, 0, Qt::AlignRight);
    Entries->addWidget(medtPassword1, 0, 1, Qt::AlignLeft);
    Entries->addWidget(lblPassword2, 1, 0, Qt::AlignRight);
    Entries->addWidget(medtPassword2, 1, 1, Qt::AlignLeft);
    Entries->setColumnStretch(2, 1);
    auto* Line = new QFrame(this);
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnSet);
    Buttons->addWidget(btnCancel);
    auto* Form = new QVBoxLayout(this);
    Form->setContentsMargins(16, 14, 16, 12);
    Form->addWidget(lblMsg1);
    Form->addWidget(lblMsg2);
    auto* Indented = new QHBoxLayout;
    Indented->setContentsMargins(14, 0, 0, 0);
    Indented->addWidget(lblMsg3);
    Form->addLayout(Indented);
    Form->addLayout(Entries);
    auto* SaveRow = new QHBoxLayout;
    SaveRow->setContentsMargins(24, 0, 0, 0);
    SaveRow->addWidget(chkSavePassword);
    Form->addLayout(SaveRow);
    Form->addWidget(Line);
    Form->addLayout(Buttons);
    // The dialog takes the size of its layout and cannot be resized.
    Form->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(medtPassword1, medtPassword2);
    setTabOrder(medtPassword2, chkSavePassword);
    setTabOrder(chkSavePassword, btnSet);
    setTabOrder(btnSet, btnCancel);
    // Only these three controls have Enter rerouted; the buttons keep their own key handling.
    for (QWidget* Routed : {static_cast<QWidget*>(medtPassword1), static_cast<QWidget*>(medtPassword2),
                            static_cast<QWidget*>(chkSavePassword)})
        Routed->installEventFilter(this);
    connect(btnSet, &QPushButton::clicked, this, &TFileExportPassword::btnSetClick);
    // Cancel and the close button both reject, so the caller sees anything other than Accepted and
    // gives up.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkSavePassword, &QCheckBox::toggled, this, &TFileExportPassword::chkSavePasswordClick);

    // Runs after the connections, so checking the box from the saved copy also colours it.
    LoadPassword();
    ScriptWindow(this);
    medtPassword1->setFocus();
}

void TFileExportPassword::LoadPassword()
{
    const TSavedPassword Saved = LoadSavedPassword(FSettingsFolder);
    chkSavePassword->setChecked(Saved.Save);
    // The saved copy goes into both entries, so an unchanged saved password passes the match
    // check.
    medtPassword1->setText(Saved.Password);
    medtPassword2->setText(Saved.Password);
    // Called directly as well, since setChecked(false) on a box that is already unchecked emits no
    // toggled signal.
    chkSavePasswordClick();
}

bool TFileExportPassword::CheckPassword()
{
    const TPasswordFault Fault = CheckPasswordEntries(medtPassword1->text(), medtPassword2->text());
    if (Fault == TPasswordFault::None)
        return true;
    (void)MessageBoxPos(this, PasswordFaultText(Fault), ProductName, MB_OK | MB_ICONINFORMATION);
    // Focus goes to where the fault is: an empty second entry gets focus, a length or character
    // fault selects the first entry for retyping, and a mismatch clears the second entry.
    switch (Fault) {
    case TPasswordFault::SecondEmpty:
        medtPassword2->setFocus();
        break;
    case TPasswordFault::Length:
    case TPasswordFault::Character:
        medtPassword1->selectAll();
        medtPassword1->setFocus();
        break;
    case TPasswordFault::Mismatch:
        medtPassword2->clear();
        medtPassword2->setFocus();
        break;
    default:
        medtPassword1->setFocus();
        break;
    }
    return false;
}

void TFileExportPassword::StorePassword()
{
    // The export goes on either way; the user is told that the copy asked for is not there.
    if (!StoreSavedPassword(FSettingsFolder, chkSavePassword->isChecked(), FPassword))
        (void)MessageBoxPos(this,
                            QStringLiteral("パスワードの保存の設定を書き込めませんでした  \r\n"
                                           "設定フォルダーに書き込めるか確認してください  "),
                            ProductName, MB_OK | MB_ICONWARNING);
}

void TFileExportPassword::btnSetClick()
{
    if (!CheckPassword())
        return;
    // Taken from the first entry; CheckPassword has already found the second equal to it.
    FPassword = medtPassword1->text();
    StorePassword();
    // accept() closes with Accepted, the only result after which the caller reads Password().
    accept();
}

void TFileExportPassword::chkSavePasswordClick()
{
    // Blue while checked, as a reminder that the password is being kept on this machine.
    chkSavePassword->setStyleSheet(chkSavePassword->isChecked() ? QStringLiteral("QCheckBox { color: blue; }")
                                                                : QString());
}

void TFileExportPassword::medtPassword1KeyPress()
{
    // Enter on the first entry moves on only when it holds more than blanks; otherwise focus goes
    // to Cancel.
    if (!TrimBlanks(medtPassword1->text()).isEmpty()) {
        medtPassword2->setFocus();
        medtPassword2->selectAll();
    } else {
        btnCancel->setFocus();
    }
}

void TFileExportPassword::medtPassword2KeyPress()
{
    // With the second entry blank, focus goes back to the first with its text selected.
    if (!TrimBlanks(medtPassword2->text()).isEmpty()) {
        chkSavePassword->setFocus();
    } else {
        medtPassword1->setFocus();
        medtPassword1->selectAll();
    }
}

// Checks the first entry for emptiness without trimming, unlike the two entry handlers.
void TFileExportPassword::chkSavePasswordKeyPress()
{
    (medtPassword1->text().isEmpty() ? btnCancel : btnSet)->setFocus();
}

bool TFileExportPassword::eventFilter(QObject* Watched, QEvent* Event)
{
    if (IsEnter(Event)) {
        if (Watched == medtPassword1)
            medtPassword1KeyPress();
        else if (Watched == medtPassword2)
            medtPassword2KeyPress();
        else if (Watched == chkSavePassword)
            chkSavePasswordKeyPress();
        else
            return QDialog::eventFilter(Watched, Event);
        // A handled Enter is swallowed, so it never reaches a button as a press.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
