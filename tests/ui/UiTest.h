#pragma once
// Helpers for driving dialogs as a user would: find controls by id, click, type, pick list
// entries, answer a modal window that a handler opens, and keep a picture of a window.
#include "AfxWin.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace tdtest {

// The control with that id in a window (a dialog's widget), or null.
QWidget* Control(QWidget* window, int id);
template <class T>
T* ControlAs(QWidget* window, int id)
{
    return qobject_cast<T*>(Control(window, id));
}
QWidget* WidgetOf(const CWnd& wnd);

// A left click in the middle of the control (a button: BN_CLICKED as from the mouse).
void Click(QWidget* window, int id);
// Focus on the control, all its text selected, then the keys of the text.
void Type(QWidget* window, int id, const QString& text);
// Opens the combo box's list and clicks the entry, as a user picks one.
void Pick(QWidget* window, int id, int index);
// A double-click as the system delivers it: press, release, double-click, release.
void DoubleClick(QWidget* widget, QPoint pos);
// A key press and release on the window's focused widget (or the window).
void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Runs fn once, on the next modal window that appears above the one active now (polling
// from the event loop, so it works inside DoModal). A window that does not appear within the
// time, or is still open that long after fn, fails the test and closes the modal windows, so
// that nothing hangs. What is still waiting when the test ends goes with it.
void OnNextModal(std::function<void(QWidget*)> fn, int timeoutMs = 20000);
// Runs the event loop until the condition holds; false when it never did.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// Moves the pointer onto a point of the screen that no window covers: a move to where the
// pointer already is never arrives, and a window left under it would get the next moves.
void ParkPointer();

// Writes a picture of the window to the build folder (ui-pictures/<name>[@2x].png) and
// returns its path.
QString SavePicture(QWidget* window, const QString& name);

// Whether a tree's item is open, read as the General page reads its tree: in one step, below
// its parent.
bool TreeItemOpen(CTreeCtrl& tree, HTREEITEM hItem);
// How many items a tree holds, as one reading of it finds them.
size_t TreeItemCount(CTreeCtrl& tree);
// The text of the item a tree shows as the drop target (in the highlight), null for none.
QString TreeDropTarget(CTreeCtrl& tree);

// A part this program plays as another test's child process: started with TD_TEST_CHILD=NAME
// it runs that part in place of the tests, and its result is the exit status.
struct ChildRole {
    ChildRole(const char* name, int (*run)());
};

} // namespace tdtest

namespace tdtest {

// Each control of the dialog where its template puts it: dialog units times the template
// font's base units (a combo box is one row high, its list below; a spin joined to its buddy
// takes the buddy's right end). Also the client size. Reports every difference.
void ExpectTemplateGeometry(QWidget* dialog, UINT nIDTemplate);

} // namespace tdtest
