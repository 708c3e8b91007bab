#pragma once

#include "Line.h"

// A caller-ID modem or number-display adapter on a serial or USB port.
std::unique_ptr<TLine> MakeModemLine();
