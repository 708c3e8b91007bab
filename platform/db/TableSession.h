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
    // How long a statement waits for another process's lock before it fails: the session's own wait,
    // or the shorter one a TBusyPatience of the calling thread asks for. Read at each wait, so that
    // an open table follows it too.
    [[nodiscard]] int BusyTimeout() const;
    void SetBusyTimeout(int Milliseconds) { FBusyTimeout = Milliseconds; }

private:
    QStringList FPasswords;
    int FBusyTimeout = 5000;
};

// While it lives, statements of this thread wait at most Milliseconds for another process's lock,
// whatever their session's wait: work that must answer at once (a call being shown) gives up soon and
// tries again later, instead of holding its window up for the session's seconds.
class TBusyPatience
{
public:
    explicit TBusyPatience(int Milliseconds);
    ~TBusyPatience();
    TBusyPatience(const TBusyPatience&) = delete;
    TBusyPatience& operator=(const TBusyPatience&) = delete;

private:
    int FWas;
};

// The program-wide session.
[[nodiscard]] TSession& DefaultSession();
