/*
 * Moves the caller fields shared by the incoming-call window and the directory record window
 * between their controls and the data. A save reads every text untrimmed. A record is shown
 * trimmed, and a dictionary hit exactly as found, each edit filled through ShowInEdit. The
 * attached-file list keeps each path split across columns 1 (folder) and 2 (file name), numbered
 * in column 0, and AttachedFilePaths joins them back in row order.
 */
#include "main/common/CallerFields.h"

#include "main/common/CallerRec.h"
#include "main/common/CommonForms.h"
#include "main/common/CommonText.h"
#include "main/controls/NMDEdit.h"
#include "main/controls/SortListView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TCallerFieldTexts ReadCallerFields(const TCallerFieldControls& C)
{
    return {C.edtPos->text(),       C.edtTdfkn->text(),      C.edtAdrs1->text(),       C.edtAdrs2->text(),
            C.edtAdrs3->text(),     C.lblJisCode->text(),    C.lblKajoCode->text(),    C.edtCorpKana->text(),
            C.edtCorpKanji->text(), C.nmedtNameKana->text(), C.nmedtNameKanji->text(), C.edtMemo1->text(),
            C.edtMemo2->text(),     C.edtMemo3->text(),      C.edtEMail->text()};
}

void ShowCallerAddressAndNames(const TCallerFieldControls& C, const TCallerRecord& R)
{
    ShowInEdit(C.edtPos, TrimBlanks(R.Pos));
    ShowInEdit(C.edtTdfkn, TrimBlanks(R.Tdfkn));
    ShowInEdit(C.edtAdrs1, TrimBlanks(R.Adrs1));
    ShowInEdit(C.edtAdrs2, TrimBlanks(R.Adrs2));
    ShowInEdit(C.edtAdrs3, TrimBlanks(R.Adrs3));
    C.lblJisCode->setText(TrimBlanks(R.JisCode));
    C.lblKajoCode->setText(TrimBlanks(R.KajoCode));
    ShowInEdit(C.edtCorpKana, TrimBlanks(R.CorpKana));
    ShowInEdit(C.edtCorpKanji, TrimBlanks(R.CorpKanji));
    // The kanji first: the kanji edit empties its reading partner when it is emptied itself.
    ShowInEdit(C.nmedtNameKanji, TrimBlanks(R.NameKanji));
    ShowInEdit(C.nmedtNameKana, TrimBlanks(R.NameKana));
}

void ShowFoundPlace(const TCallerFieldControls& C, const TFoundPlace& Found)
{
    ShowInEdit(C.edtPos, Found.Pos);
    C.lblJisCode->setText(Found.JisCode);
    C.lblKajoCode->setText(Found.KajoCode);
    // Without a found name, the names and the person/company choice keep what they held; only the
    // postal code and the two codes change.
    if (Found.NameKanji.isEmpty())
        return;
    // The combo box follows the kind of name shown: index 0 with the person's edits, 1 with the
    // company's.
    if (Found.Personal) {
        ShowInEdit(C.nmedtNameKanji, Found.NameKanji);
        ShowInEdit(C.nmedtNameKana, Found.NameKana);
        C.cbxPrivCorp->setCurrentIndex(0);
    } else {
        ShowInEdit(C.edtCorpKana, Found.NameKana);
        ShowInEdit(C.edtCorpKanji, Found.NameKanji);
        C.cbxPrivCorp->setCurrentIndex(1);
    }
}

void ShowCallerMemos(const TCallerFieldControls& C, const TCallerRecord& R)
{
    ShowInEdit(C.edtMemo1, TrimBlanks(R.Memo1));
    ShowInEdit(C.edtMemo2, TrimBlanks(R.Memo2));
    ShowInEdit(C.edtMemo3, TrimBlanks(R.Memo3));
    ShowInEdit(C.edtEMail, TrimBlanks(R.EMail));
}

namespace {

// With no delimiter both lastIndexOf calls give -1, so Slash + 1 is 0: an empty folder and the
// whole path as the file name. With "C:\docs\a.txt" the folder is "C:\docs\" and the file name
// "a.txt".
QTreeWidgetItem* NewFileRow(TSortListView* List, const QString& Path)
{
    // Entries brought over from earlier versions may still hold a backslash as the folder delimiter.
    const int Slash = static_cast<int>(std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\')));
    auto* Item = new QTreeWidgetItem(List);
    // The item already belongs to List here, so the count includes it: the first row gets "1".
    Item->setText(0, QString::number(List->topLevelItemCount()));
    Item->setText(1, Path.left(Slash + 1));
    Item->setText(2, Path.mid(Slash + 1));
    return Item;
}

} // namespace

void FillAttachedFiles(TSortListView* List, const QStringList& Paths)
{
    // Clearing first makes the numbering start again from 1.
    List->clear();
    for (const QString& Path : Paths)
        NewFileRow(List, Path);
}

void AppendAttachedFile(TSortListView* List, const QString& Path)
{
    QTreeWidgetItem* Item = NewFileRow(List, Path);
    List->setCurrentItem(Item);
    Item->setSelected(true);
}

QStringList AttachedFilePaths(const TSortListView* List)
{
    QStringList Paths;
    for (int Row = 0; Row < List->topLevelItemCount(); ++Row) {
        const QTreeWidgetItem* Item = List->topLevelItem(Row);
        // The folder column keeps its trailing delimiter, so plain concatenation gives back the
        // stored path.
        Paths << Item->text(1) + Item->text(2);
    }
    return Paths;
}
