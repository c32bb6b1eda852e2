#pragma once
// TdLoadRegion: memory for what a command loads and keeps until the process ends (a project that
// is resaved or published). Pieces are carved one after another from one reservation and never
// given back, and a few threads of the region's own fault the pages in just ahead of the carving,
// so that the loading thread does not wait for the kernel at every new 4 KB. Only the types that
// ask for it take memory here (menu item lists, blocks of pooled texts), and only on a thread
// inside both a Scope (opened by whoever keeps what is loaded) and a Reading (opened by the
// reader of a large structure): what objects make for themselves before they are read stays on
// the heap, where it is reused once the read replaces it.
#include "AfxTypes.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TD_LOAD_REGION_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TD_LOAD_REGION_OFF 1
#endif
#endif

class TDAPI TdLoadRegion {
public:
    // Off under the address sanitizer, so that it still sees every piece.
#if defined(TD_LOAD_REGION_OFF)
    static constexpr bool kAvailable = false;
#else
    static constexpr bool kAvailable = true;
#endif

    // While a scope lives, what this thread asks of the region comes from it. nLoadBytes: the
    // size of the data about to be read; the room reserved is a few times that, and past it
    // pieces come from the heap. A scope does nothing where the region is not available, for a
    // load under 1 MB, which is over before the region's threads would help, and when the
    // system will not reserve the room.
    class TDAPI Scope {
    public:
        explicit Scope(size_t nLoadBytes);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool m_bOpened = false;
    };

    // Around the reading of a structure whose pieces may come from the region. Nests.
    class TDAPI Reading {
    public:
        Reading() noexcept;
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    };

    // nBytes aligned to 16, or nullptr when this thread is not reading in a scope or the room is
    // used up.
    static void* Allocate(size_t nBytes) noexcept;
    // Whether p is memory of the region, which is never to be freed.
    static bool Owns(const void* p) noexcept;
    // For a process about to end that uses nothing carved any more: the region's pages go back
    // to the system on a few threads of their own while the process finishes, which is quicker
    // than the one pass the system makes at exit. Anything carved reads as zeros afterwards.
    // Returns at once.
    static void GiveBackBeforeExit() noexcept;
    // Bytes carved so far, for tests and measuring.
    static size_t CarvedBytes() noexcept;
};

// For containers whose elements may be loaded in bulk: from the region inside a scope, from the
// heap otherwise; freeing a piece of the region does nothing.
template <class T>
struct TdLoadAllocator {
    using value_type = T;

    TdLoadAllocator() noexcept = default;
    template <class U>
    TdLoadAllocator(const TdLoadAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        if (void* p = TdLoadRegion::Allocate(n * sizeof(T)))
            return static_cast<T*>(p);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (!TdLoadRegion::Owns(p))
            std::allocator<T>().deallocate(p, n);
    }

    friend bool operator==(const TdLoadAllocator&, const TdLoadAllocator&) noexcept { return true; }
};
