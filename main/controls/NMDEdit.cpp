#include "main/controls/NMDEdit.h"

#include "main/common/CommonText.h"
#include "platform/text/Cp932.h"
#include "platform/ui/KeysFirst.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolTip>
#include <QValidator>
#include <QWindow>

namespace {

const char* const ByteLimitProperty = "MaxBytes";
const char* const KanaPreEditProperty = "KanaPreEdit";

// How long a composition given up may still come back as a result. fcitx5 sends it at once, from
// inside the reset; IBus's engine sends it a moment later, to whichever control then has the focus.
constexpr int LateCommitMilliseconds = 1000;

// A reading this long is no name; the owner is not asked about it.
constexpr int MaxReadingBytes = 30;

// How long the note on a name cut at the edit's width stays up, unless the user types on.
constexpr int CutNoteMilliseconds = 6000;

TNameReadingLookup NameReadingLookup;

// Kanji: what a kana field never takes from a conversion.
bool HasKanji(const QString& Text)
{
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if ((U >= 0x3400 && U <= 0x9FFF) || (U >= 0xF900 && U <= 0xFAFF) || U == 0x3005 || U == 0x3006 ||
            C.isSurrogate())
            return true;
    }
    return false;
}

// Full-width katakana in a composition is the input method's katakana conversion (F7), no kana
// still being typed.
bool IsKatakana(const QString& Text)
{
    for (const QChar C : Text)
        if (C.unicode() >= 0x30A1 && C.unicode() <= 0x30FA)
            return true;
    return false;
}

// Whether the input method shows part of the composition as a conversion: it marks the segment
// under conversion with the highlight colours, the text still typed only with an underline.
bool HasConvertedSegment(const QInputMethodEvent& Event)
{
    for (const QInputMethodEvent::Attribute& Part : Event.attributes()) {
        if (Part.type != QInputMethodEvent::TextFormat || Part.length <= 0)
            continue;
        const QTextFormat Format = qvariant_cast<QTextFormat>(Part.value);
        if (Format.hasProperty(QTextFormat::BackgroundBrush) && Format.background().style() != Qt::NoBrush)
            return true;
    }
    return false;
}

// The reading an input method passes with its text, where it passes one.
QString RubyOf(const QInputMethodEvent& Event)
{
    QString Ruby;
    for (const QInputMethodEvent::Attribute& Part : Event.attributes())
        if (Part.type == QInputMethodEvent::Ruby)
            Ruby += Part.value.toString();
    return Ruby;
}

// Drops, for a short while, a result equal to a composition the program gave up: input methods
// answer a reset by committing what was open, which must not land in this or the next control.
class TLateCommitFilter : public QObject
{
public:
    explicit TLateCommitFilter(const QString& Text) : QObject(QCoreApplication::instance()), FText(Text)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(LateCommitMilliseconds, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() != QEvent::InputMethod || FDone)
            return false;
        auto* Input = static_cast<QInputMethodEvent*>(Event);
        if (Input->commitString() != FText || !Input->preeditString().isEmpty())
            return false;
        FDone = true;
        deleteLater();
        Input->accept();
        return true;
    }

private:
    QString FText;
    bool FDone = false;
};

void DropLateCommit(const QString& Text)
{
    if (!Text.isEmpty())
        new TLateCommitFilter(Text);
}

bool IsSpaceOnly(const QString& Text)
{
    if (Text.isEmpty())
        return false;
    for (const QChar C : Text)
        if (C != u' ' && C != QChar(0x3000))
            return false;
    return true;
}

// The reading without the characters that have no single-byte form.
QString SingleByteOnly(const QString& Text)
{
    QString Result;
    for (const QChar C : Text)
        if (Cp932CharWidth(C.unicode()) == 1)
            Result += C;
    return Result;
}

// Keeps an edit within its width in CP932 bytes the way a width-limited edit does: a change that
// would overflow it takes only what fits of what was typed or pasted, and a keystroke of which
// nothing fits is refused. The text around the insertion is never cut to make room.
class TByteLimitValidator : public QValidator
{
public:
    explicit TByteLimitValidator(QLineEdit* Edit) : QValidator(Edit), FEdit(Edit), FLast(Edit->text())
    {
        // Every text the edit takes, set or typed, is what the next change starts from.
        QObject::connect(Edit, &QLineEdit::textChanged, this, [this](const QString& Text) { FLast = Text; });
        Edit->installEventFilter(this);
    }

