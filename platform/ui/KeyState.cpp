#include "KeyState.h"

#include <QGuiApplication>

SHORT GetKeyState(int nVirtKey)
{
    // The modifiers of the input event being delivered, as the message's sender saw them.
    const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
    bool bDown = false;
    switch (nVirtKey) {
    case VK_SHIFT: bDown = m & Qt::ShiftModifier; break;
    case VK_CONTROL: bDown = m & Qt::ControlModifier; break;
    case VK_MENU: bDown = m & Qt::AltModifier; break;
    default: break;
    }
    return bDown ? static_cast<SHORT>(0x8000) : 0;
}
