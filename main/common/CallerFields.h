#pragma once

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TNMDEdit;
class TSortListView;
struct TCallerRecord;

// The caller's fields that the incoming-call window and the directory record window show alike,
// under the same control names, with their buttons: the address with its codes, the names, the
// memos and mail address, the rank, the attached files and the note. Both windows are made of these
// and more, and fill them from an identified caller, an entry and a dictionary look-up through the
// functions below. Each window makes the controls.
struct TCallerFieldControls
{
    QLineEdit* edtPos = nullptr;
    QToolButton* bbtnPosSearch = nullptr;
    QLineEdit* edtTdfkn = nullptr;
    QLineEdit* edtAdrs1 = nullptr;
    QToolButton* bbtnAdrsSearch = nullptr;
    QToolButton* bbtnMap = nullptr;
    QLineEdit* edtAdrs2 = nullptr;
    QLineEdit* edtAdrs3 = nullptr;
    QLabel* lblJisCode = nullptr;
    QLabel* lblKajoCode = nullptr;
    QLineEdit* edtCorpKana = nullptr;
    QLineEdit* edtCorpKanji = nullptr;
    TNMDEdit* nmedtNameKana = nullptr;
    TNMDEdit* nmedtNameKanji = nullptr;
    QComboBox* cbxPrivCorp = nullptr;
    QLineEdit* edtMemo1 = nullptr;
    QLineEdit* edtMemo2 = nullptr;
    QLineEdit* edtMemo3 = nullptr;
    QLineEdit* edtEMail = nullptr;
    QToolButton* bbtnEMail = nullptr;
    QComboBox* cbxRank = nullptr;
    QToolButton* bbtnRank = nullptr;
    TSortListView* lvExtFile = nullptr;
    QToolButton* bbtnOpenExtFile = nullptr;
    QToolButton* bbtnAddExtFile = nullptr;
    QToolButton* bbtnDelExtFile = nullptr;
    QPlainTextEdit* mmoNote = nullptr;
};

// The texts of those fields that a save reads, as the controls hold them (untrimmed); each window's
// input to its save adds its own.
struct TCallerFieldTexts
{
    QString Pos;
    QString Tdfkn;
    QString Adrs1;
    QString Adrs2;
    QString Adrs3;
    QString JisCode;
    QString KajoCode;
    QString CorpKana;
    QString CorpKanji;
    QString NameKana;
    QString NameKanji;
    QString Memo1;
    QString Memo2;
    QString Memo3;
    QString EMail;
};
[[nodiscard]] TCallerFieldTexts ReadCallerFields(const TCallerFieldControls& C);

// Postal code, address, codes, company and person names, trimmed.
void ShowCallerAddressAndNames(const TCallerFieldControls& C, const TCallerRecord& R);
// What a dictionary look-up found beside the address, which both windows show alike: the postal code,
// the municipality's and the town's codes, and a large office's name with its reading as the
// company's (or, were it a person, as the person's), the kind chosen to match. Each window decides
// itself what becomes of the address parts.
struct TFoundPlace
{
    QString Pos, JisCode, KajoCode, NameKanji, NameKana;
    bool Personal = false;
};
void ShowFoundPlace(const TCallerFieldControls& C, const TFoundPlace& Found);
// The three memos and the mail address, trimmed.
void ShowCallerMemos(const TCallerFieldControls& C, const TCallerRecord& R);
// One row a path: its number from 1, the folder with its delimiter, the file name.
void FillAttachedFiles(TSortListView* List, const QStringList& Paths);
// One more row for Path, numbered with the new row count, made current and selected.
void AppendAttachedFile(TSortListView* List, const QString& Path);
// Folder + file name of each row, in order.
[[nodiscard]] QStringList AttachedFilePaths(const TSortListView* List);
