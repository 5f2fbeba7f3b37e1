#include "grid/gridcell.h"

#include <mutex>
#include <new>
#include <vector>

namespace {
// Fixed-size blocks carved from slabs; freed blocks are reused. The slabs live as long as the
// program.
class CellPool {
public:
    void* Allocate() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pFree) {
            constexpr std::size_t kPerSlab = 4096;
            char* slab = static_cast<char*>(::operator new(kPerSlab* kBlock));
            for (std::size_t i = 0; i < kPerSlab; ++i) {
                auto* node = reinterpret_cast<Node*>(slab + i * kBlock);
                node->next = m_pFree;
                m_pFree = node;
            }
        }
        Node* node = m_pFree;
        m_pFree = node->next;
        return node;
    }
    void Release(void* p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto* node = static_cast<Node*>(p);
        node->next = m_pFree;
        m_pFree = node;
    }

private:
    struct Node {
        Node* next;
    };
    static constexpr std::size_t kBlock = (sizeof(CGridCell) + alignof(std::max_align_t) - 1) /
                                          alignof(std::max_align_t) * alignof(std::max_align_t);
    std::mutex m_mutex;
    Node* m_pFree = nullptr;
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
