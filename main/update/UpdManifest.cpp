/*
 * Reads and writes the line-based release manifest: a fixed heading, then keyed lines NUMBER,
 * EXPIRES, UPDATER and FILE, each entry giving hash, size, version and place. The reader refuses
 * the whole text on any deviation. The writer builds the text and passes it back through the
 * reader, returning it only if it is accepted, so the two forms cannot drift apart. Shared helpers
 * check numbers, versions and places for both directions. It also reads the number of the last
 * installed manifest from the settings folder.
 */
#include "main/update/UpdManifest.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

const QByteArray Heading = "VXRELVO16-MANIFEST 1";
const QString TimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");
constexpr qsizetype HashBytes = 32;

bool IsDigits(QByteArrayView Text)
{
    if (Text.isEmpty())
        return false;
    for (const char Char : Text)
        if (Char < '0' || Char > '9')
            return false;
    return true;
}

// A decimal number without sign or leading zero, at most Limit.
std::optional<qint64> ReadNumber(QByteArrayView Text, qint64 Limit)
{
    // A leading zero is refused, so each number has one spelling. At most 18 digits keeps any
    // value below the qint64 limit (19 digits), so toLongLong cannot overflow before the Limit
    // test.
    if (!IsDigits(Text) || (Text.size() > 1 && Text.front() == '0') || Text.size() > 18)
        return std::nullopt;
    const qint64 Value = Text.toLongLong();
    return Value <= Limit ? std::optional<qint64>(Value) : std::nullopt;
}

// Four numbers at most, separated by dots; "-" for none.
bool IsVersionText(const QString& Version)
{
    // An empty string splits into one empty part and is refused. Nine digits per part keep each
    // part within int range (999999999).
    const QStringList Parts = Version.split(QLatin1Char('.'));
    if (Parts.size() > 4)
        return false;
    for (const QString& Part : Parts) {
        if (Part.isEmpty() || Part.size() > 9)
            return false;
        for (const QChar Char : Part)
            if (Char < QLatin1Char('0') || Char > QLatin1Char('9'))
                return false;
    }
    return true;
}

bool HasControlCharacter(const QString& Text)
{
    for (const QChar Char : Text) {
        // Line and paragraph separators and surrogate halves count here alongside control
        // characters, so no place can carry a line break of any kind.
        const QChar::Category Category = Char.category();
        if (Category == QChar::Other_Control || Category == QChar::Separator_Line ||
            Category == QChar::Separator_Paragraph || Category == QChar::Other_Surrogate)
            return true;
    }
    return false;
}

// "HASH SIZE VERSION PLACE": the place last, so that it may hold blanks of its own.
std::optional<TManifestEntry> ReadEntry(QByteArrayView Rest)
{
    TManifestEntry Entry;
    QList<QByteArrayView> Fields;
    // Each of the three fields ends at a blank. A blank at index 0 (an empty field, as with two
    // blanks in a row) or no blank at all refuses the entry; whatever follows the third blank is
    // the place.
    for (int I = 0; I < 3; ++I) {
        const qsizetype Blank = Rest.indexOf(' ');
        if (Blank <= 0)
            return std::nullopt;
        Fields << Rest.first(Blank);
        Rest = Rest.sliced(Blank + 1);
    }
    const QByteArray Hash = Fields[0].toByteArray();
    // Exactly 64 lowercase hex digits are required. fromHex skips characters that are not hex, so
    // re-encoding differs from the text whenever one is present, e.g. a "g" among the digits.
    if (Hash.size() != 2 * HashBytes || Hash != Hash.toLower() || QByteArray::fromHex(Hash).toHex() != Hash)
        return std::nullopt;
    Entry.Sha256 = QByteArray::fromHex(Hash);
    const std::optional<qint64> Size = ReadNumber(Fields[1], MaxManifestFileSize);
    if (!Size)
        return std::nullopt;
    Entry.Size = *Size;
    if (Fields[2] != "-") {
        Entry.Version = QString::fromLatin1(Fields[2]);
        if (!IsVersionText(Entry.Version))
            return std::nullopt;
    }
    const QByteArray PlaceBytes = Rest.toByteArray();
    Entry.Place = QString::fromUtf8(PlaceBytes);
    // Bytes that are no UTF-8 would come back as another name than the one signed.
    if (Entry.Place.toUtf8() != PlaceBytes || !IsManifestPlace(Entry.Place))
        return std::nullopt;
    return Entry;
}

QByteArray EntryLine(const char* Role, const TManifestEntry& Entry)
{
    return QByteArray(Role) + ' ' + Entry.Sha256.toHex() + ' ' + QByteArray::number(Entry.Size) + ' ' +
           (Entry.Version.isEmpty() ? QByteArray("-") : Entry.Version.toLatin1()) + ' ' + Entry.Place.toUtf8() + '\n';
}

} // namespace

