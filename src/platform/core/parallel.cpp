#include "platform/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// The calling thread and three helpers: a large file's passes are bound by the memory's speed,
// and more threads measured no faster.
constexpr int kMaxThreads = 4;

std::atomic<int> g_limit{0};

// Helper threads started on the first parallel call and kept for the life of the program; they
// sleep between calls. Never destroyed: threads still waiting at exit need a pool that exists.
class Pool {
public:
    explicit Pool(int helpers) {
        for (int i = 0; i < helpers; ++i)
            std::thread([this] { Work(); }).detach();
    }

    // Runs one call; only the thread holding m_call gets here.
    void Run(std::size_t n, std::size_t chunk, const std::function<void(std::size_t, std::size_t)>& body,
             int helpers) {
        {
            std::lock_guard lock(m_mutex);
            m_body = &body;
            m_n = n;
            m_chunk = chunk;
            m_next.store(0, std::memory_order_relaxed);
            m_busy = helpers;
            m_wanted = helpers;
            ++m_generation;
        }
        m_start.notify_all();
        Take();
        std::unique_lock lock(m_mutex);
        // every range is taken: helpers not yet awake are not waited for, only those taking ranges
        m_busy -= m_wanted;
        m_wanted = 0;
        m_done.wait(lock, [this] { return m_busy == 0; });
        m_body = nullptr;
    }

    std::mutex m_call; // one call at a time
    static thread_local bool t_inside; // a helper thread, or a thread inside a call

private:
    // Takes ranges until none are left.
    void Take() {
        for (;;) {
            const std::size_t begin = m_next.fetch_add(m_chunk, std::memory_order_relaxed);
            if (begin >= m_n)
                return;
            (*m_body)(begin, std::min(m_n, begin + m_chunk));
        }
    }

    void Work() {
        t_inside = true;
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_start.wait(lock, [&] { return m_generation != seen && m_wanted > 0; });
                seen = m_generation;
                --m_wanted;
            }
            Take();
            {
                std::lock_guard lock(m_mutex);
                --m_busy;
            }
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    const std::function<void(std::size_t, std::size_t)>* m_body = nullptr;
    std::size_t m_n = 0;
    std::size_t m_chunk = 1;
    std::atomic<std::size_t> m_next{0};
    int m_busy = 0;   // helpers of this call not yet finished
    int m_wanted = 0; // helpers of this call not yet started
    unsigned m_generation = 0;
};

thread_local bool Pool::t_inside = false;

int MachineThreads() {
    static const int threads =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    return threads;
}

Pool& ThePool() {
    static Pool* const pool = new Pool(MachineThreads() - 1);
    return *pool;
}

} // namespace

int ParallelThreads() {
    const int limit = g_limit.load(std::memory_order_relaxed);
    return limit > 0 ? std::min(limit, MachineThreads()) : MachineThreads();
}

void LimitParallelThreads(int threads) {
    g_limit.store(std::max(threads, 0), std::memory_order_relaxed);
}

void ParallelFor(std::size_t n, std::size_t minChunk,
                 const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0)
        return;
    minChunk = std::max<std::size_t>(minChunk, 1);
    const int threads = ParallelThreads();
    if (threads < 2 || n < 2 * minChunk || Pool::t_inside) {
        body(0, n);
        return;
    }
    Pool& pool = ThePool();
    std::unique_lock call(pool.m_call, std::try_to_lock);
    if (!call.owns_lock()) {
        body(0, n);
        return;
    }
    // A few ranges per thread, so that a thread held up by the system does not hold up the rest.
    const std::size_t chunk = std::max(minChunk, (n + 4 * threads - 1) / (4 * threads));
    const int helpers = static_cast<int>(std::min<std::size_t>(threads - 1, (n + chunk - 1) / chunk - 1));
    Pool::t_inside = true;
    pool.Run(n, chunk, body, helpers);
    Pool::t_inside = false;
}

} // namespace platform
