/*
 * Registers two dialog templates as a resource module during static initialisation, so their ids
 * resolve before a test runs. It also supplies the message map of the recording dialog, which
 * routes control notifications and the ping message to handlers that append to its log. Tests
 * search that log for an exact entry.
 */
#include "WindowTest.h"

#include <algorithm>
#include <iterator>

namespace tdtest {

namespace {

// A label and a button share a mnemonic.
const char kKeysDialog[] = R"(DIALOG 160 60
CAPTION "Keys"
FONT 8 "MS Shell Dlg"
STYLE DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
CONTROL 65535 STATIC "&Go to:" 5 5 40 12 SS_LEFT
CONTROL 30 EDIT "" 50 5 100 12 WS_BORDER WS_TABSTOP
CONTROL 31 BUTTON "&Go" 5 40 40 14 WS_TABSTOP
CONTROL 32 BUTTON "&Other" 50 40 40 14 WS_TABSTOP
CONTROL 2 BUTTON "Cancel" 100 40 50 14 WS_TABSTOP
)";

// Each size is one less than the array, leaving out the terminating zero.
const TdResourceEntry kTestResources[] = {
    {5, nullptr, 900, nullptr, reinterpret_cast<const BYTE*>(kTestDialog), sizeof kTestDialog - 1},
    {5, nullptr, 905, nullptr, reinterpret_cast<const BYTE*>(kKeysDialog), sizeof kKeysDialog - 1},
};

struct RegisterTestResources {
    RegisterTestResources()
    {
        AfxSetResourceHandle(TdRegisterModuleHandle(reinterpret_cast<HMODULE>(0x7E00), "", kTestResources, std::size(kTestResources)));
    }
} g_register;

} // namespace

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_BN_CLICKED(15, OnOther)
    ON_EN_CHANGE(10, OnNameChange)
    ON_CBN_SELCHANGE(13, OnFruit)
    ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

bool Has(const std::vector<std::string>& log, const std::string& s)
{
    return std::find(log.begin(), log.end(), s) != log.end();
}

} // namespace tdtest
