#pragma once

// What a line may hand the program as a caller's number: the digits of the number, at most as many
// as the device interface's number field holds, or one letter that says why there is none.

#include "VxCommApi.h"

#include <string>

namespace vxcomm {

// The number field of the device interface's records.
inline constexpr std::size_t NumberField = sizeof(TDeviceHistoryEntry::Number);

// P withheld by the caller, O out of the service area or unavailable, C a public telephone, S
// withheld by the caller's contract.
inline bool IsReasonLetter(const std::string& Text)
{
    return Text == "P" || Text == "O" || Text == "C" || Text == "S";
}

// A longer run of digits is cut at the field, as every text of the interface is.
inline std::string CutToNumberField(std::string Digits)
{
    if (Digits.size() > NumberField)
        Digits.resize(NumberField);
    return Digits;
}

} // namespace vxcomm