    // Only what the user puts in is held to the width: a stored text the program shows may be
    // longer, and is shown whole.
    bool eventFilter(QObject*, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::ContextMenu: // its paste runs inside the menu
        case QEvent::Drop:
        case QEvent::MouseButtonRelease: // the selection's paste of X11
            if (!FUserInput) {
                FUserInput = true;
                QTimer::singleShot(0, this, [this] { FUserInput = false; });
            }
            break;
        default:
            break;
        }
        return false;
    }

    State validate(QString& Input, int& Position) const override
    {
        if (!FUserInput)
            return Acceptable;
        const int Limit = ByteLimit(FEdit);
        const int Width = Cp932Width(Input);
        if (Limit <= 0 || Width <= Limit || Width <= Cp932Width(FLast))
            return Acceptable;
        // What the change put in: Input is FLast with a middle part replaced.
        qsizetype Head = 0;
        while (Head < Input.size() && Head < FLast.size() && Input[Head] == FLast[Head])
            ++Head;
        qsizetype Tail = 0;
        while (Tail < Input.size() - Head && Tail < FLast.size() - Head &&
               Input[Input.size() - 1 - Tail] == FLast[FLast.size() - 1 - Tail])
            ++Tail;
        const QString Before = Input.left(Head);
        const QString After = Input.right(Tail);
        const QString Inserted = Input.mid(Head, Input.size() - Head - Tail);
        const QString Fits = Cp932Left(Inserted, Limit - Cp932Width(Before + After));
        if (Fits.isEmpty())
            return Invalid;
        Input = Before + Fits + After;
        Position = static_cast<int>(Before.size() + Fits.size());
        QApplication::beep();
        return Acceptable;
    }

private:
    QLineEdit* FEdit;
    QString FLast;
    bool FUserInput = false;
};

} // namespace

void SetByteLimit(QLineEdit* Edit, int MaxBytes)
{
    if (!Edit)
        return;
    const bool Had = Edit->property(ByteLimitProperty).isValid();
    Edit->setProperty(ByteLimitProperty, MaxBytes);
    if (Had)
        return;
    Edit->setValidator(new TByteLimitValidator(Edit));
    // A keystroke the full edit refuses is heard, as the edit of the platform beeps.
    QObject::connect(Edit, &QLineEdit::inputRejected, Edit, [] { QApplication::beep(); });
}

int ByteLimit(const QLineEdit* Edit)
{
    return Edit ? Edit->property(ByteLimitProperty).toInt() : 0;
}

void SetNameReadingLookup(TNameReadingLookup Lookup)
{
    NameReadingLookup = std::move(Lookup);
}

bool CommitAsHalfKana(QWidget* Edit, const QInputMethodEvent* Input)
{
    const QString Commit = Input->commitString();
    const QString PreEdit = Input->preeditString();
    QString Kana = Commit;
    if (HasKanji(Commit))
        Kana = Edit->property(KanaPreEditProperty).toString(); // nothing known: the conversion is refused
    if (!Commit.isEmpty())
        Edit->setProperty(KanaPreEditProperty, QVariant());
    if (IsReadingText(PreEdit))
        Edit->setProperty(KanaPreEditProperty, PreEdit);
    const QString Half = ReadingToHalfKana(Kana);
    if (Half == Commit)
        return false;
    QInputMethodEvent Converted(PreEdit, Input->attributes());
    Converted.setCommitString(Half, Input->replacementStart(), Input->replacementLength());
    QCoreApplication::sendEvent(Edit, &Converted);
    return true;
}

