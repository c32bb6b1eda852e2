#pragma once
#include "Wnd.h"

// Static texts: "&" marks the mnemonic unless SS_NOPREFIX; pressing it moves the focus to the
// next enabled, visible control after the label that takes the focus. SS_CENTERIMAGE centres
// the text vertically on one line; otherwise it starts at the top and wraps between words, and
// in a dialog a label beside a single-line field starts level with the field's text. A control
// after a label carries the label's text as accessible name.
class TDAPI CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
};

// Single-line edits. EN_CHANGE is sent for each change of the text, also by SetWindowText.
class TDAPI CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
};
