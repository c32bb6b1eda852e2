/*
 * Carries a whole menu over the clipboard as one archive block. Copying serializes it into shared
 * global memory and hands that to an OLE data source; pasting opens the same format as a file and
 * loads it. The paste button tests for that format too.
 */
#include "MenuClipboard.h"
#include "31782-general.h" // the page whose Paste button follows the clipboard

CLIPFORMAT g_cfMenuData = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"SWR_MENU_DATA"));

BOOL CopyMenuToClipboard(CObject& data)
{
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, 4096);
    CArchive ar(&file, CArchive::store, 4096);
    data.Serialize(ar);
    // Flushes the archive's buffer into the file; it must come before Detach gives the memory
    // away.
    ar.Close();

    auto* source = new COleDataSource;
    try {
        source->CacheGlobalData(g_cfMenuData, file.Detach());
        source->SetClipboard(); // the clipboard owns the source from here on
    } catch (...) {
        delete source;
        throw;
    }
    return TRUE;
}

BOOL PasteMenuFromClipboard(CMenuBarItemArray& items)
{
    COleDataObject dataObject;
    dataObject.AttachClipboard();
    if (dataObject.IsDataAvailable(g_cfMenuData)) {
        if (CFile* file = dataObject.GetFileData(g_cfMenuData)) {
            CArchive ar(file, CArchive::load, 4096);
            try {
                items.Serialize(ar);
            } catch (...) {
                // Abort lets go of the file without throwing, so the first error travels on.
                ar.Abort();
                delete file;
                throw; // dataObject releases the clipboard as it goes
            }
            ar.Close();
            delete file;
        }
    }
    dataObject.Release();
    return items.GetSize() > 0 ? TRUE : FALSE;
}

void UpdatePasteButton(CWnd* page)
{
    if (!page)
        return;
    if (CWnd* button = page->GetDlgItem(IDC_PASTE))
        button->EnableWindow(IsClipboardFormatAvailable(g_cfMenuData));
}
