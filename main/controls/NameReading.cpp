#include "main/controls/NameReading.h"

#include "main/common/CommonText.h"
#include "platform/text/Cp932.h"

#include <QRegularExpression>

namespace {

const QString KanaFrom =
    QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ"
                   "をんぁぃぅぇぉっゃゅょー、。");
const QString KanaTo = QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝｧｨｩｪｫｯｬｭｮｰ､｡");
const QString VoicedFrom = QStringLiteral("ヴがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ");
const QString VoicedBase = QStringLiteral("ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎﾊﾋﾌﾍﾎ");

bool IsVoicedMark(QChar C)
{
    return C == QChar(0xFF9E) || C == QChar(0xFF9F);
}

bool IsWordSpace(QChar C)
{
    return C == u' ' || C == QChar(0x3000);
}

// The words of a name or a reading and where each begins, split at single spaces of either width.
struct TWords
{
    QStringList Words;
    QList<int> Starts;
};

TWords WordsOf(const QString& Text)
{
    TWords Result;
    int Start = 0;
    for (int I = 0; I <= Text.size(); ++I) {
        if (I == Text.size() || IsWordSpace(Text.at(I))) {
            Result.Words << Text.mid(Start, I - Start);
            Result.Starts << Start;
            Start = I + 1;
        }
    }
    return Result;
}

// The pieces of a name whose readings are told apart: a kana reads as itself, the space between
// family and given name as a half-width space or as nothing, and a run of anything else (kanji) as
// what lies between the readings of the pieces around it.
struct TPieces
{
    QList<qsizetype> Ends;         // where each piece of the name ends
    QList<bool> Runs;              // whether it is a run, whose reading cannot be shared out
    QRegularExpressionMatch Match; // group N + 1 the reading of piece N, when the reading fits the name
};

TPieces PiecesOf(const QString& Name, const QString& Reading)
{
    TPieces Result;
    QString Pattern = QStringLiteral("^");
    for (qsizetype I = 0; I < Name.size();) {
        if (IsWordSpace(Name.at(I))) {
            Pattern += QStringLiteral("( ?)");
            ++I;
            Result.Runs << false;
        } else if (IsReadingText(Name.mid(I, 1))) {
            Pattern += u'(' + QRegularExpression::escape(ReadingToHalfKana(Name.mid(I, 1))) + u')';
            ++I;
            Result.Runs << false;
        } else {
            while (I < Name.size() && !IsReadingText(Name.mid(I, 1)) && !IsWordSpace(Name.at(I)))
                ++I;
            Pattern += QStringLiteral("(.+?)");
            Result.Runs << true;
        }
        Result.Ends << I;
    }
    Result.Match = QRegularExpression(Pattern + u'$').match(Reading);
    return Result;
}

} // namespace

bool IsReadingText(const QString& Text)
{
    if (Text.isEmpty())
        return false;
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        const bool Kana = (U >= 0x3041 && U <= 0x3096) || (U >= 0x30A1 && U <= 0x30FA) || U == 0x30FC ||
                          (U >= 0xFF66 && U <= 0xFF9F) || U == 0x3001 || U == 0x3002;
        const bool Latin = (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || (U >= 0xFF21 && U <= 0xFF3A) ||
                           (U >= 0xFF41 && U <= 0xFF5A) || U == u'\'' || U == u'-';
        if (!Kana && !Latin)
            return false;
    }
    return true;
}

QString ReadingToHalfKana(const QString& Reading)
{
    QString Result;
    for (const QChar Each : Reading) {
        // The hiragana ゔ, as an input method spells ヴ before it converts, is the same sound.
        const QChar C = Each == QChar(0x3094) ? QChar(0x30F4) : Each;
        if (const qsizetype I = KanaFrom.indexOf(C); I >= 0) {
            Result += KanaTo.at(I);
        } else if (const qsizetype V = VoicedFrom.indexOf(C); V >= 0) {
            Result += VoicedBase.at(V);
            Result += V >= 21 ? QChar(0xFF9F) : QChar(0xFF9E); // ﾟ for the ぱ row, ﾞ otherwise
        } else {
            Result += C;
        }
    }
    return ToHalfWidth(Result);
}

QString TNameReading::ReadingLeft(const QString& Reading, int Room)
{
    QString Left = Cp932Left(Reading, std::max(Room, 0));
    // A kana whose voiced mark stays out is another sound: it stays out too.
    if (Left.size() < Reading.size() && IsVoicedMark(Reading.at(Left.size())) && !Left.isEmpty())
        Left.chop(1);
    return Left;
}

