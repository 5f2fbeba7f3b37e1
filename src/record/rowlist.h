#pragma once
// A list with the interface of std::vector whose copies share one array until one of them is
// written (copy on write). A record and its working copy, and the rows kept to tell whether the
// rows changed, are copies of the same rows; with this type they cost one array, not several.
//
// Rules:
// - Copying a list shares its array (an atomic reference count: copies may be made and dropped
//   on any thread; one list is used by one thread at a time, or under its owner's lock).
// - Every non-const access first makes the array the list's own (a copy if it is shared). An
//   access that hands out a reference, pointer or iterator (operator[], at, front, back, data,
//   begin, end, emplace_back, insert, erase, Mutable, the conversion of a non-const list) also
//   pins it. A pinned array is never shared: a copy of a pinned list copies the elements. So a
//   reference, pointer or iterator taken from a non-const list, or a std::vector& or
//   const std::vector& taken from it, keeps meaning this list's elements whatever is copied
//   later, and a write through it changes no copy.
// - Assigning to, moving into or swapping a pinned list changes its array in place, so a
//   const std::vector& taken from it before keeps seeing the list, as with std::vector.
// - Const access (through a const list) never copies or pins. A reference taken through a const
//   list is valid until the list is next written through any path.
// - Unpin() lets later copies share again. Call it only where nothing holds a reference,
//   pointer, iterator or vector reference into the list, e.g. right after the code that filled
//   the list returned.
// - Writes() counts the list's writes: every non-const access (above) and every assignment,
//   move, swap and clear adds one, whether or not it changes an element; const access adds
//   none. A write through a reference, pointer or iterator counts when it is taken, so an owner
//   that compares the count knows of every change made since, as long as nothing writes through
//   a reference taken before its last look.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class T, class Alloc = std::allocator<T>> class CowVector {
public:
    using vector_type = std::vector<T, Alloc>;
    using allocator_type = Alloc;
    using value_type = T;
    using size_type = typename vector_type::size_type;
    using difference_type = typename vector_type::difference_type;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = typename vector_type::iterator;
    using const_iterator = typename vector_type::const_iterator;
    using reverse_iterator = typename vector_type::reverse_iterator;
    using const_reverse_iterator = typename vector_type::const_reverse_iterator;

    CowVector() noexcept = default;
    CowVector(const CowVector& o) : m_p(o.ShareOrCopy()) {}
    CowVector(CowVector&& o) noexcept : m_p(o.TakeBlock()) {}
    CowVector(const vector_type& v) : m_p(v.empty() ? nullptr : new Block(v)) {}
    CowVector(vector_type&& v) : m_p(v.empty() ? nullptr : new Block(std::move(v))) {}
    CowVector(std::initializer_list<T> l) : m_p(l.size() == 0 ? nullptr : new Block(vector_type(l))) {}
    explicit CowVector(size_type n) : m_p(n == 0 ? nullptr : new Block(vector_type(n))) {}
    CowVector(size_type n, const T& value) : m_p(n == 0 ? nullptr : new Block(vector_type(n, value))) {}
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    CowVector(It first, It last) : CowVector(vector_type(first, last)) {}
    ~CowVector() { Release(m_p); }

    CowVector& operator=(const CowVector& o) {
        ++m_nWrites;
        if (this == &o || (m_p && m_p == o.m_p))
            return *this;
        if (Pinned()) {
            m_p->v = o.vec();
        } else {
            Block* old = m_p;
            m_p = o.ShareOrCopy();
            Release(old);
        }
        return *this;
    }
    CowVector& operator=(CowVector&& o) noexcept {
        ++m_nWrites;
        if (this == &o)
            return *this;
        if (Pinned()) {
            if (o.m_p && o.Unique())
                m_p->v = std::move(o.m_p->v);
            else
                m_p->v = o.vec();
            o.clear();
        } else {
            Block* old = m_p;
            m_p = o.TakeBlock();
            Release(old);
        }
        return *this;
    }
    CowVector& operator=(const vector_type& v) {
        ++m_nWrites;
        if (Pinned() || Unique()) {
            m_p->v = v;
        } else {
            Block* old = m_p;
            m_p = v.empty() ? nullptr : new Block(v);
            Release(old);
        }
        return *this;
    }
    CowVector& operator=(vector_type&& v) {
        ++m_nWrites;
        if (Pinned() || Unique()) {
            m_p->v = std::move(v);
        } else {
            Block* old = m_p;
            m_p = v.empty() ? nullptr : new Block(std::move(v));
            Release(old);
        }
        return *this;
    }
    CowVector& operator=(std::initializer_list<T> l) { return *this = vector_type(l); }

    // ---- const access: never copies, never pins ----
    const vector_type& vec() const noexcept { return m_p ? m_p->v : Empty(); }
    operator const vector_type&() const& noexcept { return vec(); }
    size_type size() const noexcept { return vec().size(); }
    bool empty() const noexcept { return vec().empty(); }
    size_type capacity() const noexcept { return vec().capacity(); }
    const T& operator[](size_type i) const { return vec()[i]; }
    const T& at(size_type i) const { return vec().at(i); }
    const T& front() const { return vec().front(); }
    const T& back() const { return vec().back(); }
    const T* data() const noexcept { return vec().data(); }
    const_iterator begin() const noexcept { return vec().begin(); }
    const_iterator end() const noexcept { return vec().end(); }
    const_iterator cbegin() const noexcept { return vec().begin(); }
    const_iterator cend() const noexcept { return vec().end(); }
    const_reverse_iterator rbegin() const noexcept { return vec().rbegin(); }
    const_reverse_iterator rend() const noexcept { return vec().rend(); }
    const_reverse_iterator crbegin() const noexcept { return vec().rbegin(); }
    const_reverse_iterator crend() const noexcept { return vec().rend(); }

    // True when both lists use one array (then they hold equal elements).
    bool SharesWith(const CowVector& o) const noexcept { return m_p != nullptr && m_p == o.m_p; }
    // The count of the list's writes (see the rules above).
    std::uint64_t Writes() const noexcept { return m_nWrites; }
    // True when the list's array is pinned (see the rules above).
    bool IsPinned() const noexcept { return Pinned(); }
    void Unpin() noexcept {
        if (m_p && m_p->pinned) // a shared array is never pinned: nothing is written to it
            m_p->pinned = false;
    }

    // ---- non-const access: the array becomes the list's own and is pinned ----
    // The list's own vector, for code that needs a std::vector&.
    vector_type& Mutable() { return Own(); }
    operator const vector_type&() & { return Own(); }
    T& operator[](size_type i) { return Own()[i]; }
    T& at(size_type i) { return Own().at(i); }
    T& front() { return Own().front(); }
    T& back() { return Own().back(); }
    T* data() { return Own().data(); }
    iterator begin() { return Own().begin(); }
    iterator end() { return Own().end(); }
    reverse_iterator rbegin() { return Own().rbegin(); }
    reverse_iterator rend() { return Own().rend(); }

    template <class... A> T& emplace_back(A&&... a) { return Own().emplace_back(std::forward<A>(a)...); }
    // These hand out nothing: the list becomes its own but is not pinned by them.
    void push_back(const T& x) { Own(false).push_back(x); }
    void push_back(T&& x) { Own(false).push_back(std::move(x)); }
    void pop_back() { Own(false).pop_back(); }
    void resize(size_type n) { Own(false).resize(n); }
    void resize(size_type n, const T& x) { Own(false).resize(n, x); }
    void reserve(size_type n) { Own(false).reserve(n); }
    void shrink_to_fit() { Own(false).shrink_to_fit(); }
    void clear() noexcept {
        ++m_nWrites;
        if (Pinned() || Unique()) {
            m_p->v.clear();
        } else {
            Release(m_p);
            m_p = nullptr;
        }
    }
    template <class... A> void assign(A&&... a) {
        vector_type v;
        v.assign(std::forward<A>(a)...);
        *this = std::move(v);
    }

    // The position may come from this list before the call (const or not): it is taken as an
    // offset, since making the array the list's own may move it.
    iterator insert(const_iterator pos, const T& x) {
        const auto k = Offset(pos);
        return Own().insert(m_p->v.begin() + k, x);
    }
    iterator insert(const_iterator pos, T&& x) {
        const auto k = Offset(pos);
        return Own().insert(m_p->v.begin() + k, std::move(x));
    }
    iterator insert(const_iterator pos, size_type n, const T& x) {
        const auto k = Offset(pos);
        return Own().insert(m_p->v.begin() + k, n, x);
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator pos, It first, It last) {
        const auto k = Offset(pos);
        // A range in the array this list shares now stays valid: another list holds that array.
        vector_type& v = Own();
        return v.insert(v.begin() + k, first, last);
    }
    iterator insert(const_iterator pos, std::initializer_list<T> l) {
        const auto k = Offset(pos);
        return Own().insert(m_p->v.begin() + k, l);
    }
    iterator erase(const_iterator pos) {
        const auto k = Offset(pos);
        return Own().erase(m_p->v.begin() + k);
    }
    iterator erase(const_iterator first, const_iterator last) {
        const auto k = Offset(first);
        const auto n = last - first;
        vector_type& v = Own();
        return v.erase(v.begin() + k, v.begin() + k + n);
    }

    void swap(CowVector& o) noexcept {
        ++m_nWrites;
        ++o.m_nWrites;
        if (Pinned() || o.Pinned()) {
            // keep each pinned list's vector in place
            Own().swap(o.Own());
        } else {
            std::swap(m_p, o.m_p);
        }
    }
    friend void swap(CowVector& a, CowVector& b) noexcept { a.swap(b); }

    friend bool operator==(const CowVector& a, const CowVector& b) {
        return a.SharesWith(b) || a.vec() == b.vec();
    }
    friend bool operator==(const CowVector& a, const vector_type& b) { return a.vec() == b; }

