// vxupdsign: the maker's side of the update signature.
//
//   vxupdsign keygen NAME         NAME.pub (the public key, 64 hexadecimal digits, for the build's
//                                 VX_UPDATE_PUBLIC_KEY) and NAME.key (the secret key, owner-only)
//   vxupdsign sign NAME.key FILE  FILE.sig beside FILE: the 64-byte detached Ed25519 signature the
//                                 program fetches beside each download
//   vxupdsign verify NAME.pub FILE
//   vxupdsign manifest NAME.key MANIFEST NUMBER EXPIRES UPDATER [FILE PLACE VERSION]...
//                                 MANIFEST and MANIFEST.sig: the release's signed manifest, numbered
//                                 NUMBER (above every earlier release's), valid until EXPIRES
//                                 ("2027-06-30T00:00:00Z"), naming UPDATER as the updater and each FILE
//                                 with its place below the program folder and its version ("-" for none)
//
// Exit status 0 on success, 1 when a signature does not verify, 2 on any other failure. It never
// overwrites a key.

#include "main/update/UpdManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using TBytes = std::vector<unsigned char>;

bool ReadAll(const std::string& Name, TBytes& Bytes)
{
    std::ifstream File(Name, std::ios::binary);
    if (!File)
        return false;
    Bytes.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    return !File.bad();
}

// Writes a new file only (O_EXCL), with Mode.
bool WriteNew(const std::string& Name, const void* Bytes, std::size_t Size, mode_t Mode)
{
    // O_EXCL makes the open fail when Name already exists, which is how a key is never
    // overwritten; Mode applies only to the file it creates, and the process umask can narrow it
    // further.
    const int Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (Fd < 0)
        return false;
    // A short write counts as a failure. fsync runs before close so the bytes are on disk before
    // the caller renames or reports success. close is still attempted after a failed write.
    const bool Written = write(Fd, Bytes, Size) == static_cast<ssize_t>(Size) && fsync(Fd) == 0;
    return close(Fd) == 0 && Written;
}

// Writes Name.new and then renames it over Name, so Name holds either its old content or the whole
// new content, never part of it.
bool WriteReplacing(const std::string& Name, const void* Bytes, std::size_t Size, mode_t Mode = 0600)
{
    const std::string Temporary = Name + ".new";
    // Removes a leftover Name.new from an earlier failed run; without this, O_EXCL in WriteNew
    // would refuse every later attempt.
    unlink(Temporary.c_str());
    return WriteNew(Temporary, Bytes, Size, Mode) && rename(Temporary.c_str(), Name.c_str()) == 0;
}

std::string Hex(const unsigned char* Bytes, std::size_t Size)
{
    // sodium_bin2hex needs room for a closing NUL. A 32-byte key takes 65 chars; the NUL is popped
    // and a newline added, giving 65 bytes in the file.
    std::string Text(Size * 2 + 1, '\0');
    sodium_bin2hex(Text.data(), Text.size(), Bytes, Size);
    Text.pop_back();
    return Text + "\n";
}

bool ReadHexKey(const std::string& Name, unsigned char* Key, std::size_t Size)
{
    TBytes Text;
    if (!ReadAll(Name, Text))
        return false;
    std::size_t Length = 0;
    const char* End = nullptr;
    // Blanks and line ends between digits are skipped. Length == Size refuses a text that decodes
    // to fewer bytes than the key needs.
    return sodium_hex2bin(Key, Size, reinterpret_cast<const char*>(Text.data()), Text.size(), " \n\r\t", &Length,
                          &End) == 0 &&
           Length == Size;
}

