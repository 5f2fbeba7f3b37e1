#include "grid/gridcell.h"

#include <QHash>
#include <atomic>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#endif

static_assert(sizeof(CGridCell) <= 16, "grid cells are meant to stay small");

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

namespace {
// Cells are carved in order from large slabs; freed cells are reused first. When the last cell
// is freed the slabs go back to the system. Slabs are asked for as huge pages where the system
// offers them, which saves most of the page faults of filling a large table.
class CellPool {
public:
    void* Allocate() {
        Lock lock(m_busy);
        ++m_nLive;
        if (m_pFree) {
            Node* node = m_pFree;
            m_pFree = node->next;
            return node;
        }
        if (m_pNext == m_pEnd)
            NewSlab();
        void* p = m_pNext;
        m_pNext += kBlock;
        return p;
    }
    void Release(void* p) {
        Lock lock(m_busy);
        auto* node = static_cast<Node*>(p);
        node->next = m_pFree;
        m_pFree = node;
        if (--m_nLive == 0)
            FreeSlabs();
    }

private:
    struct Node {
        Node* next;
    };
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
    static constexpr std::size_t kSlab = std::size_t(2) << 20;
    static constexpr std::size_t kBlock =
        (sizeof(CGridCell) + alignof(CGridCell) - 1) / alignof(CGridCell) * alignof(CGridCell);

    void NewSlab() {
        void* slab = std::aligned_alloc(kSlab, kSlab);
        if (!slab)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(slab, kSlab, MADV_HUGEPAGE);
#endif
        m_Slabs.push_back(slab);
        m_pNext = static_cast<char*>(slab);
        m_pEnd = m_pNext + kSlab / kBlock * kBlock;
    }
    void FreeSlabs() {
        for (void* slab : m_Slabs)
            std::free(slab);
        m_Slabs.clear();
        m_pFree = nullptr;
        m_pNext = m_pEnd = nullptr;
    }

    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    Node* m_pFree = nullptr;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    std::size_t m_nLive = 0;
    std::vector<void*> m_Slabs;
};

CellPool& Pool() {
    static CellPool* pool = new CellPool; // never destroyed: cells may outlive static objects
    return *pool;
}
} // namespace

void* CGridCell::operator new(std::size_t size) {
    if (size != sizeof(CGridCell))
        return ::operator new(size);
    return Pool().Allocate();
}

void CGridCell::operator delete(void* p, std::size_t size) noexcept {
    if (!p)
        return;
    if (size != sizeof(CGridCell)) {
        ::operator delete(p);
        return;
    }
    Pool().Release(p);
}
