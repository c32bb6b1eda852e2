#pragma once
// Global memory blocks and CSharedFile, the memory file whose block can be handed to the
// clipboard.
#include "Afx.h"

// Allocation flags of a block; only the size matters here, the flags are kept for the callers' sake.
enum : UINT {
    GMEM_MOVEABLE = 0x0002,
    GMEM_DDESHARE = 0x2000,
};

// A block is identified by its handle; only handles from CSharedFile::Detach are accepted,
// anything else (a resource handle, a freed block) is refused.
TDAPI HGLOBAL GlobalFree(HGLOBAL hMem); // nullptr on success, the handle when it is not a block
TDAPI size_t GlobalSize(HGLOBAL hMem);  // 0 for anything that is not a live block
TDAPI void* GlobalLock(HGLOBAL hMem);
TDAPI BOOL GlobalUnlock(HGLOBAL hMem);

class TDAPI CSharedFile : public CMemFile {
public:
    explicit CSharedFile(UINT nAllocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT nGrowBytes = 4096);
    ~CSharedFile() override = default;

    // Hands what was written over as a new global block, which the caller then owns; the
    // file is empty afterwards. The block is exactly as long as the data.
    HGLOBAL Detach();

private:
    UINT m_nAllocFlags;
};
