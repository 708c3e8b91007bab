/*
 * Asks which rows to delete and confirms the choice before ending. The caller passes the number of
 * selected rows to SetSelectedCount, which resets the choice: with no selected rows the first
 * option is disabled and the second is checked. The caller then reads DeleteAll to learn which
 * option was chosen. The dialog ends with result 1 only when the user answers yes in the
 * confirmation box; cancel, Escape and a no answer all end it with 2. The checked option is drawn
 * in blue.
 */
#include "calls/DelTrgt.h"

#include "main/common/MsgBoxPos.h"
#include "main/common/ProductInfo.h"
#include "platform/ui/DialogHints.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDeleteTarget::TDeleteTarget(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("DeleteTarget"));
    rbSelected = new QRadioButton(QStringLiteral("選択したデータのみ"), this);
    rbSelected->setObjectName(QStringLiteral("rbSelected"));
    rbSelected->setProperty("Tag", 0);
    rbAll = new QRadioButton(QStringLiteral("表示条件に該当するすべてのデータ"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setProperty("Tag", 1);
    btnDelete = new QPushButton(QStringLiteral("削除(&D)"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* Group = new QGroupBox(QStringLiteral("削除対象"), this);
    auto* Options = new QVBoxLayout(Group);
    Options->addWidget(rbSelected);
    Options->addWidget(rbAll);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnDelete);
    Buttons->addWidget(btnCancel);
    auto* Layout = new QVBoxLayout(this);
    KeepContentSize(Layout);
    Layout->addWidget(Group);
    Layout->addLayout(Buttons);

    rbSelected->installEventFilter(this);
    rbAll->installEventFilter(this);
    connect(rbSelected, &QRadioButton::toggled, this, &TDeleteTarget::rbOptionClick);
    connect(rbAll, &QRadioButton::toggled, this, &TDeleteTarget::rbOptionClick);
    connect(btnDelete, &QPushButton::clicked, this, &TDeleteTarget::btnDeleteClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TDeleteTarget::SetCaption(const QString& Text)
{
    setWindowTitle(Text);
}

void TDeleteTarget::SetSelectedCount(int Count)
{
    // Each call resets the choice to match the new count. For example, a count of 0 disables the
    // first option and checks the second.
    SelectedCount = Count;
    FormShow();
}

bool TDeleteTarget::DeleteAll() const
{
    return rbAll->isChecked();
}

// Escape and the window's close button arrive here, so they end with the same 2 as the cancel
// button instead of QDialog's 0.
void TDeleteTarget::reject()
{
    done(2);
}

void TDeleteTarget::showEvent(QShowEvent* Event)
{
    // When the dialog is shown again, the choice is reset, so an option picked the last time it
    // was open is not kept.
    FormShow();
    QDialog::showEvent(Event);
}

void TDeleteTarget::FormShow()
{
    rbSelected->setEnabled(SelectedCount > 0);
    (SelectedCount > 0 ? rbSelected : rbAll)->setChecked(true);
    // setChecked emits no toggled signal when the option was already checked, so the colours are
    // applied here directly.
    rbOptionClick();
}

void TDeleteTarget::rbOptionClick()
{
    // Both options are repainted on every toggle. The unchecked one takes its colour from the
    // dialog's palette, because its own palette may still hold the blue.
    for (QRadioButton* Option : {rbSelected, rbAll}) {
        QPalette Palette = Option->palette();
        Palette.setColor(QPalette::WindowText,
                         Option->isChecked() ? QColor(0, 0, 255) : palette().color(QPalette::WindowText));
        Palette.setColor(QPalette::ButtonText,
                         Option->isChecked() ? QColor(0, 0, 255) : palette().color(QPalette::ButtonText));
        Option->setPalette(Palette);
    }
}

void TDeleteTarget::btnDeleteClick()
{
    const QString Text =
        rbAll->isChecked()
            ? QStringLiteral("現在の表示条件（初期表示状態を含む）に該当する  \r\nすべてのデータを削除します  "
                             "\r\nよろしいですか？  ")
            : QString::number(SelectedCount) + QStringLiteral("件のデータを削除します  ") + QStringLiteral("\r\n") +
                  QStringLiteral("よろしいですか？  ");
    // The second button, no, is the default, so an Enter pressed without thought does not delete.
    const int Answer = MessageBoxPos(this, Text, ProductName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 2);
    done(Answer == IDYES ? 1 : 2);
}

bool TDeleteTarget::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // Enter on either option only moves the focus to the delete button and is consumed, so
            // a single Enter never confirms or closes the dialog.
            btnDelete->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
