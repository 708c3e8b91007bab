/*
 * Implements the 範囲指定 dialog, which asks for a start and end position out of a total. Each
 * position is a TBox pairing a digit-only edit with a TUpDown; the up-down's position is the value
 * and the edit shows it. Changed is the one path that sets a value: it records Entered and pushes
 * the other box so start never exceeds end. BoxExit checks typed text on focus loss, on Enter and
 * on the decision button, and puts Entered back when the text is refused. The caller calls
 * SetRange before showing the dialog and GetRange after; done gives 1 for 決定 and 2 for cancel or
 * close.
 */
#include "transfer/common/RangeSpc.h"

#include "calls/PgJump.h"
#include "main/common/CommonText.h"
#include "main/common/HelpContext.h"
#include "platform/ui/FieldKinds.h"
#include "platform/ui/WindowScript.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRangeSpc::TRangeSpc(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("RangeSpc"));
    setWindowTitle(QStringLiteral("範囲指定"));
    SetHelpContext(this, 63);
    pnlTotal = new QLabel(this);
    pnlTotal->setObjectName(QStringLiteral("pnlTotal"));
    pnlTotal->setFrameShape(QFrame::Panel);
    pnlTotal->setFrameShadow(QFrame::Sunken);
    pnlTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pnlTotal->setMinimumWidth(80);
    // Each edit takes digits only and routes its focus and key events through eventFilter.
    const auto Edit = [this](const char* Name) {
        auto* Box = new QLineEdit(this);
        Box->setObjectName(QLatin1String(Name));
        MakeField(Box, TFieldKind::Digits);
        Box->setAlignment(Qt::AlignRight);
        Box->setMinimumWidth(64);
        Box->installEventFilter(this);
        return Box;
    };
    edtBegin = Edit("edtBegin");
    edtEnd = Edit("edtEnd");
    udBegin = new TUpDown(this);
    udBegin->setObjectName(QStringLiteral("udBegin"));
    udEnd = new TUpDown(this);
    udEnd->setObjectName(QStringLiteral("udEnd"));
    // FBegin and FEnd bind each edit to its up-down, so Changed and BoxExit can work on either box
    // alike.
    FBegin = {edtBegin, udBegin};
    FEnd = {edtEnd, udEnd};
    btnDecision = new QPushButton(QStringLiteral("決定(&S)"), this);
    btnDecision->setObjectName(QStringLiteral("btnDecision"));
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* Group = new QGroupBox(QStringLiteral("範囲を指定してください"), this);
    auto* Grid = new QGridLayout(Group);
    Grid->addWidget(new QLabel(QStringLiteral("総件数"), Group), 0, 0);
    Grid->addWidget(pnlTotal, 0, 1);
    int Row = 1;
    for (auto [Caption, Box] : {std::pair{"開始位置", &FBegin}, std::pair{"終了位置", &FEnd}}) {
        auto* Label = new QLabel(QString::fromUtf8(Caption), Group);
        Label->setBuddy(Box->Edit);
        Grid->addWidget(Label, Row, 0);
        auto* Pair = new QHBoxLayout;
        Pair->setSpacing(0);
        Pair->addWidget(Box->Edit);
        Pair->addWidget(Box->UpDown);
        Grid->addLayout(Pair, Row++, 1);
        // A structured binding cannot be captured by every compiler we build with: capture a copy.
        auto* Target = Box;
        // A click hands the new value to Changed, which keeps the start and end ordered.
        connect(Box->UpDown, &TUpDown::Clicked, this, [this, Target](int Value) { Changed(*Target, Value); });
    }
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(btnDecision);
    Buttons->addWidget(btnCancel);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Group);
    Layout->addLayout(Buttons);
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    btnDecision->setAutoDefault(true);
    btnCancel->setAutoDefault(true);
    connect(btnDecision, &QPushButton::clicked, this, [this] {
        // An accelerator press leaves the focus in a box, and a scripted answer fills a box that
        // never had it: take what a box holds first.
        for (TBox* Box : {&FBegin, &FEnd})
            if (Box->Edit->hasFocus() || Box->Edit->text() != QString::number(Box->UpDown->Position()))
                BoxExit(*Box);
        done(1);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    ScriptWindow(this);
}

void TRangeSpc::reject()
{
    // Esc or closing the window gives the same result, 2, as キャンセル.
    done(2);
}

void TRangeSpc::SetRange(int Start, int End, int Total)
{
    // Both boxes are limited to 1..Total before positions are set. In SetRange(5, 3, 10),
    // Changed(FBegin) raises the end from 3 to 5, and Changed(FEnd) then keeps 5..5.
    for (TBox* Box : {&FBegin, &FEnd})
        Box->UpDown->SetRange(1, Total);
    udBegin->SetPosition(Start);
    udEnd->SetPosition(End);
    Changed(FBegin, udBegin->Position());
    Changed(FEnd, udEnd->Position());
    pnlTotal->setText(QString::number(Total));
}

// Reads the up-downs, so text typed but not yet taken is ignored.
void TRangeSpc::GetRange(int& Start, int& End) const
{
    Start = udBegin->Position();
    End = udEnd->Position();
}

// Any object other than edtBegin maps to FEnd; eventFilter only passes the two edits.
TRangeSpc::TBox& TRangeSpc::BoxOf(QObject* Watched)
{
    return Watched == edtBegin ? FBegin : FEnd;
}

// If the start is set to 7 while the end is 4, the end becomes 7 and its text and Entered follow.
// Lowering the end below the start pulls the start down in the same way.
void TRangeSpc::Changed(TBox& Box, int Value)
{
    Box.UpDown->SetPosition(Value);
    // A stepped or taken value is the box's value from now on: a refused text later puts it back.
    Box.Entered = Box.UpDown->Position();
    if (&Box == &FBegin) {
        if (udEnd->Position() < udBegin->Position()) {
            udEnd->SetPosition(udBegin->Position());
            edtEnd->setText(QString::number(udEnd->Position()));
            FEnd.Entered = udEnd->Position();
        }
    } else if (udEnd->Position() < udBegin->Position()) {
        udBegin->SetPosition(udEnd->Position());
        edtBegin->setText(QString::number(udBegin->Position()));
        FBegin.Entered = udBegin->Position();
    }
    Box.Edit->setText(QString::number(Box.UpDown->Position()));
}

bool TRangeSpc::BoxExit(TBox& Box)
{
    // Text is refused when empty, not all digits, out of 64-bit range, or outside Min..Max. qint64
    // lets a long digit string be compared with the range instead of overflowing int. A refused
    // "0" with range 1..10 puts back Entered.
    const QString Text = TrimBlanks(Box.Edit->text());
    bool Ok = false;
    const qint64 Number = Text.toLongLong(&Ok);
    if (Text.isEmpty() || Text != DigitsOnly(Text) || !Ok || Number < Box.UpDown->Min() || Number > Box.UpDown->Max()) {
        Box.Edit->setText(QString::number(Box.Entered));
        Box.UpDown->SetPosition(Box.Entered);
        return false;
    }
    Box.Edit->selectAll();
    // Returns true only when the accepted value differs from the one held before.
    const int Before = Box.Entered;
    Changed(Box, static_cast<int>(Number));
    return Box.UpDown->Position() != Before;
}

bool TRangeSpc::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != edtBegin && Watched != edtEnd)
        return QDialog::eventFilter(Watched, Event);
    TBox& Box = BoxOf(Watched);
    switch (Event->type()) {
    case QEvent::FocusIn:
        // Focus entry snapshots the value that a refused text later restores.
        Box.Entered = Box.UpDown->Position();
        break;
    case QEvent::FocusOut:
        BoxExit(Box);
        break;
    case QEvent::KeyPress: {
        const auto* Key = static_cast<QKeyEvent*>(Event);
        const int Step = TUpDown::KeyStep(Key->key());
        switch (Key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A refused or unchanged entry moves the focus on, from start to end and from end to
            // 決定. A changed value keeps the focus. Returning true keeps the key from the edit and
            // from the dialog's default button.
            if (!BoxExit(Box))
                (&Box == &FBegin ? static_cast<QWidget*>(edtEnd) : btnDecision)->setFocus(Qt::TabFocusReason);
            return true;
        default:
            // Keys without a step go on to the edit as usual.
            if (Step == 0)
                return false;
        }
        // The stepped value passes through Changed, so the order rule and the edit's text are
        // kept.
        Changed(Box, Box.UpDown->Stepped(Step));
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(Watched, Event);
}
