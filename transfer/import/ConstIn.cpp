/*
 * Asks for one fixed value, typed by hand or filled from today's date or the current time, and
 * returns it trimmed. The OK button turns an empty value into a cancel, so callers see either an
 * accepted value that is not empty or a rejection. Return in the edit only moves focus to the
 * button that fits the content and never closes the dialog by itself.
 */
#include "transfer/import/ConstIn.h"

#include "main/common/CommonText.h"
#include "main/common/HelpContext.h"
#include "platform/ui/ClosedInput.h"
#include "platform/ui/WindowScript.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConstantInput::TConstantInput(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("ConstantInput"));
    setWindowTitle(QStringLiteral("固定値の入力"));
    SetHelpContext(this, 57);
    edtConst = new QLineEdit(this);
    edtConst->setObjectName(QStringLiteral("edtConst"));
    CloseInputMethod(edtConst);
    btnDate = new QPushButton(QStringLiteral("現在の日付をセット（年月日）"), this);
    btnDate->setObjectName(QStringLiteral("btnDate"));
    btnTime = new QPushButton(QStringLiteral("現在の時刻をセット（時分秒）"), this);
    btnTime->setObjectName(QStringLiteral("btnTime"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With no button auto-default, a Return press does not click a button on its own; in the edit,
    // the event filter below handles it.
    for (QPushButton* Button : {btnDate, btnTime, btnOk, btnCancel})
        Button->setAutoDefault(false);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("固定値を入力してください。"), this));
    Layout->addWidget(edtConst);
    auto* Now = new QHBoxLayout;
    Now->addWidget(btnDate);
    Now->addWidget(btnTime);
    Layout->addLayout(Now);
    Layout->addWidget(new QLabel(QStringLiteral("入力された値は、取り込む全てのデータにセットされます。"), this));
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnOk);
    Buttons->addWidget(btnCancel);
    Layout->addLayout(Buttons);
    // The dialog takes the size its layout asks for, and the user cannot resize it.
    Layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnDate, &QPushButton::clicked, this, [this] {
        // Eight digits with no separators, year first, to match the digits-only value the user
        // would otherwise type.
        edtConst->setText(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        // Focus goes back to the edit, so the next Return goes through the event filter.
        edtConst->setFocus();
    });
    connect(btnTime, &QPushButton::clicked, this, [this] {
        // Six digits on a 24-hour clock, with no separators.
        edtConst->setText(QTime::currentTime().toString(QStringLiteral("HHmmss")));
        edtConst->setFocus();
    });
    connect(btnOk, &QPushButton::clicked, this, &TConstantInput::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtConst->installEventFilter(this);
    ScriptWindow(this);
}

void TConstantInput::SetMaxLength(int Length)
{
    // Zero or a negative length means no limit was given, so the edit falls back to 32767, which
    // is QLineEdit's own default maximum.
    edtConst->setMaxLength(Length > 0 ? Length : 32767);
}

QString TConstantInput::GetValue() const
{
    // A value made only of blanks comes back empty, which btnOkClick and the filter treat as
    // nothing entered.
    return TrimBlanks(edtConst->text());
}

void TConstantInput::btnOkClick()
{
    // An empty value ends the dialog as a cancel rather than accepting an empty fixed value.
    if (GetValue().isEmpty())
        reject();
    else
        accept();
}

bool TConstantInput::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtConst && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Return or Enter moves focus to OK when there is a value and to Cancel when there is
        // none; returning true consumes the key, so it never reaches the dialog.
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            (GetValue().isEmpty() ? btnCancel : btnOk)->setFocus();
            return true;
        }
    }
    // Every other event, and every event on other widgets, gets the dialog's usual handling.
    return QDialog::eventFilter(Watched, Event);
}
