/*
 * Free functions that give a dialog keeping its own controls the same layout and behaviour as the
 * search dialog base class. A caller builds its condition group and grid, adds the name rows at a
 * row it chooses, then lays the dialog out around the group; the byte limit, the option colouring
 * and the caret placement are separate helpers it connects itself.
 */
#include "calls/SearchParts.h"

#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "platform/text/Cp932.h"
#include "platform/ui/DialogHints.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace SearchParts {

void LimitBytes(QLineEdit* Edit, int Bytes)
{
    // textEdited fires only for the user's edits, not for setText, so the cut below does not call
    // itself again and a longer text loaded by code stays whole. Example at 20 bytes: ten kanji
    // fill the edit, an eleventh makes 22 bytes, and the text is cut back to 20 bytes with the
    // caret kept, clamped to the new length.
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit, Bytes](const QString& Text) {
        if (Cp932Width(Text) > Bytes) {
            const int Cursor = Edit->cursorPosition();
            Edit->setText(MbcsLeft(Text, Bytes));
            Edit->setCursorPosition(std::min(Cursor, static_cast<int>(Edit->text().size())));
        }
    });
}

void ShowChosenOption(QRadioButton* And, QRadioButton* Or)
{
    // The plain colour comes from the button's window palette, so both captions match the dialog's
    // text colour.
    const QColor Plain = And->window()->palette().color(QPalette::WindowText);
    SetCaptionColor(And, And->isChecked() ? QColor(0, 0, 255) : Plain);
    SetCaptionColor(Or, Or->isChecked() ? QColor(0, 0, 255) : Plain);
}

void FocusAtEnd(QWidget* Widget)
{
    Widget->setFocus(Qt::TabFocusReason);
    if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
        Edit->deselect();
        Edit->setCursorPosition(static_cast<int>(Edit->text().size()));
    }
}

// The label belongs to Group; its & accelerator puts the focus on Buddy.
QLabel* BuddyLabel(QGroupBox* Group, const QString& Text, QWidget* Buddy)
{
    auto* Label = new QLabel(Text, Group);
    Label->setBuddy(Buddy);
    return Label;
}

void AddNameRows(QGridLayout* Grid, int Row, QLineEdit* Corp, QLineEdit* CorpKanji, QLineEdit* Name,
                 QLineEdit* NameKanji)
{
    // The labels belong to the grid's group box; when the grid is not inside one, Group is null
    // and the labels are created without a parent before the grid adds them.
    auto* Group = qobject_cast<QGroupBox*>(Grid->parentWidget());
    Grid->addWidget(BuddyLabel(Group, QStringLiteral("会社名カナ"), Corp), Row, 0);
    Grid->addWidget(Corp, Row, 1);
    Grid->addWidget(BuddyLabel(Group, QStringLiteral("漢字"), CorpKanji), Row, 2);
    Grid->addWidget(CorpKanji, Row, 3);
    Grid->addWidget(BuddyLabel(Group, QStringLiteral("名前カナ"), Name), Row + 1, 0);
    Grid->addWidget(Name, Row + 1, 1);
    Grid->addWidget(BuddyLabel(Group, QStringLiteral("漢字"), NameKanji), Row + 1, 2);
    Grid->addWidget(NameKanji, Row + 1, 3);
    // The two edit columns keep at least 160 pixels, however narrow the caller's own rows are.
    Grid->setColumnMinimumWidth(1, 160);
    Grid->setColumnMinimumWidth(3, 160);
}

void LayOutDialog(QDialog* Dialog, QGroupBox* Conditions, QRadioButton* And, QRadioButton* Or, QPushButton* Search,
                  QPushButton* Clear, QPushButton* Cancel)
{
    auto* Options = new QGroupBox(QStringLiteral("オプション"), Dialog);
    auto* OptionLayout = new QVBoxLayout(Options);
    OptionLayout->addWidget(And);
    OptionLayout->addWidget(Or);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    for (QPushButton* Button : {Search, Clear, Cancel}) {
        Buttons->addWidget(Button);
        // A focused button takes Enter as its click, so Enter on a button presses it.
        Button->setAutoDefault(true);
    }
    // The layout is given to Dialog itself, so this is called once per dialog, after the condition
    // group is complete.
    auto* Layout = new QVBoxLayout(Dialog);
    Layout->addWidget(Conditions);
    Layout->addWidget(Options);
    Layout->addLayout(Buttons);
    KeepContentSize(Layout);
}

} // namespace SearchParts
