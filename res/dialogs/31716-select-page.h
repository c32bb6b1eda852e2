#pragma once
// Control ids of the page picker's template, 31716-select-page.dlg (and IDOK, IDCANCEL).
constexpr int IDC_PAGE_TREE = 1006;
