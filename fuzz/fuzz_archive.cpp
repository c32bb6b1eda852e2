// Feeds arbitrary bytes to the object reader: it must either load or raise the archive error,
// and a failed load must leave the object as it was.
#include "SitewrightExtension.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSitewrightExtension object;
    const CString before = object.GetHtml(u"");
    CMemFile file(data, static_cast<UINT>(size));
    CArchive ar(&file, CArchive::load);
    try {
        object.Serialize(ar);
    } catch (const CArchiveException&) {
        if (object.GetHtml(u"") != before)
            std::abort();
        return 0;
    }
    // What loaded must store and load back to the same markup.
    CMemFile out;
    {
        CArchive store(&out, CArchive::store);
        object.Serialize(store);
        store.Close();
    }
    out.Seek(0, CFile::begin);
    CSitewrightExtension again;
    CArchive reload(&out, CArchive::load);
    again.Serialize(reload);
    if (again.GetHtml(u"") != object.GetHtml(u""))
        std::abort();
    return 0;
}