TNameFit TNameReading::Fit(const QString& Name, const QString& Reading, int NameRoom, int ReadingRoom, int NameField)
{
    NameRoom = std::max(NameRoom, 0);
    ReadingRoom = std::max(ReadingRoom, 0);
    if (Cp932Width(Name) <= NameRoom && Cp932Width(Reading) <= ReadingRoom)
        return {Name, Reading, QString(), false};

    const TPieces Pieces = PiecesOf(Name, Reading);
    const QList<qsizetype>& Ends = Pieces.Ends;
    const QList<bool>& Runs = Pieces.Runs;
    const QRegularExpressionMatch& Match = Pieces.Match;
    if (Reading.isEmpty() && !Match.hasMatch()) {
        // No reading to keep in step: the name is cut where it stops fitting.
        const QString Left = Cp932Left(Name, NameRoom);
        return {Left, QString(), Name.mid(Left.size()), false};
    }
    TNameFit Kept;
    qsizetype Next = 0; // the first piece left out
    if (Match.hasMatch()) {
        for (; Next < Ends.size(); ++Next) {
            const QString Part = Name.left(Ends[Next]);
            const QString PartReading = Reading.left(Match.capturedEnd(static_cast<int>(Next + 1)));
            if (Cp932Width(Part) > NameRoom || Cp932Width(PartReading) > ReadingRoom) {
                Kept.ReadingFull = Cp932Width(Part) <= NameRoom;
                break;
            }
            Kept.Name = Part;
            Kept.Reading = PartReading;
        }
    }
    // A piece wider than the whole field can never go in whole: what fits of it stays, with the
    // whole reading of the piece, which cannot be shared out among its characters.
    const qsizetype From = Next > 0 && Match.hasMatch() ? Ends[Next - 1] : 0;
    const qsizetype To = Match.hasMatch() ? Ends[Next] : Name.size();
    const bool Unmatched = !Match.hasMatch();
    if ((Unmatched || Runs[Next]) && Cp932Width(Name.mid(From, To - From)) > NameField) {
        const QString Piece = Cp932Left(Name.mid(From, To - From), NameRoom - Cp932Width(Kept.Name));
        if (!Piece.isEmpty()) {
            const qsizetype ReadingFrom = Kept.Reading.size();
            const QString PieceReading =
                Unmatched ? Reading
                          : Reading.mid(ReadingFrom, Match.capturedEnd(static_cast<int>(Next + 1)) - ReadingFrom);
            Kept.Name += Piece;
            Kept.Reading += ReadingLeft(PieceReading, ReadingRoom - Cp932Width(Kept.Reading));
            Kept.ReadingWhole = !PieceReading.isEmpty();
        }
    }
    Kept.LeftOut = Name.mid(Kept.Name.size());
    return Kept;
}

QString TNameReading::Note(const TNameFit& Fit)
{
    if (!Fit.Cut())
        return QString();
    QString Text = (Fit.ReadingFull ? QStringLiteral("フリガナの欄に入りきらないため、「%1」は入力されませんでした")
                                    : QStringLiteral("名前の欄に入りきらないため、「%1」は入力されませんでした"))
                       .arg(Fit.LeftOut);
    if (Fit.ReadingWhole)
        Text += QStringLiteral("\nフリガナは入りきらなかった分の読みも含めて入力されています");
    return Text;
}

QString TNameReading::ReadingAfter(const QString& Name, const QString& Reading, int From, int Length,
                                   const QString& PartReading)
{
    if (Name.isEmpty() || (From <= 0 && From + Length >= Name.size()))
        return PartReading;
    const TWords NameWords = WordsOf(Name);
    const TWords ReadingWords = WordsOf(Reading);
    if (NameWords.Words.size() == ReadingWords.Words.size() && NameWords.Words.size() > 1) {
        // The word that begins at From, and the one that ends at From + Length.
        const int End = From + Length;
        qsizetype First = -1;
        qsizetype Last = -1;
        for (qsizetype W = 0; W < NameWords.Words.size(); ++W) {
            const int Start = NameWords.Starts[W];
            if (Start == From && First < 0)
                First = W;
            if (Start + NameWords.Words[W].size() == End)
                Last = W;
        }
        if (Length == 0 && Last >= 0) {
            const int At = ReadingWords.Starts[Last] + static_cast<int>(ReadingWords.Words[Last].size());
            return Reading.left(At) + PartReading + Reading.mid(At);
        }
        if (First >= 0 && Last >= First) {
            const int At = ReadingWords.Starts[First];
            const int Until = ReadingWords.Starts[Last] + static_cast<int>(ReadingWords.Words[Last].size());
            return Reading.left(At) + PartReading + Reading.mid(Until);
        }
    }
    // Kana in the name tell where the readings of the pieces around them begin and end.
    if (const TPieces Pieces = PiecesOf(Name, Reading); Pieces.Match.hasMatch()) {
        const qsizetype Start = From == 0 ? 0 : Pieces.Ends.indexOf(From);
        const qsizetype Stop = Pieces.Ends.indexOf(From + Length);
        if ((From == 0 || Start >= 0) && Stop >= 0) {
            const int At = From == 0 ? 0 : Pieces.Match.capturedEnd(static_cast<int>(Start + 1));
            const int Until = Length == 0 ? At : Pieces.Match.capturedEnd(static_cast<int>(Stop + 1));
            return Reading.left(At) + PartReading + Reading.mid(Until);
        }
    }
    if (Length == 0)
        return From == 0 ? PartReading + Reading : Reading + PartReading;
    return Reading;
}

void TNameReadingHistory::Changed(const QString& Name, const QString& Reading)
{
    if (FAt >= 0 && FStates[FAt].Name == Name) {
        FStates[FAt].Reading = Reading;
        return;
    }
    FStates.resize(FAt + 1);
    FStates.append({Name, Reading});
    FAt = FStates.size() - 1;
}

void TNameReadingHistory::Restart(const QString& Name, const QString& Reading)
{
    FStates = {{Name, Reading}};
    FAt = 0;
}

void TNameReadingHistory::ReadingChanged(const QString& Reading)
{
    if (FAt >= 0)
        FStates[FAt].Reading = Reading;
}

QString TNameReadingHistory::Step(const QString& Name, bool Back, bool& Found)
{
    Found = false;
    for (qsizetype I = FAt + (Back ? -1 : 1); I >= 0 && I < FStates.size(); I += Back ? -1 : 1) {
        if (FStates[I].Name == Name) {
            FAt = I;
            Found = true;
            return FStates[I].Reading;
        }
    }
    return QString();
}
