/*
 * Checks update files against the maker's key with libsodium detached signatures, hashes files
 * with SHA-256 and parses the key's hex text. The trust held by UpdateTrust is built once, on
 * first use, from the build's configuration. Verification initialises libsodium itself before its
 * first call, so callers need no set-up order.
 */
#include "main/update/UpdSign.h"

#include <QCryptographicHash>
#include <QFile>
#include <cctype>
#include <sodium.h>

// These tie the header's sizes to libsodium's, so a mismatch stops the build.
static_assert(UpdatePublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(UpdateSignatureBytes == crypto_sign_BYTES);

#ifndef VX_UPDATE_PUBLIC_KEY
#define VX_UPDATE_PUBLIC_KEY ""
#endif

namespace {

bool SodiumReady()
{
    // sodium_init answers 1 when an earlier call already did the work.
    static const bool Ready = sodium_init() >= 0;
    return Ready;
}

} // namespace

TUpdateTrust ShippedUpdateTrust()
{
    // The maker's key comes from the release build's configuration; a build without one (every
    // developer's) verifies nothing and so installs no update.
    return {ParseUpdateKeyText(VX_UPDATE_PUBLIC_KEY), {}};
}

TUpdateTrust& UpdateTrust()
{
    // One instance, built on the first call; every caller gets a reference to it and sees changes
    // made through it.
    static TUpdateTrust Trust = ShippedUpdateTrust();
    return Trust;
}

bool VerifyUpdateSignature(const QByteArray& PublicKey, QByteArrayView Content, const QByteArray& Signature)
{
    if (PublicKey.size() != UpdatePublicKeyBytes || Signature.size() != UpdateSignatureBytes || !SodiumReady())
        return false;
    // An empty file still has a signature; the view of it may have no address.
    static const unsigned char Nothing = 0;
    const auto* Bytes = Content.isEmpty() ? &Nothing : reinterpret_cast<const unsigned char*>(Content.data());
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(Signature.constData()), Bytes,
                                       static_cast<unsigned long long>(Content.size()),
                                       reinterpret_cast<const unsigned char*>(PublicKey.constData())) == 0;
}

bool VerifyUpdateFile(const QString& FileName, const QByteArray& PublicKey, const QByteArray& Signature)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const qint64 Size = File.size();
    // An empty file cannot be mapped, so it is verified as empty content.
    if (Size == 0)
        return VerifyUpdateSignature(PublicKey, {}, Signature);
    const uchar* Mapped = File.map(0, Size);
    if (!Mapped)
        return false;
    const bool Verified =
        VerifyUpdateSignature(PublicKey, QByteArrayView(reinterpret_cast<const char*>(Mapped), Size), Signature);
    File.unmap(const_cast<uchar*>(Mapped));
    return Verified;
}

QByteArray Sha256OfFile(const QString& FileName)
{
    QFile File(FileName);
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    // An unopenable or unreadable file gives an empty hash, which matches no 32-byte hash.
    if (!File.open(QIODevice::ReadOnly) || !Hash.addData(&File))
        return {};
    return Hash.result();
}

QString SignatureObject(const QString& Object)
{
    // The suffix goes before a trailing slash: "a/b" becomes "a/b.sig" and "dir/" becomes
    // "dir.sig/".
    const bool Slash = Object.endsWith(QLatin1Char('/'));
    return (Slash ? Object.chopped(1) : Object) + QStringLiteral(".sig") + (Slash ? QStringLiteral("/") : QString());
}

QByteArray ParseUpdateKeyText(QByteArrayView Text)
{
    const QByteArray Digits = Text.trimmed().toByteArray();
    if (Digits.size() != 2 * UpdatePublicKeyBytes)
        return {};
    // fromHex would skip non-hex characters and return a shorter key, so each of the 64 characters
    // is checked first.
    for (const char Digit : Digits)
        if (!std::isxdigit(static_cast<unsigned char>(Digit)))
            return {};
    return QByteArray::fromHex(Digits);
}
