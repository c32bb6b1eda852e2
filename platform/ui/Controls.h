#pragma once
// The standard controls: buttons, static texts, edits, combo boxes and spin (up-down) buttons.
// Each is a CWnd over a Qt widget; a dialog's controls come from its template, and a member
// of one of these classes is bound to a control with DDX_Control (Dialog.h).
#include "Button.h"
#include "ComboBox.h"
#include "SpinButton.h"
#include "StaticEdit.h"
