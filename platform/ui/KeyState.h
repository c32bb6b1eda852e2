#pragma once
// The state of the modifier keys while an input message is handled.
#include "WinUser.h"

#include <cstdint>

using SHORT = std::int16_t;

// The high bit (the value is negative) while the key is down; VK_SHIFT, VK_CONTROL and VK_MENU.
TDAPI SHORT GetKeyState(int nVirtKey);
