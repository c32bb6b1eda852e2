#pragma once
#include "Wnd.h"

// Spin (up-down) buttons. With UDS_AUTOBUDDY the buddy is the control made just before;
// UDS_ALIGNRIGHT puts the spin inside the buddy's right edge (the buddy gets narrower);
// UDS_SETBUDDYINT writes the position into the buddy as decimal text (grouped in thousands
// unless UDS_NOTHOUSANDS) and reads it back from there; UDS_ARROWKEYS lets the Up and Down keys
// of the buddy step it. The range is (lower, upper) with up moving towards upper; the default
// is (100, 0), as on the original platform. Each step sends UDN_DELTAPOS (nonzero refuses it).
class TDAPI CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const { GetRange32(nLower, nUpper); }
    void GetRange32(int& nLower, int& nUpper) const;
    int SetPos(int nPos) { return SetPos32(nPos); }
    int GetPos() const { return GetPos32(); }
    int SetPos32(int nPos); // returns the previous position
    int GetPos32(BOOL* pbError = nullptr) const;
};
