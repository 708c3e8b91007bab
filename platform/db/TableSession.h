#pragma once

#include <QString>
#include <QStringList>

// The passwords the program knows; a protected table opens only when its password is here.
// This keeps one program of the product from opening another's tables by mistake; it is not
// encryption.
class TSession
{
public:
    void AddPassword(const QString& Password);
    void RemovePassword(const QString& Password);
    void RemoveAllPasswords() { FPasswords.clear(); }
    [[nodiscard]] const QStringList& Passwords() const { return FPasswords; }
    // How long a statement waits for another process's lock before it fails.
    [[nodiscard]] int BusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int Milliseconds) { FBusyTimeout = Milliseconds; }

private:
    QStringList FPasswords;
    int FBusyTimeout = 5000;
};

// The program-wide session.
[[nodiscard]] TSession& DefaultSession();
