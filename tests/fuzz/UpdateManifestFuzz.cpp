// Any manifest text, and any manifest built of pieces of the input: what the reader takes names only
// places inside the program folder, each once, with a whole SHA-256 and a size the answer could state;
// what it takes it writes back to a text it takes alike, and what the maker's side writes it reads
// back unchanged.

#include "FuzzSupport.h"
#include "main/update/UpdManifest.h"

#include <QDir>
#include <QTimeZone>

namespace {

bool SameEntry(const TManifestEntry& Left, const TManifestEntry& Right)
{
    return Left.Place == Right.Place && Left.Version == Right.Version && Left.Size == Right.Size &&
           Left.Sha256 == Right.Sha256;
}

bool SameManifest(const TUpdateManifest& Left, const TUpdateManifest& Right)
{
    if (Left.Number != Right.Number || Left.Expires != Right.Expires || !SameEntry(Left.Updater, Right.Updater) ||
        Left.Files.size() != Right.Files.size())
        return false;
    for (qsizetype I = 0; I < Left.Files.size(); ++I)
        if (!SameEntry(Left.Files[I], Right.Files[I]))
            return false;
    return true;
}

void CheckEntry(const TManifestEntry& Entry)
{
    VX_FUZZ_CHECK(IsManifestPlace(Entry.Place));
    VX_FUZZ_CHECK_EQ(Entry.Sha256.size(), 32);
    VX_FUZZ_CHECK(Entry.Size >= 0 && Entry.Size <= MaxManifestFileSize);
    // Joined to the program folder, a place stays below it.
    const QString Folder = QStringLiteral("/program/");
    const QString Target = QDir::cleanPath(Folder + Entry.Place);
    VX_FUZZ_CHECK(Target.startsWith(Folder) && Target.size() > Folder.size());
}

TManifestEntry EntryOf(TFuzzInput& Input)
{
    TManifestEntry Entry;
    Entry.Place = QString::fromUtf8(Input.Piece());
    Entry.Version = QString::fromUtf8(Input.Piece());
    Entry.Size = static_cast<qint64>(Input.Byte()) << (Input.Byte() % 40);
    Entry.Sha256 = Input.Bytes(32).leftJustified(32, '\0');
    return Entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Text = FuzzBytes(Data, Size);
    if (const std::optional<TUpdateManifest> Read = ReadUpdateManifest(Text)) {
        VX_FUZZ_CHECK(Read->Number >= 0);
        VX_FUZZ_CHECK(Read->Expires.isValid());
        VX_FUZZ_CHECK(!Read->Updater.Place.contains(QLatin1Char('/')));
        CheckEntry(Read->Updater);
        QStringList Places;
        for (const TManifestEntry& File : Read->Files) {
            CheckEntry(File);
            VX_FUZZ_CHECK(!Places.contains(File.Place));
            Places << File.Place;
        }
        const QByteArray Written = WriteUpdateManifest(*Read);
        VX_FUZZ_CHECK(!Written.isEmpty());
        const std::optional<TUpdateManifest> Again = ReadUpdateManifest(Written);
        VX_FUZZ_CHECK(Again && SameManifest(*Again, *Read));
    }

    // The maker's side: whatever it writes, the program reads back as written.
    TFuzzInput Input(Data, Size);
    TUpdateManifest Made;
    Made.Number = Input.Byte() * 1000 + Input.Byte();
    Made.Expires = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(Input.Byte() * 86400);
    Made.Updater = EntryOf(Input);
    for (int Count = Input.Byte() % 4; Count > 0; --Count)
        Made.Files << EntryOf(Input);
    const QByteArray Written = WriteUpdateManifest(Made);
    if (!Written.isEmpty()) {
        const std::optional<TUpdateManifest> Read = ReadUpdateManifest(Written);
        VX_FUZZ_CHECK(Read && SameManifest(*Read, Made));
    }
    return 0;
}