bool SyllableBoundary(const QByteArray& Reading, bool& RomajiPending)
{
    if (Reading.isEmpty())
        return false;
    const auto At = [&](qsizetype FromEnd) {
        return FromEnd < Reading.size() ? static_cast<unsigned char>(Reading.at(Reading.size() - 1 - FromEnd)) : 0;
    };
    const unsigned char C = At(0);
    const unsigned char P = At(1);
    const unsigned char Q = At(2);
    bool Post = false;
    if (RomajiPending && Reading.size() > 1) {
        if (C == 'h') {
            Post = P == 'c' || P == 's' || P == 't' || P == 'w' ? false : P == 'h' ? Q == 'h' : true;
        } else if (C == 't') {
            Post = P == 'l' ? false : P == 't' ? Q == 't' : true;
        } else if (C == 'y') {
            if (P == 'a' || P == 'e' || P == 'i' || P == 'o' || P == 'u' || P == 'v' || P == 'w')
                Post = true;
            else
                Post = P == 'y' && Q == 'y';
        } else if (C >= 0xAC && C <= 0xDF) {
            Post = true;
        } else {
            Post = C != P || Q == C;
        }
    } else if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z')) {
        RomajiPending = true;
        return false;
    } else {
        Post = true;
    }
    if (Post)
        RomajiPending = false;
    return Post;
}

TNMDEdit::TNMDEdit(QWidget* Parent) : QLineEdit(Parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!KeepsReading())
            return;
        // Only the user's own emptying clears the reading: text the input method takes out to
        // re-convert it comes back with the same reading.
        if (Text.isEmpty() && !(Composing() && FReconverting))
            SetReading(QString());
        if (FSteppingHistory)
            return;
        // The program's own text leaves nothing to undo: the history starts again from it.
        if (isUndoAvailable() || isRedoAvailable())
            FHistory.Changed(Text, FAssociate->text());
        else
            FHistory.Restart(Text, FAssociate->text());
    });
}

bool TNMDEdit::KeepsReading() const
{
    return FInputType == TInputKind::itKanji && FAssociate;
}

void TNMDEdit::SetReading(const QString& Reading)
{
    if (!FAssociate || FAssociate->text() == Reading)
        return;
    FOwnReadingChange = true;
    FAssociate->setText(Reading);
    FOwnReadingChange = false;
}

QString TNMDEdit::ReadingWithin(const QString& Reading) const
{
    const int Limit = ByteLimit(FAssociate);
    return Limit > 0 ? TNameReading::ReadingLeft(Reading, Limit) : Reading;
}

void TNMDEdit::ShowCutNote(const TNameFit& Fit)
{
    if (!Fit.Cut())
        return;
    QApplication::beep();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), TNameReading::Note(Fit), this, QRect(), CutNoteMilliseconds);
}

void TNMDEdit::StepHistory(bool Back)
{
    FSteppingHistory = true;
    if (Back)
        undo();
    else
        redo();
    bool Found = false;
    const QString Reading = FHistory.Step(text(), Back, Found);
    if (Found)
        SetReading(Reading);
    FSteppingHistory = false;
}

void TNMDEdit::PasteName()
{
    QString Pasted = QGuiApplication::clipboard()->text();
    Pasted = Pasted.left(Pasted.indexOf(u'\n') < 0 ? Pasted.size() : Pasted.indexOf(u'\n'));
    Pasted.remove(u'\r');
    if (Pasted.isEmpty() || isReadOnly())
        return;
    // Pasted kana read as themselves; of anything else the reading is not known and stays as it was.
    const QString Reading = IsReadingText(Pasted) ? ReadingToHalfKana(Pasted) : QString();
    PutName(Pasted, Reading, !Reading.isEmpty(), nullptr);
}

void TNMDEdit::PutName(const QString& Name, const QString& Reading, bool ReadingKnown, const TSpan* Replaced)
{
    // The part of the name replaced: the selection, or what a composition just given up had replaced.
    const int From = Replaced ? Replaced->From : hasSelectedText() ? selectionStart() : cursorPosition();
    const int Length = Replaced ? Replaced->Length : hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const QString Before = Replaced ? Replaced->Name : text();
    const QString BeforeReading = FAssociate->text();
    const QString Staying = TNameReading::ReadingAfter(Before, BeforeReading, From, Length, QString());
    const int NameLimit = ByteLimit(this);
    const int ReadingLimit = ByteLimit(FAssociate);
    const TNameFit Fit =
        TNameReading::Fit(Name, ReadingKnown ? Reading : QString(), NameLimit > 0 ? Room() : INT_MAX,
                          ReadingKnown && ReadingLimit > 0 ? ReadingLimit - Cp932Width(Staying) : INT_MAX,
                          NameLimit > 0 ? NameLimit : INT_MAX);
    if (ReadingKnown)
        SetReading(ReadingWithin(TNameReading::ReadingAfter(Before, BeforeReading, From, Length, Fit.Reading)));
    if (!Fit.Name.isEmpty() || hasSelectedText())
        insert(Fit.Name);
    FHistory.Changed(text(), FAssociate->text());
    ShowCutNote(Fit);
}

