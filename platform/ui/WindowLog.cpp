/*
 * Gathers the state of a window's controls for tests that drive the program from outside. CutTexts
 * walks every child visible to the window and collects overflowing texts, tool bars that hide
 * buttons, and the answers of checks attached by SetCutCheck. WindowBlocked compares the owner
 * chains of windows to tell whether a modal window keeps this one from input. LogWindowState, only
 * when VX_WINDOW_LOG names a file, gathers the named controls' texts, places and other state
 * together with both answers, and appends it all as one JSON line.
 */
#include "platform/ui/WindowLog.h"

#include "platform/ui/ClosedInput.h"
#include "platform/ui/FieldKinds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

namespace {

// A check is a child object of its control, found by its fixed object name; as a child it is
// deleted with the control, so it lives exactly as long as the control.
class TCutCheck : public QObject
{
public:
    TCutCheck(QWidget* Control, std::function<QStringList()> Check) : QObject(Control), Check(std::move(Check))
    {
        setObjectName(Name);
    }
    static TCutCheck* Of(const QWidget* Control)
    {
        // Only direct children are searched, so a check set on a control inside this one is not
        // taken for its own; the cast skips any other object of that name.
        return dynamic_cast<TCutCheck*>(Control->findChild<QObject*>(Name, Qt::FindDirectChildrenOnly));
    }

    static inline const QString Name = QStringLiteral("vxCutCheck");
    std::function<QStringList()> Check;
};

// The arrow a tool bar shows for the buttons it has no room for.
bool IsToolBarExtension(const QWidget* Control)
{
    return Control->objectName() == QLatin1String("qt_toolbar_ext_button") &&
           qobject_cast<const QToolBar*>(Control->parentWidget()) != nullptr;
}

// Whether Control's text is wider (or taller) than the room the control gives it.
bool TextCut(const QWidget* Control)
{
    // A wrapping label is cut when the height it needs at its present width exceeds its height; a
    // single-line label is cut when its wanted width exceeds its width.
    if (const auto* Label = qobject_cast<const QLabel*>(Control)) {
        if (Label->text().isEmpty())
            return false;
        if (Label->wordWrap())
            return Label->heightForWidth(Label->width()) > Label->height();
        return Label->sizeHint().width() > Label->width();
    }
    if (const auto* Edit = qobject_cast<const QLineEdit*>(Control)) {
        // A password edit is never judged by its text, nor is the edit inside a combo box.
        if (Edit->echoMode() != QLineEdit::Normal || qobject_cast<const QComboBox*>(Edit->parent()))
            return false;
        const QMargins Text = Edit->textMargins();
        // The frame and the edit's own margin of two pixels a side.
        const int Frame =
            Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Edit) : 0;
        // With a width of 100, a frame of 2 and no text margins, Room is 100 - 4 - 4 = 92, so a
        // text 95 pixels wide is cut, as is a line taller than the edit.
        const int Room = Edit->width() - 2 * Frame - 4 - Text.left() - Text.right();
        return Edit->fontMetrics().horizontalAdvance(Edit->text()) > Room ||
               Edit->fontMetrics().height() + 2 * Frame > Edit->height();
    }
    if (qobject_cast<const QCheckBox*>(Control) || qobject_cast<const QRadioButton*>(Control)) {
        const auto* Button = static_cast<const QAbstractButton*>(Control);
        return !Button->text().isEmpty() && Button->sizeHint().width() > Button->width();
    }
    if (const auto* Button = qobject_cast<const QPushButton*>(Control)) {
        if (Button->text().isEmpty())
            return false;
        const int Frame = Button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Button);
        // TextShowMnemonic measures the text as it is shown, without counting a shortcut's
        // ampersand; an icon adds its width and four pixels of gap.
        int Wanted = Button->fontMetrics().size(Qt::TextShowMnemonic, Button->text()).width() + 2 * Frame;
        if (!Button->icon().isNull())
            Wanted += Button->iconSize().width() + 4;
        return Wanted > Button->width() || Button->fontMetrics().height() > Button->height();
    }
    return false;
}

} // namespace

