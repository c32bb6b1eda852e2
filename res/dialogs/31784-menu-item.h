#pragma once
// Control ids of the link dialog's template, 31784-menu-item.dlg.
constexpr int IDC_TEXT = 142;
constexpr int IDC_LINK_TYPE = 148;
constexpr int IDC_ROW_LABEL = 5051; // "&URL:", renamed for each kind of link
constexpr int IDC_URL = 5040;
constexpr int IDC_PAGE = 434;
constexpr int IDC_FILENAME = 127;
constexpr int IDC_SMARTLINK = 692;
constexpr int IDC_BOOKMARK = 265;
constexpr int IDC_SELECT = 192;
constexpr int IDC_BROWSE = 128;
constexpr int IDC_TARGET_LABEL = 427;
constexpr int IDC_TARGET = 689;
constexpr int IDC_VALUE_LABEL = 688;
constexpr int IDC_VALUE = 5018;