TNMDEdit::~TNMDEdit()
{
    ClearKeysFirst(this);
    RaiseConvertNeed(FNameKind, false, QString());
}

void TNMDEdit::SetAssociate(QLineEdit* Value)
{
    if (Value == this)
        return;
    if (FAssociate)
        disconnect(FAssociate, &QLineEdit::textChanged, this, nullptr);
    FAssociate = Value;
    if (!FAssociate)
        return;
    FHistory.Restart(text(), FAssociate->text());
    // The reading edited by itself goes with the name as it stands.
    connect(FAssociate, &QLineEdit::textChanged, this, [this](const QString& Reading) {
        if (!FOwnReadingChange && !FSteppingHistory)
            FHistory.ReadingChanged(Reading);
    });
}

int TNMDEdit::BytesBefore(int Position) const
{
    return Cp932Width(text().left(Position));
}

int TNMDEdit::PositionOfByte(int Bytes) const
{
    const QString Text = text();
    int Count = 0;
    int Position = 0;
    while (Position < Text.size() && Count < Bytes) {
        const int Length = Text.at(Position).isHighSurrogate() && Position + 1 < Text.size() ? 2 : 1;
        Count += Cp932Width(Text.mid(Position, Length));
        Position += Length;
    }
    return Position;
}

int TNMDEdit::XPSelStart() const
{
    return BytesBefore(hasSelectedText() ? selectionStart() : cursorPosition());
}

void TNMDEdit::SetXPSelStart(int Value)
{
    setCursorPosition(PositionOfByte(Value));
}

int TNMDEdit::XPSelLength() const
{
    if (!hasSelectedText())
        return 0;
    return Cp932Width(selectedText());
}

void TNMDEdit::SetXPSelLength(int Value)
{
    const int Start = XPSelStart();
    const int From = PositionOfByte(Start);
    setSelection(From, PositionOfByte(Start + Value) - From);
}

void TNMDEdit::RaiseConvertNeed(TNameDicKind Kind, bool Show, const QString& Value)
{
    if (OnConvertNeed)
        OnConvertNeed(this, Kind, Show, Value);
}

bool TNMDEdit::event(QEvent* Event)
{
    if (Event->type() == TWindowMessageEvent::EventType()) {
        const auto* Message = static_cast<TWindowMessageEvent*>(Event);
        if (Message->Msg == WM_NMDEDIT_CONVERT) {
            RaiseConvertNeed(FNameKind, FShowFlag, FReading);
            return true;
        }
    }
    return QLineEdit::event(Event);
}

void TNMDEdit::StartComposition(const QString& PreEdit)
{
    FCancelled.clear();
    FCompositionIdle = false;
    FRomajiPending = false;
    FReading.clear();
    FReadingPreEdit.clear();
    // A composition that begins converted over text of the edit (the selection, or what the input
    // method has just deleted) re-converts that text. Any other never begins converted: one that does
    // is the rest of a result the input method committed in pieces, whose reading went to the
    // Associate with the first piece.
    FReconverting = !IsReadingText(PreEdit) && (hasSelectedText() || FAssociateBeforeDeletion);
    // The edit drops its selection as soon as the composition starts: which part of the name the
    // result replaces, and so which part of the reading, has to be known now.
    FSpan = {.Name = text(),
             .From = hasSelectedText() ? selectionStart() : cursorPosition(),
             .Length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0};
    if (FAssociateBeforeDeletion && FDeleted.Length > 0) {
        FSpan = FDeleted;
        if (FReconverting && FAssociate)
            SetReading(*FAssociateBeforeDeletion);
    }
    FAssociateBeforeDeletion.reset();
    FContinued = !FReconverting && !FAppended.isEmpty() && !IsReadingText(PreEdit);
    if (FContinued)
        return;
    FAppended.clear();
    FNameKind = text().left(hasSelectedText() ? selectionStart() : cursorPosition()).trimmed().isEmpty()
                    ? TNameDicKind::nkLineage
                    : TNameDicKind::nkFirst;
}

