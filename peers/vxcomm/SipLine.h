#pragma once

#include "Line.h"

// A SIP extension registered with a fibre-line gateway, router or IP-PBX.
std::unique_ptr<TLine> MakeSipLine();
