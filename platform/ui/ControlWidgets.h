#pragma once
// What the control files share: the widget maker and size rules of each control kind, and the
// handle behind a control's widget; for platform/ui sources only.
#include "WndImpl.h"

class QAbstractButton;

// The handle of the control a widget belongs to (its own, or its nearest window's).
HWND TdControlHandle(const QWidget* w);

// The widgets, each telling its parent what the user did (Button.cpp, StaticEdit.cpp,
// ComboBox.cpp, SpinButton.cpp).
QAbstractButton* TdMakeButton(DWORD style, Qt::FocusPolicy focus, QWidget* parent);
QWidget* TdMakeGroupBox(QWidget* parent);
QWidget* TdMakeStatic(DWORD style, QWidget* parent);
QWidget* TdMakeEdit(DWORD style, Qt::FocusPolicy focus, QWidget* parent);
QWidget* TdMakeComboBox(DWORD style, Qt::FocusPolicy focus, QWidget* parent);
QWidget* TdMakeSpin(QWidget* parent);
// A combo box's rectangle includes its list: the box is one field high, the list the rest.
void TdFitComboBox(HWND hWnd, int nFieldHeight);
// A spin joins its buddy (UDS_AUTOBUDDY) and sits at its edge (UDS_ALIGNRIGHT, UDS_ALIGNLEFT).
void TdJoinSpinToBuddy(HWND hWnd);
// Owner drawing's measure: WM_MEASUREITEM to the parent, else to the control itself (OwnerDraw.cpp).
void TdOwnerMeasure(HWND hControl, MEASUREITEMSTRUCT& mis);
