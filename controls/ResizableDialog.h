#pragma once
// A dialog whose controls follow its frame: each control of the layout map moves and/or grows
// with the change of the client size, shared out in proportion inside a group. It can show a
// size grip and refuse sizes below the one it opened with.
//
//   BEGIN_LAYOUT_MAP(CMyDialog)
//       LAYOUT_CONTROL(1006, LAYOUT_GROW_X | LAYOUT_GROW_Y)
//       LAYOUT_GROUP_START()
//           LAYOUT_CONTROL(10, LAYOUT_GROW_X)
//           LAYOUT_CONTROL(11, LAYOUT_GROW_X)
//       LAYOUT_GROUP_STOP()
//       LAYOUT_CONTROL(IDOK, LAYOUT_MOVE_X | LAYOUT_MOVE_Y)
//   END_LAYOUT_MAP()
#include "AfxWin.h"

constexpr DWORD LAYOUT_GROW_X = 0x1;          // the right edge follows the width change
constexpr DWORD LAYOUT_GROW_Y = 0x2;          // the bottom edge follows the height change
constexpr DWORD LAYOUT_MOVE_X = 0x4;          // the control moves with the width change
constexpr DWORD LAYOUT_MOVE_Y = 0x8;          // the control moves with the height change
constexpr DWORD LAYOUT_REPAINT = 0x10;        // invalidated before each reposition
constexpr DWORD LAYOUT_GROUP_BEGIN = 0x1000;  // marker: a group starts; row: first of a group
constexpr DWORD LAYOUT_GROUP_END = 0x2000;    // marker: the group ends
constexpr DWORD LAYOUT_GRIP = 0x4000;         // the row of the size grip
constexpr DWORD LAYOUT_GROUP_COUNT_SHIFT = 16; // bits 16 to 23 of a first-of-group row: its group's size
constexpr int ID_SIZE_GRIP = 59393;           // 0xE801

// One row of a layout map; id -1 is a marker (flags 0 ends the map).
struct LAYOUT_MAP_ENTRY {
    int nID;
    DWORD dwFlags;
};

// One recorded row: the control's rectangle (client coordinates) when InitLayout ran.
struct LAYOUT_ITEM {
    int nID;
    DWORD dwFlags;
    RECT rc;
};

#define BEGIN_LAYOUT_MAP(theClass)                                                                                     \
    const LAYOUT_MAP_ENTRY* theClass::GetLayoutMap() const                                                             \
    {                                                                                                                  \
        static const LAYOUT_MAP_ENTRY map[] = {
#define LAYOUT_CONTROL(id, flags) {static_cast<int>(id), static_cast<DWORD>(flags)},
#define LAYOUT_GROUP_START() {-1, LAYOUT_GROUP_BEGIN},
#define LAYOUT_GROUP_STOP() {-1, LAYOUT_GROUP_END},
#define END_LAYOUT_MAP()                                                                                               \
        {-1, 0}};                                                                                                      \
        return map;                                                                                                    \
    }

class CResizableDialog : public CDialog {
public:
    explicit CResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CResizableDialog() override;

    // The derived dialog's layout map; this class has an empty one.
    virtual const LAYOUT_MAP_ENTRY* GetLayoutMap() const;

    // Records the layout; the derived dialog calls it from OnInitDialog, after the base's.
    void InitLayout(BOOL bAddGrip, BOOL bUseMinSize, DWORD dwForceStyle);
    // Places every recorded control for a client area of cx by cy.
    void UpdateLayout(int cx, int cy);
    void PositionControl(int cx, int cy, const RECT& rcGroup, const LAYOUT_ITEM& item, BOOL bGroupMember,
                         int xyStartNext);

    CArray<LAYOUT_ITEM> m_arrLayout;
    CSize m_sizeDialog;
    CPoint m_ptMinTrack{-1, -1};
    BOOL m_bGrip = FALSE;
    CWnd m_wndGrip;

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    CRect ControlRect(int nID) const;
};
