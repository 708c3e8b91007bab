#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The maker's signed statement of one release: which files it holds, where each goes, its version,
// size and SHA-256, which one is the updater, the release's own number and until when the statement
// holds. Only what it names is kept, and only its updater is ever started. The line format is
// described in docs/updates.md; the reader refuses anything else whole.

struct TManifestEntry
{
    // The place below the program folder ("sub/a.dat"); for the updater its name alone.
    QString Place;
    // Digits and dots; empty for a file that carries no version.
    QString Version;
    qint64 Size = 0;
    QByteArray Sha256; // 32 bytes
};

struct TUpdateManifest
{
    // Grows with each release: a statement with a smaller number than the one installed is older.
    qint64 Number = 0;
    QDateTime Expires; // UTC
    TManifestEntry Updater;
    QList<TManifestEntry> Files; // each place once
};

// The largest manifest the program reads, and the largest size one entry may state (as the answer's).
inline constexpr qsizetype MaxManifestBytes = 1024 * 1024;
inline constexpr qint64 MaxManifestFileSize = 2147483647;

// The manifest in Text, or std::nullopt when any line breaks the format.
[[nodiscard]] std::optional<TUpdateManifest> ReadUpdateManifest(const QByteArray& Text);

// The text of Manifest as the reader takes it back; empty when an entry cannot be written (a place
// or version the reader would refuse).
[[nodiscard]] QByteArray WriteUpdateManifest(const TUpdateManifest& Manifest);

// Whether Place may stand in a manifest: relative, "/" between pieces, no "..", "." or empty piece,
// no backslash, no blank at either end and no control character.
[[nodiscard]] bool IsManifestPlace(const QString& Place);

// The number of the last manifest whose update was installed, kept in the settings folder
// (SettingsFolder with its trailing "/"); 0 when none was.
inline const QString InstalledManifestFileName = QStringLiteral("updmanifest.dat");
[[nodiscard]] qint64 ReadInstalledManifestNumber(const QString& SettingsFolder);