int KeyGen(const std::string& Name)
{
    unsigned char Public[crypto_sign_PUBLICKEYBYTES];
    unsigned char Secret[crypto_sign_SECRETKEYBYTES];
    // The secret key is crypto_sign_SECRETKEYBYTES (64) bytes, so NAME.key holds 128 hexadecimal
    // digits, while NAME.pub holds 64.
    crypto_sign_keypair(Public, Secret);
    const std::string PublicText = Hex(Public, sizeof Public);
    const std::string SecretText = Hex(Secret, sizeof Secret);
    sodium_memzero(Secret, sizeof Secret);
    // NAME.key is written first, so an existing NAME.key stops the run before either file is
    // written.
    if (!WriteNew(Name + ".key", SecretText.data(), SecretText.size(), 0600)) {
        std::fprintf(stderr, "vxupdsign: cannot write %s.key (it must not exist yet)\n", Name.c_str());
        return 2;
    }
    if (!WriteNew(Name + ".pub", PublicText.data(), PublicText.size(), 0600)) {
        std::fprintf(stderr, "vxupdsign: cannot write %s.pub (it must not exist yet)\n", Name.c_str());
        return 2;
    }
    // Echoes the public key text, ready to be given to the build as VX_UPDATE_PUBLIC_KEY.
    std::fputs(PublicText.c_str(), stdout);
    return 0;
}

int Sign(const std::string& KeyFile, const std::string& File)
{
    unsigned char Secret[crypto_sign_SECRETKEYBYTES];
    TBytes Content;
    if (!ReadHexKey(KeyFile, Secret, sizeof Secret) || !ReadAll(File, Content)) {
        std::fprintf(stderr, "vxupdsign: cannot read %s or %s\n", KeyFile.c_str(), File.c_str());
        return 2;
    }
    unsigned char Signature[crypto_sign_BYTES];
    // The whole file is held in memory and signed as one message; the detached signature is always
    // crypto_sign_BYTES (64) bytes.
    crypto_sign_detached(Signature, nullptr, Content.data(), Content.size(), Secret);
    sodium_memzero(Secret, sizeof Secret);
    // An existing FILE.sig is replaced, so signing the same file again is allowed.
    if (!WriteReplacing(File + ".sig", Signature, sizeof Signature)) {
        std::fprintf(stderr, "vxupdsign: cannot write %s.sig\n", File.c_str());
        return 2;
    }
    return 0;
}

int Verify(const std::string& KeyFile, const std::string& File)
{
    unsigned char Public[crypto_sign_PUBLICKEYBYTES];
    TBytes Content;
    TBytes Signature;
    // Any unreadable input exits with 2, which keeps it apart from status 1, a signature that
    // reads but does not verify.
    if (!ReadHexKey(KeyFile, Public, sizeof Public) || !ReadAll(File, Content) || !ReadAll(File + ".sig", Signature)) {
        std::fprintf(stderr, "vxupdsign: cannot read %s, %s or its .sig\n", KeyFile.c_str(), File.c_str());
        return 2;
    }
    // The size check comes first because crypto_sign_verify_detached reads exactly
    // crypto_sign_BYTES; a truncated or padded .sig answers 1.
    if (Signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(Signature.data(), Content.data(), Content.size(), Public) != 0) {
        std::fprintf(stderr, "vxupdsign: %s does not verify\n", File.c_str());
        return 1;
    }
    return 0;
}

// Place and version as the program will read them, with the size and SHA-256 of Content.
TManifestEntry EntryOf(const TBytes& Content, const char* Place, const char* Version)
{
    TManifestEntry Entry;
    Entry.Place = QString::fromUtf8(Place);
    // "-" stands for no version and gives a null QString. The version is read as Latin-1, while
    // the place is read as UTF-8.
    Entry.Version = std::string(Version) == "-" ? QString() : QString::fromLatin1(Version);
    Entry.Size = static_cast<qint64>(Content.size());
    // Holds the raw 32-byte digest, not its hexadecimal text.
    Entry.Sha256 = QByteArray(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(Entry.Sha256.data()), Content.data(), Content.size());
    return Entry;
}

