#include "grid/gridcell.h"

#include <QHash>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#endif

static_assert(sizeof(CGridCell) <= CGridCell::kSlot && alignof(CGridCell) <= CGridCell::kSlot,
              "a grid cell fits a slot of the pool");

namespace {
struct StyleHash {
    std::size_t operator()(const CGridCellStyle& s) const noexcept {
        std::size_t h = s.nFormat;
        for (quint32 v : {quint32(s.crBk), quint32(s.crFg), s.nFont, quint32(s.nOwn)})
            h = h * 0x9E3779B97F4A7C15ull + v;
        return h ^ (h >> 29);
    }
};
struct StyleTable {
    std::vector<CGridCellStyle> styles;
    std::unordered_map<CGridCellStyle, quint32, StyleHash> index;
    quint32 last = 0; // the style interned last: a table is filled run by run in one style
    StyleTable() {
        styles.emplace_back(); // 0: no format, no own colours, the first interned font
        index.emplace(styles[0], 0);
    }
};
StyleTable& Styles() {
    static StyleTable* table = new StyleTable; // never destroyed: cells may outlive static objects
    return *table;
}

QHash<const CGridCell*, CGridCell::Extra>& Extras() {
    static auto* extras = new QHash<const CGridCell*, CGridCell::Extra>;
    return *extras;
}
} // namespace

quint32 CGridCellStyle::Intern(CGridCellStyle style) {
    StyleTable& t = Styles();
    if (t.styles[t.last] == style)
        return t.last;
    const auto it = t.index.find(style);
    if (it != t.index.end())
        return t.last = it->second;
    const auto n = static_cast<quint32>(t.styles.size());
    t.styles.push_back(style);
    t.index.emplace(style, n);
    return t.last = n;
}

const CGridCellStyle& CGridCellStyle::At(quint32 index) {
    return Styles().styles[index];
}

const CGridCell::Extra& CGridCell::ExtraOf() const {
    return *Extras().constFind(this);
}

template <typename Fn> void CGridCell::EditExtra(Fn fn) {
    auto& extras = Extras();
    if (!(m_nFlags & HasExtra)) {
        Extra e;
        fn(e);
        if (e.IsDefault())
            return;
        extras.insert(this, e);
        m_nFlags |= HasExtra;
        return;
    }
    const auto it = extras.find(this);
    fn(*it);
    if (it->IsDefault()) {
        extras.erase(it);
        m_nFlags &= ~HasExtra;
    }
}

void CGridCell::DropExtra() {
    Extras().remove(this);
    m_nFlags &= ~HasExtra;
}

void CGridCell::SetParam(qintptr lParam) {
    EditExtra([&](Extra& e) { e.lParam = lParam; });
}
void CGridCell::SetImage(int nImage) {
    EditExtra([&](Extra& e) { e.nImage = nImage; });
}
void CGridCell::SetRowSpan(int n) {
    EditExtra([&](Extra& e) { e.nRowSpan = n; });
}
void CGridCell::SetColSpan(int n) {
    EditExtra([&](Extra& e) { e.nColSpan = n; });
}
void CGridCell::SetText(const QString& text) {
    const qsizetype n = text.size();
    if (n <= kInlineText) {
        const QChar* src = text.constData();
        qsizetype i = 0;
        while (i < n && src[i].unicode() < 256)
            ++i;
        if (i == n) {
            ClearText();
            for (i = 0; i < n; ++i)
                m_Text.chars[i] = static_cast<char>(src[i].unicode());
            m_nTextLen = static_cast<quint8>(n);
            return;
        }
    }
    if (m_nFlags & TextIsString) {
        *m_Text.str = text;
    } else {
        m_Text.str = new QString(text);
        m_nFlags |= TextIsString;
    }
}

void CGridCell::SetLatin1Text(const char* text, int nLength) {
    if (nLength < 0 || nLength > kInlineText) {
        SetText(QString::fromLatin1(text, nLength));
        return;
    }
    ClearText();
    for (int i = 0; i < nLength; ++i)
        m_Text.chars[i] = text[i];
    m_nTextLen = static_cast<quint8>(nLength);
}

void CGridCell::ClearText() {
    if (m_nFlags & TextIsString) {
        delete m_Text.str;
        m_nFlags &= ~TextIsString;
    }
    m_nTextLen = 0;
}

