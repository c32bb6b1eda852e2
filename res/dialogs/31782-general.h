#pragma once
// Control ids of the General page's template, 31782-general.dlg.
constexpr int IDC_ADD = 5027;
constexpr int IDC_EDIT = 5028;
constexpr int IDC_DELETE = 5029;
constexpr int IDC_MOVE_UP = 5037;
constexpr int IDC_MOVE_DOWN = 5038;
constexpr int IDC_TREE = 345;
constexpr int IDC_MOVE_LEFT = 1242;
constexpr int IDC_MOVE_RIGHT = 1243;
constexpr int IDC_COPY = 606;
constexpr int IDC_PASTE = 1182;
