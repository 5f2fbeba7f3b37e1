#pragma once
// The allocator of the row lists. It makes rows as std::allocator does, with one exception: a
// list resized on a thread that holds a LeaveRowsUnmade scope gets its new rows' memory only,
// unmade. The code that asked for that makes every such row itself (placement new) before any
// other code can see the list; a large file's rows are so made in ranges on several cores, each
// row just before it is filled, instead of all of them on one core first.
//
// Only for rows that copy as plain bytes and need no destruction: a row left unmade for a
// moment holds no resource, and nothing ever needs to be undone.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace rowalloc {

// The LeaveRowsUnmade scopes open on this thread.
inline thread_local int t_unmadeScopes = 0;

} // namespace rowalloc

// While it lives, a resize on this thread of a list using RowAllocator leaves the new rows
// unmade. Keep the scope to the resize alone.
class LeaveRowsUnmade {
public:
    LeaveRowsUnmade() noexcept { ++rowalloc::t_unmadeScopes; }
    ~LeaveRowsUnmade() { --rowalloc::t_unmadeScopes; }
    LeaveRowsUnmade(const LeaveRowsUnmade&) = delete;
    LeaveRowsUnmade& operator=(const LeaveRowsUnmade&) = delete;
};

template <class T> class RowAllocator : public std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "rows left unmade must copy as plain bytes and need no destruction");

public:
    using value_type = T;
    template <class U> struct rebind { using other = RowAllocator<U>; };

    RowAllocator() noexcept = default;
    template <class U> RowAllocator(const RowAllocator<U>&) noexcept {}

    // A row made without arguments: value-made as usual, unless a LeaveRowsUnmade scope is open
    // on this thread.
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        if (rowalloc::t_unmadeScopes > 0)
            return;
        ::new (static_cast<void*>(p)) U();
    }
    // Every other row is made as usual.
    template <class U, class A, class... Rest> void construct(U* p, A&& a, Rest&&... rest) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a), std::forward<Rest>(rest)...);
    }

    friend bool operator==(const RowAllocator&, const RowAllocator&) noexcept { return true; }
};
