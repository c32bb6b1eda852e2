/*
 * Keeps global memory blocks as heap objects whose address serves as the handle, next to a
 * process-wide table of the live ones. Detaching a memory file moves its bytes into a new block
 * and registers it. The size and lock calls look the handle up in that table first, and freeing
 * takes it out of the table before the block is deleted.
 */
#include "SharedFile.h"

#include <mutex>
#include <unordered_set>

namespace {

struct GlobalBlock {
    std::vector<BYTE> bytes;
    UINT flags = 0;
};

// Live blocks, so that a stray handle is refused instead of being dereferenced.
struct BlockTable {
    std::mutex lock;
    std::unordered_set<const void*> live;
};

BlockTable& Blocks()
{
    static BlockTable table;
    return table;
}

GlobalBlock* Lookup(HGLOBAL h)
{
    if (!h)
        return nullptr;
    BlockTable& t = Blocks();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!t.live.count(h))
        return nullptr;
    return static_cast<GlobalBlock*>(const_cast<void*>(h));
}

HGLOBAL Register(GlobalBlock* block)
{
    BlockTable& t = Blocks();
    std::lock_guard<std::mutex> guard(t.lock);
    t.live.insert(block);
    return block;
}

} // namespace

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    BlockTable& t = Blocks();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        // The erase decides under the lock who deletes: when one handle is freed twice, the second
        // call finds no entry and gives the handle back.
        if (!t.live.erase(hMem))
            return hMem;
    }
    delete static_cast<const GlobalBlock*>(hMem);
    return nullptr;
}

size_t GlobalSize(HGLOBAL hMem)
{
    GlobalBlock* b = Lookup(hMem);
    return b ? b->bytes.size() : 0;
}

void* GlobalLock(HGLOBAL hMem)
{
    GlobalBlock* b = Lookup(hMem);
    if (!b)
        return nullptr;
    return b->bytes.data(); // null for a block of size 0
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    return FALSE; // blocks never move, so there is no lock count to keep
}

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes) : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags) {}

HGLOBAL CSharedFile::Detach()
{
    auto* block = new GlobalBlock;
    block->bytes = CMemFile::Detach();
    // Growing may have left spare capacity, which GlobalSize does not count.
    block->bytes.shrink_to_fit();
    block->flags = m_nAllocFlags;
    return Register(block);
}