void TNMDEdit::CompositionReading(const QInputMethodEvent& Event)
{
    const QString PreEdit = Event.preeditString();
    FPreEdit = PreEdit;
    const QString Ruby = RubyOf(Event);
    const bool Kana = !Ruby.isEmpty() || IsReadingText(PreEdit);
    if (Kana) {
        const QString Reading = ReadingToHalfKana(Ruby.isEmpty() ? PreEdit : Ruby);
        if (FContinued && !FAppended.isEmpty() && FAssociate) {
            // The rest of a name committed in pieces shows its kana again: the piece before has
            // only its own kana, and this part's reading follows with its own result.
            const QString Whole = FAssociate->text();
            if (FAppended.endsWith(Reading) && Whole.endsWith(Reading))
                FAssociate->setText(Whole.left(Whole.size() - Reading.size()));
            FAppended.clear();
        }
        FReading = Reading;
        FReadingPreEdit = PreEdit;
    }
    FShowFlag = Kana && !IsKatakana(PreEdit) && !HasConvertedSegment(Event);
    if (FReading.isEmpty() || Cp932Width(FReading) >= MaxReadingBytes)
        return;
    if (SyllableBoundary(Cp932Encode(FReading), FRomajiPending) || !FShowFlag)
        PostMessage(this, WM_NMDEDIT_CONVERT);
}

QString TNMDEdit::ResultReading(const QString& Result) const
{
    QString Reading = FReading;
    if (Result != FReadingPreEdit) {
        // Letters still waiting to become kana are no part of the reading of a converted name (a
        // prediction taken after "tanak" reads "ﾀﾅ", not "ﾀﾅk"); text committed as typed keeps them.
        while (!Reading.isEmpty() && Reading.back().unicode() < 0x80 && Reading.back().isLetter())
            Reading.chop(1);
        // A prediction was taken before its reading was typed out.
        if (NameReadingLookup && !Reading.isEmpty() && HasKanji(Result)) {
            if (const QString Known = NameReadingLookup(Result, Reading); Known.startsWith(Reading))
                Reading = Known;
        }
    }
    return SingleByteOnly(Reading);
}

int TNMDEdit::Room() const
{
    QString Staying = text();
    if (hasSelectedText())
        Staying.remove(selectionStart(), selectedText().size());
    return ByteLimit(this) - Cp932Width(Staying);
}

QString TNMDEdit::ReadingBase() const
{
    return FAssociate ? FAssociate->text() : QString();
}

TNameFit TNMDEdit::FitResult(QInputMethodEvent* Event, QString& Reading, bool ReadingKnown)
{
    const QString Result = Event->commitString();
    const int NameLimit = ByteLimit(this);
    const int ReadingLimit = ByteLimit(FAssociate);
    // The reading the result's own reading goes in beside.
    const int ReadingRoom =
        ReadingKnown && KeepsReading() && ReadingLimit > 0
            ? ReadingLimit -
                  Cp932Width(TNameReading::ReadingAfter(FSpan.Name, ReadingBase(), FSpan.From, FSpan.Length, QString()))
            : INT_MAX;
    const TNameFit Fit = TNameReading::Fit(Result, ReadingKnown ? Reading : QString(), NameLimit > 0 ? Room() : INT_MAX,
                                           ReadingRoom, NameLimit > 0 ? NameLimit : INT_MAX);
    if (!Fit.Cut() && Fit.Reading == (ReadingKnown ? Reading : QString()))
        return Fit;
    Event->setCommitString(Fit.Name, Event->replacementStart(), Event->replacementLength());
    if (ReadingKnown)
        Reading = Fit.Reading;
    return Fit;
}

