#pragma once
// The allocator of the row lists and of the lists derived from them: a list grown without a
// value default-initialises its new elements instead of value-initialising them. A row type
// with member initializers is made as its constructor says; a number (the derived series) is
// left unwritten, so a list that its owner overwrites at once is not cleared first. A large
// block is backed with large pages where the system has them, and a very large one freed is
// kept for the next list of its size (platform::AllocateBlock).
#include "platform/core/heap.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class RowAllocator : public std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "row lists hold plain values");

public:
    using value_type = T;
    template <class U> struct rebind { using other = RowAllocator<U>; };

    RowAllocator() noexcept = default;
    template <class U> RowAllocator(const RowAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        T* const p = static_cast<T*>(platform::AllocateBlock(n * sizeof(T)));
        platform::AdviseLargePages(p, n * sizeof(T));
        return p;
    }
    void deallocate(T* p, std::size_t n) noexcept { platform::FreeBlock(p, n * sizeof(T)); }

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class A, class... Rest> void construct(U* p, A&& a, Rest&&... rest) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a), std::forward<Rest>(rest)...);
    }

    friend bool operator==(const RowAllocator&, const RowAllocator&) noexcept { return true; }
};
