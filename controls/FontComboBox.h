#pragma once
// A combo box that lists the installed TrueType fonts by name, each item keeping a copy of
// the font's LOGFONTW. It fills itself when it is attached to its window. In an owner-drawn
// list (CBS_OWNERDRAWFIXED) each name is drawn in its own face at 9 points.
#include "Controls.h"
#include "FontFilter.h"

class CFontComboBox : public CComboBox {
public:
    CFontComboBox();
    ~CFontComboBox() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

protected:
    void PreSubclassWindow() override;
    void OnDestroy();
    void FillFontList();
    void AddFont(const LOGFONTW* lplf);
    static int EnumFontProc(const LOGFONTW* lplf, const TEXTMETRICW* lptm, DWORD dwType, LPARAM lpData);
    DECLARE_MESSAGE_MAP()
};