void TNMDEdit::EndComposition(bool Committed, const QString& Reading, bool ReadingKnown)
{
    RaiseConvertNeed(FNameKind, false, QString());
    FAppended.clear();
    if (Committed && KeepsReading() && FReconverting) {
        // A re-converted text keeps its reading, unless the user spelled it out again or took plain
        // kana: then that is the reading of the part it replaced.
        if (ReadingKnown && !Reading.isEmpty())
            SetReading(ReadingWithin(
                TNameReading::ReadingAfter(FSpan.Name, ReadingBase(), FSpan.From, FSpan.Length, Reading)));
    } else if (!Committed && FReconverting && FAssociate && text().isEmpty()) {
        SetReading(QString()); // the re-conversion was given up and took the text with it
    } else if (Committed && KeepsReading()) {
        FAppended = Reading;
        const int Length = FContinued ? 0 : FSpan.Length;
        const int From = FContinued ? cursorPosition() : FSpan.From;
        const QString Name = FContinued ? text() : FSpan.Name;
        SetReading(ReadingWithin(TNameReading::ReadingAfter(Name, ReadingBase(), From, Length, Reading)));
    }
    FContinued = false;
    FReconverting = false;
    FCompositionIdle = true;
    FPreEdit.clear();
}

void TNMDEdit::AppendToAssociate(const QString& Text)
{
    if (!FAssociate || Text.isEmpty())
        return;
    SetReading(ReadingWithin(FAssociate->text() + Text));
}

void TNMDEdit::TakeCommit(QInputMethodEvent* Event)
{
    // Qt commits an open composition itself when the application loses the activation, just before
    // the edit loses the focus; what the result changed is kept until the event loop turns again,
    // so that leaving can give it up.
    FBeforeCommit = {.Kept = true,
                     .Text = text(),
                     .Cursor = cursorPosition(),
                     .Associate = FAssociate ? FAssociate->text() : QString(),
                     .Composition = Event->commitString()};
    QTimer::singleShot(0, this, [this] { FBeforeCommit.Kept = false; });
    TakeResult(Event);
}

void TNMDEdit::TakeResult(QInputMethodEvent* Event)
{
    const QString Result = Event->commitString();
    if (const QString Ruby = RubyOf(*Event); !Ruby.isEmpty() || (FReconverting && IsReadingText(Result))) {
        // The input method's own reading of the result, or plain kana that read as themselves.
        FReading = ReadingToHalfKana(Ruby.isEmpty() ? Result : Ruby);
        FReadingPreEdit = Result;
    }
    // A re-conversion shows no kana unless the user spells the text out again.
    const bool Known = !FReconverting || !FReadingPreEdit.isEmpty();
    QString Reading = ResultReading(Result);
    const TNameFit Fit = FitResult(Event, Reading, Known);
    EndComposition(true, Reading, Known);
    // After the owner closed its list: a window closing takes any tooltip with it.
    ShowCutNote(Fit);
}

void TNMDEdit::UndoCommitOfFocusChange()
{
    if (!FBeforeCommit.Kept)
        return;
    FBeforeCommit.Kept = false;
    setText(FBeforeCommit.Text);
    setCursorPosition(FBeforeCommit.Cursor);
    if (FAssociate)
        SetReading(FBeforeCommit.Associate);
    FAppended.clear();
    DropLateCommit(FBeforeCommit.Composition);
}

