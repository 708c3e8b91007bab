/*
 * Shows a directory entry in the record window and reads the window back into a TMeiboInput for
 * the save. ShowRecord hands the record to FSave, sets caption, help context and button text by
 * whether there is a record, and then fills or clears every control. The position and the message
 * colour are kept in FLatitude, FLongitude and FColorText rather than in controls, so ShowFields,
 * ClearFields, SetPosition and the colour buttons write them and GatherInput copies them out. The
 * message check box drives ShowMessageControls, which enables the message controls and tints both
 * panels with the colour in FColorText.
 */
#include "directory/record/MeiboVw.h"
#include "main/common/CallerFields.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/common/FormParts.h"
#include "main/common/HelpContext.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"
#include "main/tables/DBInfo.h"
#include "main/tables/MeiboEntry.h"
#include "platform/db/TableDays.h"
#include "platform/ui/WindowLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Showing an entry in the record window and reading the window back for the save; the message
// controls that follow the check box.

namespace {

constexpr int HelpContextNew = 39;
constexpr int HelpContextInquiry = 44;

// A stamp of 0 days shows empty. Any other value goes through DaysToDateTime, and a result that is
// no valid time also shows empty; the text starts with a blank.
QString StampText(double Days)
{
    const QDateTime Time = Days == 0 ? QDateTime() : DaysToDateTime(Days);
    return Time.isValid() ? Time.toString(QStringLiteral(" yyyy/MM/dd hh:mm:ss")) : QString();
}

// A number without a digit is no number to show.
QString NumberText(const QString& Tel)
{
    // For example "--" has no digit and shows empty, while " 03-1234 " shows its TrimBlanks form.
    return DigitsOnly(Tel).isEmpty() ? QString() : TrimBlanks(Tel);
}

} // namespace

void TMeiboView::SetCaption(bool Inquiry)
{
    setWindowTitle(Inquiry ? QStringLiteral("登録名簿　照会") : QStringLiteral("登録名簿　新規登録"));
    SetHelpContext(this, Inquiry ? HelpContextInquiry : HelpContextNew);
    btnAddUpd->setText(Inquiry ? QStringLiteral("変更(&U)") : QStringLiteral("登録(&A)"));
}

void TMeiboView::ShowRecord(const TCallerRecord* Record)
{
    FSave.ShowRecord(Record);
    // FSave takes the record before the controls are filled. A null record means a new entry,
    // anything else an inquiry.
    SetCaption(Record != nullptr);
    if (Record)
        ShowFields(*Record);
    else
        ClearFields();
    LogWindowState(this);
}

void TMeiboView::ClearFields()
{
    // Edits that belong to a combo box are skipped so their combos keep their items' text; the
    // combos are reset below instead.
    for (QLineEdit* Edit : findChildren<QLineEdit*>())
        if (!Edit->parentWidget()->inherits("QComboBox"))
            Edit->clear();
    lblJisCode->clear();
    lblKajoCode->clear();
    mmoNote->clear();
    lvExtFile->clear();
    UpdateExtFileButtons();
    cbxPrivCorp->setCurrentIndex(0);
    // An empty rank list gets -1, which is no selection.
    cbxRank->setCurrentIndex(cbxRank->count() > 0 ? 0 : -1);
    FLatitude = 0;
    FLongitude = 0;
    chkMsg->setChecked(false);
    // A cleared entry starts with the button face as its colour text, so a save writes that
    // colour.
    FColorText = ColorToText(ValueOfColor(ButtonFace()));
    ShowMessageControls(false);
}

void TMeiboView::ShowFields(const TCallerRecord& R)
{
    ShowInEdit(edtTel1, NumberText(R.Tel[0]));
    ShowInEdit(edtTel2, NumberText(R.Tel[1]));
    ShowCallerAddressAndNames(*this, R);
    cbxPrivCorp->setCurrentIndex(R.PrivCorp == 1 ? 1 : 0);
    ShowCallerMemos(*this, R);
    // A rank that is not in the list gives -1 from findText, which leaves the combo without a
    // selection.
    cbxRank->setCurrentIndex(cbxRank->findText(R.Rank, Qt::MatchExactly | Qt::MatchCaseSensitive));
    FLatitude = R.Latitude;
    FLongitude = R.Longitude;

    // A colour text that is no colour (an import may store anything) shows as no colour; the entry
    // keeps it until it is saved.
    FColorText.clear();
    if (!TrimBlanks(R.BGColor).isEmpty()) {
        const auto Value = ColorFromText(R.BGColor);
        // A colour is kept as it was written ("$FF" stays "$FF"), so that an entry saved unchanged
        // keeps its text.
        FColorText = Value ? TrimBlanks(R.BGColor) : ColorToText(ValueOfColor(ButtonFace()));
    }
    chkMsg->setChecked(R.Msg == 1);
    ShowInEdit(edtLine1, TrimBlanks(R.Msg1));
    ShowInEdit(edtLine2, TrimBlanks(R.Msg2));
    // This comes after the message edits are filled, because ShowMessageControls copies their
    // trimmed texts into the preview labels.
    ShowMessageControls(R.Msg == 1);

    // A missing note shows empty; its lines are joined by LF here and turned into CR LF by
    // GatherInput.
    mmoNote->setPlainText(R.Note ? R.Note->join(u'\n') : QString());
    FillAttachedFiles(lvExtFile, R.ExtFile.value_or(QStringList()));
    UpdateExtFileButtons();
    ShowInEdit(edtAddDateTime, StampText(R.AddDateTime));
    ShowInEdit(edtUpdDateTime, StampText(R.UpdDateTime));
    ShowEditsFromTheirStart(this);
}

