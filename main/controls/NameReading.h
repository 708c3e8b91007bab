#pragma once

#include <QString>
#include <QStringList>
#include <climits>

// A name and its reading, as the kanji edit and its kana edit of a name pair hold them, and the one
// rule by which a part goes into them on every road (typing, a conversion, the name pop-up, a paste,
// undo): what does not fit is left out of the name and of the reading together, and the user is told.

// Text an input method shows before it converts: kana, the long-vowel mark, and the Latin letters of
// romaji typed so far. It reads as itself.
[[nodiscard]] bool IsReadingText(const QString& Text);

// The reading of a name as the kana field keeps it: hiragana and full-width katakana become
// half-width katakana (voiced ones two characters each), full-width letters and digits half-width.
[[nodiscard]] QString ReadingToHalfKana(const QString& Reading);

// What of a name part and its reading goes into the edits.
struct TNameFit
{
    QString Name;
    QString Reading;
    QString LeftOut;           // the part of the name that stayed out
    bool ReadingWhole = false; // the name was cut where its reading cannot be shared out: all of it stayed
    bool ReadingFull = false;  // the name would have fitted, its reading did not
    [[nodiscard]] bool Cut() const { return !LeftOut.isEmpty(); }
};

class TNameReading
{
public:
    // Fits Name (read as Reading) into NameRoom bytes of the name edit and ReadingRoom bytes of the
    // kana edit; NameField is the name edit's whole width. The reading of a piece is known where kana
    // anchor it: a kana reads as itself, and a run of kanji between them takes what lies between
    // their readings. A cut falls after a kana or after a whole run, so what stays keeps its own
    // reading. A run is never split to fill the room, unless it is wider than the whole field and
    // could never go in whole: then what fits of it stays with the run's whole reading, since the
    // input methods tell the edit where the segments of a conversion lie but not which reading
    // belongs to which segment.
    [[nodiscard]] static TNameFit Fit(const QString& Name, const QString& Reading, int NameRoom,
                                      int ReadingRoom = INT_MAX, int NameField = INT_MAX);

    // The note shown under the name edit after a cut; empty when everything fitted.
    [[nodiscard]] static QString Note(const TNameFit& Fit);

    // The reading of a name after its characters [From, From + Length) were replaced by a part read
    // as PartReading. Family and given name, separated by a space in both, tell which reading belongs
    // to which word, and kana in the name where the readings of the pieces around them lie: a part
    // that replaces or goes in at such a boundary puts its reading there. Elsewhere the part's reading
    // goes to the end (to the start for a part put before the name), and a replaced part whose reading
    // cannot be told apart leaves the reading as it was.
    [[nodiscard]] static QString ReadingAfter(const QString& Name, const QString& Reading, int From, int Length,
                                              const QString& PartReading);

    // The reading cut to Room bytes without parting a kana from its voiced mark.
    [[nodiscard]] static QString ReadingLeft(const QString& Reading, int Room);
};

// The states the name pair went through, so that undo and redo in the name edit bring the reading
// back with the name. The name edit's own undo decides which name comes back; the reading is the one
// the pair had with it.
class TNameReadingHistory
{
public:
    // The name changed by an edit that can be undone: a new state follows the current one.
    void Changed(const QString& Name, const QString& Reading);
    // Nothing to undo any more (the program set the text): the history starts again from here.
    void Restart(const QString& Name, const QString& Reading);
    // The reading was edited by itself: the current state takes it.
    void ReadingChanged(const QString& Reading);
    // The reading that goes with Name after an undo (Back) or a redo; Found false when the history
    // does not hold that name in that direction.
    [[nodiscard]] QString Step(const QString& Name, bool Back, bool& Found);

private:
    struct TState
    {
        QString Name;
        QString Reading;
    };
    QList<TState> FStates;
    qsizetype FAt = -1;
};
