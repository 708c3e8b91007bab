/*
 * Looks each address up once through the library and remembers hits and misses alike, so repeated
 * addresses are answered from memory until it fills.
 */
#include "transfer/import/AddressCompletions.h"

const TContinualAdrsResult* TAddressCompletions::Find(const QString& Address)
{
    auto Known = FFound.constFind(Address);
    if (Known == FFound.constEnd()) {
        std::optional<TContinualAdrsResult> Result;
        if (FSearch.Search(Address) == 0)
            Result = FSearch.GetResult(true);
        if (FFound.size() >= Capacity)
            FFound.clear();
        Known = FFound.insert(Address, std::move(Result));
    }
    return Known->has_value() ? &**Known : nullptr;
}