bool IsManifestPlace(const QString& Place)
{
    if (Place.isEmpty() || Place.size() > 256 || Place.trimmed() != Place || Place.contains(QLatin1Char('\\')) ||
        HasControlCharacter(Place) || !Place.isValidUtf16())
        return false;
    // Splitting on "/" gives an empty piece for a leading, trailing or doubled slash, so "/a",
    // "a/" and "a//b" are refused along with "." and "..".
    for (const QString& Piece : Place.split(QLatin1Char('/')))
        if (Piece.isEmpty() || Piece == QLatin1String(".") || Piece == QLatin1String(".."))
            return false;
    return true;
}

std::optional<TUpdateManifest> ReadUpdateManifest(const QByteArray& Text)
{
    if (Text.size() > MaxManifestBytes || !Text.endsWith('\n') || Text.contains('\r'))
        return std::nullopt;
    // Since the text ends in "\n", split leaves one empty element after the last line. An empty
    // line anywhere else has no blank and is refused below.
    QList<QByteArray> Lines = Text.split('\n');
    Lines.removeLast(); // after the last line's end
    if (Lines.isEmpty() || Lines.takeFirst() != Heading)
        return std::nullopt;
    TUpdateManifest Manifest;
    bool HasNumber = false;
    bool HasUpdater = false;
    QStringList Places;
    for (const QByteArray& Line : std::as_const(Lines)) {
        const qsizetype Blank = Line.indexOf(' ');
        if (Blank <= 0)
            return std::nullopt;
        const QByteArray Key = Line.left(Blank);
        const QByteArrayView Rest = QByteArrayView(Line).sliced(Blank + 1);
        // NUMBER, EXPIRES and UPDATER are each taken once: a second copy no longer matches its
        // branch and falls to the final else, which refuses the manifest.
        if (Key == "NUMBER" && !HasNumber) {
            const std::optional<qint64> Number = ReadNumber(Rest, std::numeric_limits<qint64>::max());
            if (!Number)
                return std::nullopt;
            Manifest.Number = *Number;
            HasNumber = true;
        } else if (Key == "EXPIRES" && !Manifest.Expires.isValid()) {
            Manifest.Expires = QDateTime::fromString(QString::fromLatin1(Rest), Qt::ISODate).toUTC();
            // Only the one way of writing a time: it reads back as it stands.
            if (!Manifest.Expires.isValid() || Manifest.Expires.toString(TimeFormat).toLatin1() != Rest)
                return std::nullopt;
        } else if (Key == "UPDATER" && !HasUpdater) {
            const std::optional<TManifestEntry> Entry = ReadEntry(Rest);
            if (!Entry || Entry->Place.contains(QLatin1Char('/')))
                return std::nullopt;
            Manifest.Updater = *Entry;
            HasUpdater = true;
        } else if (Key == "FILE") {
            const std::optional<TManifestEntry> Entry = ReadEntry(Rest);
            // Places are compared exactly, case included, so "A.dat" and "a.dat" may both stand.
            if (!Entry || Places.contains(Entry->Place))
                return std::nullopt;
            Places << Entry->Place;
            Manifest.Files << *Entry;
        } else {
            return std::nullopt;
        }
    }
    // The three keyed lines are required; FILE lines may be absent, leaving Files empty.
    if (!HasNumber || !Manifest.Expires.isValid() || !HasUpdater)
        return std::nullopt;
    return Manifest;
}

QByteArray WriteUpdateManifest(const TUpdateManifest& Manifest)
{
    // A field the reader would take for another (a version with a blank reads as a version and the
    // start of the place) is refused here, not signed as something else.
    const auto Writable = [](const TManifestEntry& Entry) {
        return Entry.Sha256.size() == HashBytes && Entry.Size >= 0 && Entry.Size <= MaxManifestFileSize &&
               (Entry.Version.isEmpty() || IsVersionText(Entry.Version)) && IsManifestPlace(Entry.Place);
    };
    if (Manifest.Number < 0 || !Writable(Manifest.Updater) ||
        !std::all_of(Manifest.Files.cbegin(), Manifest.Files.cend(), Writable))
        return {};
    // The round trip at the end also catches what Writable leaves unchecked: an updater place with
    // "/", a repeated place, an invalid Expires or a text above MaxManifestBytes.
    QByteArray Text = Heading + '\n';
    Text += "NUMBER " + QByteArray::number(Manifest.Number) + '\n';
    Text += "EXPIRES " + Manifest.Expires.toUTC().toString(TimeFormat).toLatin1() + '\n';
    Text += EntryLine("UPDATER", Manifest.Updater);
    for (const TManifestEntry& File : Manifest.Files)
        Text += EntryLine("FILE", File);
    // What the reader would refuse is not written: the maker learns of it before the server does.
    return ReadUpdateManifest(Text) ? Text : QByteArray();
}

qint64 ReadInstalledManifestNumber(const QString& SettingsFolder)
{
    // SettingsFolder must end in "/". A missing file, or a first 32 bytes that are not one plain
    // number, counts as 0.
    QFile File(SettingsFolder + InstalledManifestFileName);
    if (!File.open(QIODevice::ReadOnly))
        return 0;
    return ReadNumber(File.read(32).trimmed(), std::numeric_limits<qint64>::max()).value_or(0);
}
