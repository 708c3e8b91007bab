#pragma once

#include "directory/dic/ConAdrsDicClass.h"

#include <QHash>
#include <QString>
#include <optional>

// The towns the address library found during one run, by the address asked: an office's directory
// names the same building, street or town on many lines, and each answer of the library (its search
// and the coordinates' look-up) costs more than the rest of the line.
class TAddressCompletions
{
public:
    explicit TAddressCompletions(TContinualAdrsSearch& Search) : FSearch(Search) {}

    // The town Address lies in, with its coordinates, as the library answers it; nothing where the
    // library finds no town. Throws what the library throws, and remembers nothing then.
    [[nodiscard]] const TContinualAdrsResult* Find(const QString& Address);

private:
    // Every answer is kept up to this many addresses, then the memory starts anew.
    static constexpr qsizetype Capacity = 50000;

    TContinualAdrsSearch& FSearch;
    QHash<QString, std::optional<TContinualAdrsResult>> FFound;
};