int Manifest(int argc, char** argv)
{
    const std::string KeyFile = argv[2];
    const std::string Out = argv[3];
    TUpdateManifest Manifest;
    bool IsNumber = false;
    Manifest.Number = QByteArray(argv[4]).toLongLong(&IsNumber);
    // Converting to UTC makes "2027-06-30T09:00:00+09:00" the same time as "2027-06-30T00:00:00Z".
    // Text Qt cannot read gives an invalid time, which the check below refuses.
    Manifest.Expires = QDateTime::fromString(QString::fromLatin1(argv[5]), Qt::ISODate).toUTC();
    if (!IsNumber || Manifest.Number < 0 || !Manifest.Expires.isValid()) {
        std::fprintf(stderr, "vxupdsign: NUMBER must be a number, EXPIRES a time such as 2027-06-30T00:00:00Z\n");
        return 2;
    }
    TBytes Content;
    const std::string Updater = argv[6];
    if (!ReadAll(Updater, Content)) {
        std::fprintf(stderr, "vxupdsign: cannot read %s\n", Updater.c_str());
        return 2;
    }
    // Only the updater's file name becomes its place: "out/bin/vxupd" gives "vxupd", and a name
    // with no slash is used whole.
    const std::size_t Slash = Updater.rfind('/');
    Manifest.Updater = EntryOf(Content, Updater.substr(Slash == std::string::npos ? 0 : Slash + 1).c_str(), "-");
    // main has already checked that (argc - 7) % 3 == 0, so every FILE comes with its PLACE and
    // VERSION. For example, argc 10 gives one triple, at I = 7.
    for (int I = 7; I + 2 < argc; I += 3) {
        if (!ReadAll(argv[I], Content)) {
            std::fprintf(stderr, "vxupdsign: cannot read %s\n", argv[I]);
            return 2;
        }
        Manifest.Files.append(EntryOf(Content, argv[I + 1], argv[I + 2]));
    }
    // An empty result means WriteUpdateManifest refused the manifest, and nothing is written.
    const QByteArray Text = WriteUpdateManifest(Manifest);
    if (Text.isEmpty()) {
        std::fprintf(stderr, "vxupdsign: a place or version the program would refuse, or a place named twice\n");
        return 2;
    }
    // The secret key is read only after the manifest has been built, so a refused manifest never
    // loads it.
    unsigned char Secret[crypto_sign_SECRETKEYBYTES];
    if (!ReadHexKey(KeyFile, Secret, sizeof Secret)) {
        std::fprintf(stderr, "vxupdsign: cannot read %s\n", KeyFile.c_str());
        return 2;
    }
    unsigned char Signature[crypto_sign_BYTES];
    // Signs the exact bytes written to MANIFEST, so any change to that file breaks its signature.
    crypto_sign_detached(Signature, nullptr, reinterpret_cast<const unsigned char*>(Text.constData()),
                         static_cast<unsigned long long>(Text.size()), Secret);
    sodium_memzero(Secret, sizeof Secret);
    // Owner-only until the maker hands them to the server.
    if (!WriteReplacing(Out, Text.constData(), static_cast<std::size_t>(Text.size()), 0600) ||
        !WriteReplacing(Out + ".sig", Signature, sizeof Signature, 0600)) {
        std::fprintf(stderr, "vxupdsign: cannot write %s or its .sig\n", Out.c_str());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // libsodium must be initialised before keypair, hash or sign calls; if it fails, the tool
    // exits with 2.
    if (sodium_init() < 0)
        return 2;
    // A run with no arguments gives an empty command, which matches no branch and falls through to
    // the usage text.
    const std::string Command = argc > 1 ? argv[1] : "";
    if (Command == "keygen" && argc == 3)
        return KeyGen(argv[2]);
    if (Command == "sign" && argc == 4)
        return Sign(argv[2], argv[3]);
    if (Command == "verify" && argc == 4)
        return Verify(argv[2], argv[3]);
    // argc == 7 is a manifest that names only the updater and no other files.
    if (Command == "manifest" && argc >= 7 && (argc - 7) % 3 == 0)
        return Manifest(argc, argv);
    std::fputs("usage: vxupdsign keygen NAME | sign NAME.key FILE | verify NAME.pub FILE\n"
               "       vxupdsign manifest NAME.key MANIFEST NUMBER EXPIRES UPDATER [FILE PLACE VERSION]...\n",
               stderr);
    // A wrong command or the wrong number of arguments counts as "any other failure".
    return 2;
}