QStringList CutTexts(const QWidget* Window)
{
    QStringList Cut;
    for (const QWidget* Child : Window->findChildren<QWidget*>()) {
        // Visibility is taken relative to Window, so the check also works before the window is
        // shown.
        if (!Child->isVisibleTo(Window))
            continue;
        // A visible extension arrow is reported under its tool bar's name; an unnamed control
        // whose text is cut is reported by its class and text, as "QLabel Total:".
        if (IsToolBarExtension(Child))
            Cut << Child->parentWidget()->objectName();
        else if (TextCut(Child))
            Cut << (Child->objectName().isEmpty() ? QString::fromLatin1(Child->metaObject()->className()) +
                                                        QStringLiteral(" ") + Child->property("text").toString()
                                                  : Child->objectName());
        // A control's own check is asked whether or not its text was found cut, and all its
        // answers are added.
        if (const TCutCheck* Own = TCutCheck::Of(Child))
            Cut << Own->Check();
    }
    return Cut;
}

void SetCutCheck(QWidget* Control, std::function<QStringList()> Check)
{
    // Deleting any earlier check first keeps at most one check per control, so Of finds the new
    // one; deleting null does nothing.
    delete TCutCheck::Of(Control);
    new TCutCheck(Control, std::move(Check));
}

namespace {

// Window and the windows it belongs to, nearest first.
QList<const QWidget*> WindowChain(const QWidget* Window)
{
    QList<const QWidget*> Chain;
    // Each step moves to the window of the parent: a dialog D owned by main window M gives [D, M].
    for (; Window; Window = Window->parentWidget() ? Window->parentWidget()->window() : nullptr)
        Chain << Window;
    return Chain;
}

} // namespace

// By the rules the toolkit goes by: a window modal to the whole program blocks every other, one modal
// to a window blocks the windows of that window's line. A modal window that Window belongs to blocks
// it not.
bool WindowBlocked(const QWidget* Window)
{
    const QList<const QWidget*> Own = WindowChain(Window);
    for (const QWidget* Modal : QApplication::topLevelWidgets()) {
        // Windows of Window's own chain, hidden windows and non-modal windows never block it.
        if (Own.contains(Modal) || !Modal->isVisible() || Modal->windowModality() == Qt::NonModal)
            continue;
        if (Modal->windowModality() == Qt::ApplicationModal)
            return true;
        // A window-modal Modal blocks Window when their chains share a window: a tool window T of
        // M has the chain [T, M], which meets a modal dialog's chain [D, M] at M.
        for (const QWidget* Line : WindowChain(Modal))
            if (Own.contains(Line))
                return true;
    }
    return false;
}