void TNMDEdit::inputMethodEvent(QInputMethodEvent* Event)
{
    // The kana edit holds the reading as the directory keeps it, whatever form the input method gives.
    if (FInputType == TInputKind::itKana && CommitAsHalfKana(this, Event)) {
        Event->accept();
        return;
    }
    const QString Commit = Event->commitString();
    const QString PreEdit = Event->preeditString();
    if (FCompositionIdle && Commit.isEmpty() && PreEdit.isEmpty() && Event->replacementLength() > 0 && FAssociate) {
        // Text the input method deletes, perhaps to show it again as a conversion at once.
        FAssociateBeforeDeletion = FAssociate->text();
        FDeleted = {
            .Name = text(), .From = cursorPosition() + Event->replacementStart(), .Length = Event->replacementLength()};
        QLineEdit::inputMethodEvent(Event);
        return;
    }
    if (PreEdit.isEmpty())
        FAssociateBeforeDeletion.reset();

    if (!Commit.isEmpty() && !PreEdit.isEmpty()) {
        // The input method finished one name and went straight on with the next in the same event.
        // The finished name goes into the edit first, so that the next one starts behind it: as a
        // given name after a family name, and appending to the reading instead of replacing it.
        QInputMethodEvent Finished;
        Finished.setCommitString(Commit, Event->replacementStart(), Event->replacementLength());
        inputMethodEvent(&Finished);
        QInputMethodEvent Next(PreEdit, Event->attributes());
        inputMethodEvent(&Next);
        Event->accept();
        return;
    }

    if (FCompositionIdle && PreEdit.isEmpty() && !Commit.isEmpty()) {
        if (Commit == FCancelled) {
            // The input method's answer to a composition the edit gave up.
            FCancelled.clear();
            Event->accept();
            return;
        }
        // A result with no composition before it: a space between family and given name, or text
        // the input method passed straight through.
        if (IsSpaceOnly(Commit)) {
            FAppended.clear();
            // A full edit refuses the space, and the reading takes none either.
            if (FInputType == TInputKind::itKanji && (ByteLimit(this) <= 0 || Cp932Width(Commit) <= Room()))
                AppendToAssociate(QStringLiteral(" "));
        } else {
            StartComposition(Commit);
            if (IsReadingText(Commit)) {
                FReading = ReadingToHalfKana(Commit);
                FReadingPreEdit = Commit;
            }
            TakeResult(Event);
        }
        QLineEdit::inputMethodEvent(Event);
        if (KeepsReading())
            FHistory.Changed(text(), FAssociate->text());
        return;
    }

    if (FCompositionIdle && !PreEdit.isEmpty())
        StartComposition(PreEdit);
    if (!FCompositionIdle && !Commit.isEmpty())
        TakeCommit(Event);
    QLineEdit::inputMethodEvent(Event);
    if (!FCompositionIdle) {
        if (!PreEdit.isEmpty())
            CompositionReading(*Event);
        else if (Commit.isEmpty())
            EndComposition(false, QString(), false); // the composition was given up: no name, no reading
    }
    // A result that left the name as it was may still have changed its reading.
    if (KeepsReading() && FCompositionIdle)
        FHistory.Changed(text(), FAssociate->text());
}

bool TNMDEdit::OwnerKey(int Key)
{
    if (FCompositionIdle || !OnConvertKeyDown)
        return false;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    unsigned Code = static_cast<unsigned>(Key);
    bool Handled = false;
    OnConvertKeyDown(this, Code, Handled);
    return Handled;
}

void TNMDEdit::keyPressEvent(QKeyEvent* Event)
{
    // The owner's name list takes the keys that move in it while a name is being composed. Where
    // the input method takes keys first (X11), they come through SetKeysFirst instead.
    if (Event->modifiers() == Qt::NoModifier || Event->modifiers() == Qt::KeypadModifier) {
        if (OwnerKey(Event->key())) {
            Event->accept();
            return;
        }
    }
    if (KeepsReading() && FCompositionIdle && !isReadOnly()) {
        if (Event->matches(QKeySequence::Undo) || Event->matches(QKeySequence::Redo)) {
            StepHistory(Event->matches(QKeySequence::Undo));
            Event->accept();
            return;
        }
        if (Event->matches(QKeySequence::Paste)) {
            PasteName();
            Event->accept();
            return;
        }
    }
    if (!Event->text().isEmpty())
        FAppended.clear();
    FAssociateBeforeDeletion.reset();
    QLineEdit::keyPressEvent(Event);
}

void TNMDEdit::contextMenuEvent(QContextMenuEvent* Event)
{
    QMenu* Menu = createStandardContextMenu();
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    if (KeepsReading()) {
        // The menu's undo, redo and paste take the same road as their keys.
        for (QAction* Action : Menu->actions()) {
            const QString Name = Action->objectName();
            if (Name != u"edit-undo" && Name != u"edit-redo" && Name != u"edit-paste")
                continue;
            disconnect(Action, &QAction::triggered, this, nullptr);
            connect(Action, &QAction::triggered, this, [this, Name] {
                if (Name == u"edit-paste")
                    PasteName();
                else
                    StepHistory(Name == u"edit-undo");
            });
        }
    }
    Menu->popup(Event->globalPos());
}