TMeiboInput TMeiboView::GatherInput() const
{
    TMeiboInput I;
    I.Tel1 = edtTel1->text();
    I.Tel2 = edtTel2->text();
    static_cast<TCallerFieldTexts&>(I) = ReadCallerFields(*this);
    // No selection (-1) is saved as 0.
    I.PrivCorp = std::max(cbxPrivCorp->currentIndex(), 0);
    I.Rank = cbxRank->currentText();
    I.Latitude = FLatitude;
    I.Longitude = FLongitude;
    I.Msg = chkMsg->isChecked();
    I.Msg1 = edtLine1->text();
    I.Msg2 = edtLine2->text();
    I.ColorText = FColorText;
    // The table keeps the note's lines joined by CR LF, as the rest of the program reads them.
    I.Note = mmoNote->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    I.ExtFiles = AttachedFilePaths(lvExtFile);
    return I;
}

void TMeiboView::SetPosition(int Latitude, int Longitude)
{
    FLatitude = Latitude;
    FLongitude = Longitude;
}

void TMeiboView::ReloadRankList()
{
    RefillRankCombo(cbxRank, FData.Rank());
}

QColor TMeiboView::ButtonFace() const
{
    return palette().color(QPalette::Button);
}

void TMeiboView::SetPanelColors(const QColor& Color)
{
    for (QFrame* Panel : {pnlBGColor, pnlMsg}) {
        QPalette Palette = Panel->palette();
        Palette.setColor(QPalette::Window, Color);
        Panel->setPalette(Palette);
    }
}

void TMeiboView::ShowMessageControls(bool On)
{
    for (QWidget* Control :
         std::initializer_list<QWidget*>{lblLine1, lblLine2, lblBGColor, lblPreview, lblMsg1, lblMsg2, edtLine1,
                                         edtLine2, bbtnBGColor, bbtnResetColor, pnlMsg})
        Control->setEnabled(On);
    // A ticked box shows its caption in blue.
    chkMsg->setStyleSheet(chkMsg->isChecked() ? QStringLiteral("QCheckBox { color: blue; }") : QString());
    for (QLineEdit* Line : {edtLine1, edtLine2}) {
        QPalette Palette = Line->palette();
        // While the message is off, both lines take the button face as their background, so they
        // look disabled.
        Palette.setColor(QPalette::Base, On ? palette().color(QPalette::Base) : ButtonFace());
        Line->setPalette(Palette);
    }
    const auto Value = ColorFromText(FColorText);
    // The panels show the stored colour only while the message is on and FColorText parses as a
    // colour; otherwise they show the button face.
    SetPanelColors(On && Value ? ColorOfValue(*Value) : ButtonFace());
    lblMsg1->setText(TrimBlanks(edtLine1->text()));
    lblMsg2->setText(TrimBlanks(edtLine2->text()));
}

void TMeiboView::EnableMessage(bool On)
{
    // FColorText is empty after ShowFields when the entry had no colour text; ticking the box then
    // starts from the button face.
    if (On && FColorText.isEmpty())
        FColorText = ColorToText(ValueOfColor(ButtonFace()));
    ShowMessageControls(On);
}

void TMeiboView::chkMsgClick()
{
    EnableMessage(chkMsg->isChecked());
}

void TMeiboView::bbtnResetColorClick()
{
    // The reset stores the button face as text, so the entry saves that colour instead of no
    // colour.
    FColorText = ColorToText(ValueOfColor(ButtonFace()));
    SetPanelColors(ButtonFace());
}

void TMeiboView::edtLine1Change()
{
    // Unlike ShowMessageControls, this live preview shows the text untrimmed.
    lblMsg1->setText(edtLine1->text());
}

void TMeiboView::edtLine2Change()
{
    lblMsg2->setText(edtLine2->text());
}