char* CGridCell::s_Slabs[CGridCell::kMaxSlabs] = {};

// Cells are carved in order from large slabs; freed cells are reused first. When the last cell
// is freed the slabs go back to the system. Slabs are asked for as huge pages where the system
// offers them, which saves most of the page faults of filling a large table. A cell's number is
// its slab's times the cells of a slab plus its place in the slab; number 0 (the first place of
// the first slab) is never given out.
class CGridCellPool {
public:
    CGridCell::Id Allocate() {
        Lock lock(m_busy);
        return AllocateLocked();
    }
    // n numbers at once, under one lock.
    void Allocate(CGridCell::Id* ids, std::size_t n) {
        Lock lock(m_busy);
        for (std::size_t i = 0; i < n; ++i)
            ids[i] = AllocateLocked();
    }
    std::size_t Live() {
        Lock lock(m_busy);
        return m_nLive;
    }
    void Release(CGridCell::Id id) {
        Lock lock(m_busy);
        ReleaseLocked(id);
    }
    void Release(const CGridCell::Id* ids, std::size_t n) {
        Lock lock(m_busy);
        for (std::size_t i = 0; i < n; ++i)
            ReleaseLocked(ids[i]);
    }

private:
    CGridCell::Id AllocateLocked() {
        ++m_nLive;
        if (m_nFree) {
            const CGridCell::Id id = m_nFree;
            std::memcpy(&m_nFree, static_cast<const void*>(CGridCell::At(id)), sizeof m_nFree);
            return id;
        }
        if (m_nNext % CGridCell::kPerSlab == 0)
            NewSlab();
        return CGridCell::Id(m_nNext++);
    }
    void ReleaseLocked(CGridCell::Id id) {
        std::memcpy(static_cast<void*>(CGridCell::At(id)), &m_nFree, sizeof m_nFree);
        m_nFree = id;
        if (--m_nLive == 0)
            FreeSlabs();
    }
    // A spin lock: cells are made and dropped in the GUI thread, so it is practically never
    // contended and costs much less than a mutex per cell.
    class Lock {
    public:
        explicit Lock(std::atomic_flag& f) : m_f(f) {
            while (m_f.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { m_f.clear(std::memory_order_release); }

    private:
        std::atomic_flag& m_f;
    };

    void NewSlab() {
        const std::size_t n = m_nNext / CGridCell::kPerSlab;
        if (n >= CGridCell::kMaxSlabs)
            throw std::bad_alloc();
        void* slab = std::aligned_alloc(CGridCell::kSlab, CGridCell::kSlab);
        if (!slab)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(slab, CGridCell::kSlab, MADV_HUGEPAGE);
#endif
        CGridCell::s_Slabs[n] = static_cast<char*>(slab);
        if (n == 0)
            m_nNext = 1;
    }
    void FreeSlabs() {
        const std::size_t slabs = (m_nNext + CGridCell::kPerSlab - 1) / CGridCell::kPerSlab;
        for (std::size_t n = 0; n < slabs; ++n) {
            std::free(CGridCell::s_Slabs[n]);
            CGridCell::s_Slabs[n] = nullptr;
        }
        m_nFree = 0;
        m_nNext = 0;
    }

    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    CGridCell::Id m_nFree = 0;   // the first freed cell, each holding the number of the next
    std::size_t m_nNext = 0;     // the next number never given out
    std::size_t m_nLive = 0;
};

namespace {
CGridCellPool& Pool() {
    static auto* pool = new CGridCellPool; // never destroyed: cells may outlive static objects
    return *pool;
}
} // namespace

CGridCell::Id CGridCell::Make(StyleIndex style) {
    const Id id = Pool().Allocate();
    ::new (static_cast<void*>(At(id))) CGridCell(style);
    return id;
}

std::size_t CGridCell::LiveCount() {
    return Pool().Live();
}

void CGridCell::Drop(Id id) {
    if (!id)
        return;
    At(id)->~CGridCell();
    Pool().Release(id);
}

void CGridCell::Make(const quint32* styles, std::size_t n, Id* ids) {
    Pool().Allocate(ids, n);
    for (std::size_t i = 0; i < n; ++i)
        ::new (static_cast<void*>(At(ids[i]))) CGridCell(StyleIndex{styles[i]});
}

void CGridCell::Drop(const Id* ids, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        At(ids[i])->~CGridCell();
    Pool().Release(ids, n);
}
