#include "Arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
// Blocks double up to this size, small enough that the last one wastes little and that
// blocks come from the heap rather than fresh mappings; a request of a quarter of it or
// more gets a block of its own.
constexpr size_t kMaxBlock = size_t(64) << 10;
} // namespace

void* TdArena::AllocateSlow(size_t nBytes, size_t nAlign)
{
    const bool bOwnBlock = nBytes + nAlign >= kMaxBlock / 4;
    while (!bOwnBlock && !m_spare.empty()) {
        // A spare block too small for this request stays unused until the arena goes.
        const Block b = m_spare.back();
        m_spare.pop_back();
        char* p = reinterpret_cast<char*>((reinterpret_cast<UINT_PTR>(b.pStart) + (nAlign - 1)) & ~(nAlign - 1));
        if (p + nBytes <= b.pStart + b.nSize) {
            m_pNext = p + nBytes;
            m_pEnd = b.pStart + b.nSize;
            return p;
        }
    }
    const size_t nSize = bOwnBlock ? nBytes + nAlign : std::max(m_nNextBlock, nBytes + nAlign);
    char* pStart = static_cast<char*>(std::malloc(nSize));
    if (!pStart)
        throw std::bad_alloc();
    const Block block{pStart, nSize, bOwnBlock};
    m_blocks.insert(std::upper_bound(m_blocks.begin(), m_blocks.end(), block,
                                     [](const Block& a, const Block& b) { return a.pStart < b.pStart; }),
                    block);
    m_nReserved += nSize;
    char* p = reinterpret_cast<char*>((reinterpret_cast<UINT_PTR>(pStart) + (nAlign - 1)) & ~(nAlign - 1));
    if (!bOwnBlock) {
        m_pNext = p + nBytes;
        m_pEnd = pStart + nSize;
        m_nNextBlock = std::min(m_nNextBlock * 2, kMaxBlock);
    }
    return p;
}

void TdArena::Release()
{
    for (const Block& b : m_blocks)
        std::free(b.pStart);
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_spare.clear();
    m_spare.shrink_to_fit();
    m_pNext = m_pEnd = nullptr;
    m_nNextBlock = 4096;
    m_nReserved = 0;
}

void TdArena::Reset()
{
    // The usual blocks are kept as spare room; blocks made for one large request go.
    std::vector<Block> kept;
    for (const Block& b : m_blocks) {
        if (!b.bOwn)
            kept.push_back(b);
        else {
            std::free(b.pStart);
            m_nReserved -= b.nSize;
        }
    }
    m_blocks.swap(kept);
    m_spare.assign(m_blocks.begin(), m_blocks.end());
    m_pNext = m_pEnd = nullptr;
}

bool TdArena::Owns(const void* p) const
{
    const char* pch = static_cast<const char*>(p);
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), pch,
                               [](const char* q, const Block& b) { return q < b.pStart; });
    if (it == m_blocks.begin())
        return false;
    --it;
    return pch < it->pStart + it->nSize;
}