void TNMDEdit::CancelComposition()
{
    if (FCompositionIdle)
        return;
    FCompositionIdle = true;
    FContinued = false;
    FCancelled = FPreEdit;
    FPreEdit.clear();
    // The pre-edit goes from the edit without a result; the input method, told to drop its
    // composition, may still answer with it as a result, which is then dropped.
    QInputMethodEvent Dropped;
    QLineEdit::inputMethodEvent(&Dropped);
    DropLateCommit(FCancelled);
    if (hasFocus())
        QGuiApplication::inputMethod()->reset();
}

bool TNMDEdit::eventFilter(QObject* Watched, QEvent* Event)
{
    // A click on another control of the window gives the composition up before Qt moves the focus,
    // which would commit it first. The window sees the press before any of its controls does.
    if (Event->type() == QEvent::MouseButtonPress && !FCompositionIdle && Watched == window()->windowHandle()) {
        const QPoint At = window()->mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
        QWidget* Target = window()->childAt(At);
        if (Target && Target != this && !isAncestorOf(Target))
            CancelComposition();
    }
    return QLineEdit::eventFilter(Watched, Event);
}

void TNMDEdit::focusInEvent(QFocusEvent* Event)
{
    FAppended.clear();
    SetKeysFirst(this, [this](int Key) { return OwnerKey(Key); });
    if (QWindow* Window = window()->windowHandle())
        Window->installEventFilter(this);
    QLineEdit::focusInEvent(Event);
}

void TNMDEdit::focusOutEvent(QFocusEvent* Event)
{
    ClearKeysFirst(this);
    if (QWindow* Window = window()->windowHandle())
        Window->removeEventFilter(this);
    RaiseConvertNeed(FNameKind, false, QString());
    if (Event->reason() == Qt::ActiveWindowFocusReason)
        UndoCommitOfFocusChange();
    if (!FCompositionIdle) {
        // Leaving the edit gives the unfinished name up. The focus has moved already: a reset now
        // would hand the composition to the next control, so the input method is not asked.
        FCompositionIdle = true;
        FContinued = false;
        DropLateCommit(FPreEdit);
        FPreEdit.clear();
        QInputMethodEvent Dropped;
        QLineEdit::inputMethodEvent(&Dropped);
    }
    QLineEdit::focusOutEvent(Event);
}

void TNMDEdit::InsertName(const QString& Kanji, const QString& Kana, bool NoSpace)
{
    const bool WasComposing = !FCompositionIdle;
    CancelComposition();
    QString OwnKanji = Kanji;
    QString OwnKana = Kana;
    if (!NoSpace && XPSelStart() == 0) {
        OwnKanji += QChar(0x3000);
        OwnKana += u' ';
    }
    if (KeepsReading()) {
        PutName(OwnKanji, OwnKana, true, WasComposing && !FReconverting ? &FSpan : nullptr);
    } else if (FInputType == TInputKind::itKanji) {
        const TNameFit Fit = TNameReading::Fit(OwnKanji, QString(), ByteLimit(this) > 0 ? Room() : INT_MAX);
        insert(Fit.Name);
        ShowCutNote(Fit);
    } else {
        // Chosen while the reading was typed into the kana edit: the name goes to the end of the
        // name edit, or replaces it when this edit is replaced whole; both are cut together.
        const bool Whole = text().isEmpty() || (hasSelectedText() && selectedText() == text());
        const QString NameBefore = FAssociate && !Whole ? FAssociate->text() : QString();
        const int NameLimit = ByteLimit(FAssociate);
        const int ReadingLimit = ByteLimit(this);
        const TNameFit Fit = TNameReading::Fit(
            OwnKanji, OwnKana, FAssociate && NameLimit > 0 ? NameLimit - Cp932Width(NameBefore) : INT_MAX,
            ReadingLimit > 0 ? Room() : INT_MAX, FAssociate && NameLimit > 0 ? NameLimit : INT_MAX);
        if (FAssociate)
            FAssociate->setText(NameBefore + Fit.Name);
        insert(Fit.Reading);
        ShowCutNote(Fit);
    }
    setCursorPosition(static_cast<int>(text().size()));
}