private:
    struct Block {
        explicit Block(const vector_type& x) : v(x) {}
        explicit Block(vector_type&& x) noexcept : v(std::move(x)) {}
        std::atomic<long> refs{1};
        bool pinned = false;
        vector_type v;
    };

    static const vector_type& Empty() noexcept {
        static const vector_type empty;
        return empty;
    }
    static Block* Retain(Block* b) noexcept {
        if (b)
            b->refs.fetch_add(1, std::memory_order_relaxed);
        return b;
    }
    static void Release(Block* b) noexcept {
        if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete b;
    }
    bool Pinned() const noexcept { return m_p && m_p->pinned; }
    bool Unique() const noexcept { return m_p && m_p->refs.load(std::memory_order_acquire) == 1; }
    Block* ShareOrCopy() const {
        if (!m_p)
            return nullptr;
        if (m_p->pinned)
            return m_p->v.empty() ? nullptr : new Block(m_p->v);
        return Retain(m_p);
    }
    Block* TakeBlock() noexcept {
        ++m_nWrites; // moved from
        if (Pinned()) {
            // a pinned list keeps its vector: its elements move out
            Block* b = m_p->v.empty() ? nullptr : new Block(std::move(m_p->v));
            m_p->v.clear();
            return b;
        }
        return std::exchange(m_p, nullptr);
    }
    difference_type Offset(const_iterator pos) const noexcept { return pos - vec().begin(); }
    // The list's own array, pinned unless told otherwise.
    vector_type& Own(bool pin = true) {
        ++m_nWrites;
        if (m_p && m_p->pinned)
            return m_p->v; // pinned: the list's own already
        if (!m_p) {
            m_p = new Block(vector_type());
        } else if (!Unique()) {
            Block* copy = new Block(m_p->v);
            Release(std::exchange(m_p, copy));
        }
        if (pin)
            m_p->pinned = true;
        return m_p->v;
    }

    Block* m_p = nullptr;
    std::uint64_t m_nWrites = 0; // this list object's own count: never copied or moved
};
