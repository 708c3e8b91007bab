/*
 * Provides a page-jump dialog with a small up-down control made of two arrow buttons. TUpDown
 * holds a position kept inside Min..Max: clicks step it by one and emit Clicked, while KeyStep and
 * Stepped let the dialog turn arrow and page keys into clamped steps. TPageJump shows the total
 * and current pages, keeps its edit and the up-down in step, and remembers LastValidPage so a bad
 * entry reverts to it. The event filter on the edit commits the text on focus loss or Enter. The
 * dialog ends with 1 from its decide button and with 2 from cancel or Escape; the chosen page is
 * read from the up-down's position.
 */
#include "calls/PgJump.h"

#include "calls/HisSchCond.h"
#include "main/common/CommonText.h"
#include "platform/ui/DialogHints.h"
#include "platform/ui/FieldKinds.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TUpDown::TUpDown(QWidget* Parent) : QWidget(Parent)
{
    btnUp = new QToolButton(this);
    btnDown = new QToolButton(this);
    btnUp->setArrowType(Qt::UpArrow);
    btnDown->setArrowType(Qt::DownArrow);
    for (QToolButton* Button : {btnUp, btnDown}) {
        // NoFocus keeps a click from taking the focus away from the edit.
        Button->setFocusPolicy(Qt::NoFocus);
        // Holding a button down repeats the step.
        Button->setAutoRepeat(true);
        Button->setFixedSize(16, 11);
    }
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(btnUp);
    Layout->addWidget(btnDown);
    connect(btnUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetRange(int Min, int Max)
{
    FMin = Min;
    // A Max below Min collapses the range, so SetRange(1, 0) gives 1..1. The position is clamped
    // again into the new range.
    FMax = std::max(Min, Max);
    SetPosition(FPosition);
}

void TUpDown::SetPosition(int Value)
{
    FPosition = std::clamp(Value, FMin, FMax);
}

void TUpDown::Step(int Delta)
{
    // The sum is taken in 64 bits so a step next to the int limits cannot overflow. A step out of
    // range changes nothing and emits nothing, so the up button is silent at Max.
    const qint64 Wanted = static_cast<qint64>(FPosition) + Delta;
    if (Wanted < FMin || Wanted > FMax)
        return;
    FPosition = static_cast<int>(Wanted);
    emit Clicked(FPosition);
}

// 0 means the key is not a step key.
int TUpDown::KeyStep(int Key)
{
    switch (Key) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return 10;
    case Qt::Key_PageDown:
        return -10;
    default:
        return 0;
    }
}

// Unlike Step, this clamps instead of refusing: at 95 in 1..100, Page Up (+10) answers 100.
int TUpDown::Stepped(int Delta) const
{
    return static_cast<int>(std::clamp<qint64>(static_cast<qint64>(FPosition) + Delta, FMin, FMax));
}

TPageJump::TPageJump(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("PageJump"));
    setWindowTitle(QStringLiteral("ページジャンプ"));
    auto Panel = [this](const char* Name) {
        auto* Label = new QLabel(this);
        Label->setObjectName(QLatin1String(Name));
        Label->setFrameShape(QFrame::Panel);
        Label->setFrameShadow(QFrame::Sunken);
        Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label->setMinimumWidth(80);
        return Label;
    };
    pnlTotal = Panel("pnlTotal");
    pnlNow = Panel("pnlNow");
    edtJump = new QLineEdit(this);
    edtJump->setObjectName(QStringLiteral("edtJump"));
    // MakeField with Digits shapes the edit for number entry.
    MakeField(edtJump, TFieldKind::Digits);
    edtJump->setAlignment(Qt::AlignRight);
    edtJump->setMinimumWidth(64);
    udJump = new TUpDown(this);
    udJump->setObjectName(QStringLiteral("udJump"));
    btnDecision = new QPushButton(QStringLiteral("決定(&S)"), this);
    btnDecision->setObjectName(QStringLiteral("btnDecision"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* Group = new QGroupBox(QStringLiteral("表示するページを指定してください"), this);
    auto* Grid = new QGridLayout(Group);
    Grid->addWidget(new QLabel(QStringLiteral("総ページ数"), Group), 0, 0);
    Grid->addWidget(pnlTotal, 0, 1);
    Grid->addWidget(new QLabel(QStringLiteral("現在のページ"), Group), 1, 0);
    Grid->addWidget(pnlNow, 1, 1);
    auto* JumpLabel = new QLabel(QStringLiteral("ジャンプページ"), Group);
    JumpLabel->setBuddy(edtJump);
    Grid->addWidget(JumpLabel, 2, 0);
    auto* Jump = new QHBoxLayout;
    Jump->setSpacing(0);
    Jump->addWidget(edtJump);
    Jump->addWidget(udJump);
    Grid->addLayout(Jump, 2, 1);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnDecision);
    Buttons->addWidget(btnCancel);
    auto* Layout = new QVBoxLayout(this);
    KeepContentSize(Layout);
    Layout->addWidget(Group);
    Layout->addLayout(Buttons);
    btnDecision->setAutoDefault(true);
    btnCancel->setAutoDefault(true);

    edtJump->installEventFilter(this);
    connect(udJump, &TUpDown::Clicked, this, &TPageJump::udJumpClick);
    connect(btnDecision, &QPushButton::clicked, this, [this] {
        // An accelerator press leaves the focus in the edit: take what it holds first.
        edtJumpExit();
        // The result codes are 1 and 2, not QDialog's Accepted and Rejected.
        done(1);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TPageJump::reject()
{
    // Escape and closing the window give 2, the same as the cancel button, instead of QDialog's 0.
    done(2);
}

void TPageJump::SetPages(int Total, int Current)
{
    pnlTotal->setText(QString::number(Total));
    pnlNow->setText(QString::number(Current));
    // With Total 5 and Current 9 the position becomes 5; with Total 0 the range is 1..1 and the
    // position 1. pnlNow still shows the Current that was passed in.
    udJump->SetRange(1, Total);
    udJump->SetPosition(Current);
    // The edit and LastValidPage take the clamped position, not the raw Current.
    edtJump->setText(QString::number(udJump->Position()));
    LastValidPage = udJump->Position();
}

void TPageJump::GetPage(int& Page) const
{
    Page = udJump->Position();
}

int TPageJump::Page() const
{
    return udJump->Position();
}

void TPageJump::edtJumpEnter()
{
    // Entering the edit takes the current position as the value to revert to.
    LastValidPage = udJump->Position();
}

void TPageJump::edtJumpExit()
{
    const QString Text = TrimBlanks(edtJump->text());
    bool Ok = false;
    const qint64 Number = Text.toLongLong(&Ok);
    // Blank text, text that differs from its digits-only form, a failed parse or a number outside
    // the range all revert both controls. For example, with 12 pages an entry of "15" falls back
    // to LastValidPage.
    if (Text.isEmpty() || Text != DigitsOnly(Text) || !Ok || Number < udJump->Min() || Number > udJump->Max()) {
        edtJump->setText(QString::number(LastValidPage));
        udJump->SetPosition(LastValidPage);
        return;
    }
    udJump->SetPosition(static_cast<int>(Number));
    LastValidPage = udJump->Position();
}

void TPageJump::udJumpClick(int Position)
{
    LastValidPage = Position;
    edtJump->setText(QString::number(Position));
    // Selecting the whole text lets the next keystroke replace the number.
    edtJump->selectAll();
}

bool TPageJump::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != edtJump)
        return QDialog::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::FocusIn:
        edtJumpEnter();
        break;
    case QEvent::FocusOut:
        edtJumpExit();
        break;
    case QEvent::KeyPress: {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        // The step is worked out before the switch; any key other than Enter that maps to 0 falls
        // through to the edit.
        const int Step = TUpDown::KeyStep(Key->key());
        switch (Key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const int Before = udJump->Position();
            edtJumpExit();
            // A changed number stays in the edit for a look; a second Enter confirms it.
            if (udJump->Position() == Before)
                btnDecision->setFocus(Qt::TabFocusReason);
            return true;
        }
        default:
            if (Step == 0)
                return false;
        }
        // Stepped clamps the step, and udJumpClick rewrites the edit even when the position stays
        // at a bound.
        udJump->SetPosition(udJump->Stepped(Step));
        udJumpClick(udJump->Position());
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}
