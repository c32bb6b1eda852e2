/*
 * Moves values between a dialog's controls and its members, in the direction given by
 * m_bSaveAndValidate. Each DDX_ routine gets its control through the CDataExchange, which
 * remembers it so that Fail can put the focus there and stop the exchange by throwing. An id
 * without a control is passed over and the member keeps its value. Integers are loaded by way of
 * the text routine and saved through a strict parser.
 */
#include "DataExchange.h"

#include "Controls.h"
#include "Dialog.h"
#include "QtText.h"
#include "WndImpl.h"

#include <QLineEdit>

#include <climits>

namespace {

// Blanks, an optional sign, digits, blanks; nothing else, and no overflow.
bool ParseInteger(const CString& text, long long lo, long long hi, long long& value)
{
    const std::string s = text.ToUtf8();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    size_t digits = 0;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        // Checked on every digit, so v cannot overflow however long the text is. The bound is hi +
        // 1 because the sign is applied later: for int, 2147483648 must get through here so that
        // "-2147483648" is accepted.
        if (v > hi + 1)
            return false;
        ++digits;
    }
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // Refuses "", "+" and "12a"; value is left alone on failure.
    if (!digits || i != s.size())
        return false;
    v = negative ? -v : v;
    if (v < lo || v > hi)
        return false;
    value = v;
    return true;
}

// Whole numbers of either kind: decimal text, refused with the standard message when saving.
template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const WCHAR* pszPrompt,
                     const WCHAR* pszFormat)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(TdFromQString(TdControlText(h)), lo, hi, v)) {
            AfxMessageBox(pszPrompt, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        // Fail throws, so only a number already within T's range gets here and the cast loses
        // nothing.
        value = static_cast<T>(v);
    } else {
        CString text;
        text.Format(pszFormat, value);
        DDX_Text(pDX, nIDC, text);
    }
}

} // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Has to follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            if (auto* e = qobject_cast<QLineEdit*>(TdWidgetFromHandle(m_hWndLastControl)))
                e->selectAll();
    }
    // Thrown when loading too, though the focus is moved only when saving.
    throw CUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // The exchange runs again on each load and save; a member that already has a window is not
    // bound twice.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = TdFromQString(TdControlText(h));
    } else if (TdControlText(h) != TdToQString(value)) {
        TdDispatchScope scope(h->widget);
        TdSetControlText(h, TdToQString(value));
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeInteger(pDX, nIDC, value, INT_MIN, INT_MAX, u"Please enter an integer.", u"%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    // The lower bound refuses "-5", while "-0" passes as 0.
    ExchangeInteger(pDX, nIDC, value, 0, UINT_MAX, u"Please enter a positive integer.", u"%u");
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    CComboBox combo;
    // The wrapper only borrows the handle, which is taken out again before the wrapper is
    // destroyed.
    combo.m_hWnd = h;
    if (pDX->m_bSaveAndValidate)
        index = combo.GetCurSel();
    else
        combo.SetCurSel(index);
    combo.m_hWnd = nullptr;
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    CComboBox combo;
    combo.m_hWnd = h;
    if (pDX->m_bSaveAndValidate) {
        value = TdFromQString(TdControlText(h));
    } else {
        // An empty value skips the search and takes the branch that clears the selection.
        const int i = value.IsEmpty() ? CB_ERR : combo.FindStringExact(-1, value);
        if (i != CB_ERR) {
            combo.SetCurSel(i);
            // The entry matched without regard to case; the text itself stays as it was.
            if ((h->style & CBS_TYPEMASK) != CBS_DROPDOWNLIST && TdControlText(h) != TdToQString(value)) {
                TdDispatchScope scope(h->widget);
                TdSetControlText(h, TdToQString(value));
            }
        } else {
            // The selection is cleared before the text is compared and set, so the edit field ends
            // up with the value.
            if (combo.GetCurSel() != CB_ERR)
                combo.SetCurSel(-1);
            if (TdControlText(h) != TdToQString(value)) {
                TdDispatchScope scope(h->widget);
                TdSetControlText(h, TdToQString(value));
            }
        }
    }
    combo.m_hWnd = nullptr;
}
