// Feeds arbitrary bytes to the clipboard menu reader as a clipboard block: it must either read
// a menu or raise the archive error, a failed read must leave the target menu as it was, and a
// menu that was read must store and read back to the same bytes.
#include "MenuBarItem.h"
#include "SharedFile.h"

#include <cstdlib>

namespace {

bool Same(const CMenuBarItemArray& a, const CMenuBarItemArray& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        const CMenuBarItem& x = a[i];
        const CMenuBarItem& y = b[i];
        if (x.m_strText != y.m_strText || x.m_strUrl != y.m_strUrl || x.m_strTarget != y.m_strTarget ||
            x.m_strReserved != y.m_strReserved || x.m_strTextCopy != y.m_strTextCopy ||
            !Same(x.m_arrChildren, y.m_arrChildren))
            return false;
    }
    return true;
}

std::vector<BYTE> Store(CMenuBarItemArray& items)
{
    CSharedFile file;
    CArchive ar(&file, CArchive::store, 4096);
    items.Serialize(ar);
    ar.Close();
    return file.Data();
}

void Read(CMenuBarItemArray& items, std::vector<BYTE> block)
{
    CSharedFile file;
    file.Attach(std::move(block));
    CArchive ar(&file, CArchive::load, 4096);
    items.Serialize(ar);
    ar.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMenuBarItemArray items;
    CMenuBarItem& kept = items.AddNew();
    kept.m_strText = u"kept";
    kept.m_arrChildren.AddNew().m_strUrl = u"child.html";
    const CMenuBarItemArray before = items;
    try {
        Read(items, std::vector<BYTE>(data, data + size));
    } catch (const CArchiveException&) {
        if (!Same(items, before))
            std::abort();
        return 0;
    }
    const std::vector<BYTE> stored = Store(items);
    CMenuBarItemArray again;
    Read(again, stored);
    if (!Same(again, items) || Store(again) != stored)
        std::abort();
    return 0;
}
