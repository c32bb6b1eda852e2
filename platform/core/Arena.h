#pragma once
// TdArena: memory carved from large blocks and given back all at once. A reader that builds
// a large tree of small pieces (elements, list nodes, map entries, texts) carves them here,
// so that building costs no allocation per piece and freeing costs one per block.
#include "AfxTypes.h"

#include <vector>

class TDAPI TdArena {
public:
    TdArena() = default;
    ~TdArena() { Release(); }
    TdArena(const TdArena&) = delete;
    TdArena& operator=(const TdArena&) = delete;

    // nBytes of memory aligned to nAlign (a power of two, at most 16); throws std::bad_alloc.
    void* Allocate(size_t nBytes, size_t nAlign = alignof(void*))
    {
        const UINT_PTR p = (reinterpret_cast<UINT_PTR>(m_pNext) + (nAlign - 1)) & ~UINT_PTR(nAlign - 1);
        if (m_pNext && p + nBytes <= reinterpret_cast<UINT_PTR>(m_pEnd)) {
            m_pNext = reinterpret_cast<char*>(p + nBytes);
            return reinterpret_cast<void*>(p);
        }
        return AllocateSlow(nBytes, nAlign);
    }
    // Frees every block; what was carved is gone.
    void Release();
    // What was carved is gone, but the blocks stay for carving again.
    void Reset();
    // Whether p points into memory carved here.
    bool Owns(const void* p) const;
    // Bytes taken from the system, for measuring.
    size_t GetReservedBytes() const { return m_nReserved; }

private:
    void* AllocateSlow(size_t nBytes, size_t nAlign);

    struct Block {
        char* pStart;
        size_t nSize;
        bool bOwn; // made for one large request
    };
    std::vector<Block> m_blocks; // sorted by address
    std::vector<Block> m_spare;  // kept by Reset, not yet carved from again
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    size_t m_nNextBlock = 4096;
    size_t m_nReserved = 0;
};