void LogWindowState(const QWidget* Window)
{
    const QString FileName = qEnvironmentVariable("VX_WINDOW_LOG");
    // Without the variable or without a window, nothing is gathered and no file is touched.
    if (FileName.isEmpty() || !Window)
        return;
    QJsonObject Fields;
    QJsonObject Places;
    QJsonArray Disabled;
    QJsonObject Bars;
    // The fields of a single-byte kind, and every field that takes the input method: a field of such a
    // kind must never be among the second.
    QJsonObject Kinds;
    QJsonArray OpenToInput;
    for (QWidget* Child : Window->findChildren<QWidget*>()) {
        const QString Name = Child->objectName();
        // Unnamed controls and the toolkit's own controls, whose names begin with qt_, are left
        // out of every part of the line.
        if (Name.isEmpty() || Name.startsWith(u"qt_"))
            continue;
        // Recorded only for a scroll area visible to Window, as the pair [horizontal shown,
        // vertical shown].
        if (const auto* Area = qobject_cast<const QAbstractScrollArea*>(Child); Area && Area->isVisibleTo(Window))
            Bars.insert(Name, QJsonArray{Area->horizontalScrollBar()->isVisibleTo(Window),
                                         Area->verticalScrollBar()->isVisibleTo(Window)});
        // Places are in screen coordinates and are taken only while both the window and the
        // control are shown.
        if (Window->isVisible() && Child->isVisible()) {
            const QPoint At = Child->mapToGlobal(QPoint(0, 0));
            Places.insert(Name, QJsonArray{At.x(), At.y(), Child->width(), Child->height()});
        }
        if (!Child->isEnabled())
            Disabled.append(Name);
        if (const std::optional<TFieldKind> Kind = FieldKindOf(Child))
            Kinds.insert(Name, QString::fromLatin1(FieldKindName(*Kind)));
        if ((qobject_cast<QLineEdit*>(Child) || qobject_cast<QAbstractSpinBox*>(Child) ||
             qobject_cast<QComboBox*>(Child)) &&
            TakesInputMethod(Child))
            OpenToInput.append(Name);
        // A combo box's inner edit is skipped here; the combo box itself is written by its current
        // text instead.
        if (const auto* Edit = qobject_cast<const QLineEdit*>(Child); Edit && !qobject_cast<QComboBox*>(Edit->parent()))
            // What a password edit holds is never written anywhere.
            Fields.insert(Name, Edit->echoMode() == QLineEdit::Normal ? Edit->text() : QString());
        else if (const auto* Label = qobject_cast<const QLabel*>(Child))
            Fields.insert(Name, Label->text());
        else if (const auto* Combo = qobject_cast<const QComboBox*>(Child))
            Fields.insert(Name, Combo->currentText());
        else if (const auto* Button = qobject_cast<const QAbstractButton*>(Child))
            Fields.insert(Name, Button->text());
        else if (const auto* Memo = qobject_cast<const QPlainTextEdit*>(Child))
            Fields.insert(Name, Memo->toPlainText());
        else if (const auto* Spin = qobject_cast<const QAbstractSpinBox*>(Child))
            Fields.insert(Name, Spin->text()); // a date or number picker as it shows its value
        else if (const auto* List = qobject_cast<const QListWidget*>(Child)) {
            // List and tree widgets are tested before the general item view below, which would
            // otherwise take them by their current line alone.
            QJsonArray Lines;
            for (int Row = 0; Row < List->count(); ++Row)
                Lines.append(List->item(Row)->text());
            Fields.insert(Name, Lines);
        } else if (const auto* Tree = qobject_cast<const QTreeWidget*>(Child)) {
            // A list of columns: its top lines, each its columns' texts joined by a tab.
            QJsonArray Lines;
            for (int Row = 0; Row < Tree->topLevelItemCount(); ++Row) {
                QStringList Columns;
                for (int Column = 0; Column < Tree->columnCount(); ++Column)
                    Columns << Tree->topLevelItem(Row)->text(Column);
                Lines.append(Columns.join(QLatin1Char('\t')));
            }
            Fields.insert(Name, Lines);
        } else if (const auto* View = qobject_cast<const QAbstractItemView*>(Child);
                   View && View->model() && View->currentIndex().isValid()) {
            // A list that draws its rows on demand: the current line, its columns' texts joined by a tab.
            const QModelIndex Current = View->currentIndex();
            QStringList Columns;
            for (int Column = 0; Column < View->model()->columnCount(Current.parent()); ++Column)
                Columns << Current.siblingAtColumn(Column).data().toString();
            Fields.insert(Name, Columns.join(QLatin1Char('\t')));
        }
    }
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QJsonObject Line{{QStringLiteral("window"), Window->objectName()},
                           {QStringLiteral("title"), Window->windowTitle()},
                           {QStringLiteral("fields"), Fields},
                           {QStringLiteral("disabled"), Disabled},
                           {QStringLiteral("places"), Places},
                           {QStringLiteral("cut"), QJsonArray::fromStringList(CutTexts(Window))},
                           {QStringLiteral("bars"), Bars},
                           {QStringLiteral("kinds"), Kinds},
                           {QStringLiteral("openToInput"), OpenToInput},
                           {QStringLiteral("blocked"), WindowBlocked(Window)}};
    // Compact JSON followed by a line end makes each call one line appended after whatever the
    // file already holds.
    File.write(QJsonDocument(Line).toJson(QJsonDocument::Compact) + '\n');
}
