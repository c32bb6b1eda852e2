#pragma once
// The system clipboard over QClipboard: formats registered by name, and the data source and
// data object through which the module puts blocks on it and reads them back.
#include "Afx.h"
#include "SharedFile.h"

#include <vector>

using CLIPFORMAT = WORD;
using SCODE = LONG;

constexpr SCODE CLIPBRD_E_CANT_OPEN = static_cast<SCODE>(0x800401D0u);
constexpr SCODE DV_E_FORMATETC = static_cast<SCODE>(0x80040064u);

class TDAPI COleException : public CException {
public:
    explicit COleException(SCODE sc) : m_sc(sc) {}
    const char* what() const noexcept override { return "clipboard error"; }
    SCODE m_sc;
};

// A name gets an id from 0xC000 up, the same id for the same name whatever its case; 0 for
// an empty name. On the system clipboard the format travels as the MIME type
// application/x-qt-windows-mime;value="NAME".
TDAPI UINT RegisterClipboardFormatW(LPCWSTR lpszFormat);
TDAPI BOOL IsClipboardFormatAvailable(UINT format);
// The window gets WM_CLIPBOARDUPDATE, posted, whenever the clipboard's content changes, by this
// process or another, until it is removed or destroyed.
TDAPI BOOL AddClipboardFormatListener(HWND hwnd);
TDAPI BOOL RemoveClipboardFormatListener(HWND hwnd);

// Blocks handed to a data source are put on the clipboard together by SetClipboard.
// Allocate it with new: once SetClipboard succeeds the clipboard owns it and deletes it when
// its content is replaced.
class TDAPI COleDataSource : public CObject {
public:
    COleDataSource() = default;
    ~COleDataSource() override; // frees the blocks it still holds
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes ownership of the block (a later block of the same format replaces it).
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
    // Throws COleException when there is no clipboard (no GUI application) or a format has
    // no name; the clipboard then keeps its previous content and the caller still owns this.
    void SetClipboard();
    void Empty();

private:
    struct Entry {
        CLIPFORMAT cf;
        HGLOBAL hGlobal;
    };
    std::vector<Entry> m_entries;
};

class TDAPI COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    BOOL AttachClipboard(); // FALSE when there is no clipboard
    BOOL IsDataAvailable(CLIPFORMAT cfFormat) const;
    // A file over a copy of the block, which the caller deletes; null when the format is absent.
    CFile* GetFileData(CLIPFORMAT cfFormat);
    void Release();

private:
    bool m_bAttached = false;
};
