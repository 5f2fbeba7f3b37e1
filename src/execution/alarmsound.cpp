/*
 * Sounds a tone through the ALSA library, loaded at run time, and falls back to a plain wait. Beep
 * builds the samples and hands them to Play, which opens, feeds, drains and closes the default
 * device for that one tone. When Play reports failure, Beep sleeps the duration instead, so the
 * caller is held up either way.
 */
#include "execution/alarmsound.h"

#include <QThread>
#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <mutex>

namespace alarmsound {
namespace {
std::atomic<bool> g_device{true};

// The few calls of the sound library, looked up at run time: the program runs (silently) on a
// computer without it.
struct Alsa {
    using Open = int (*)(void**, const char*, int, int);
    using SetParams = int (*)(void*, int, int, unsigned, unsigned, int, unsigned);
    using Write = long (*)(void*, const void*, unsigned long);
    using Drain = int (*)(void*);
    using Close = int (*)(void*);
    Open open = nullptr;
    SetParams setParams = nullptr;
    Write write = nullptr;
    Drain drain = nullptr;
    Close close = nullptr;
    bool ok = false;
};

// Loading is tried once per process and its outcome kept, so a failed load is not retried. The
// handle stays open because the stored pointers lead into the library.
const Alsa& Library() {
    static Alsa alsa;
    static std::once_flag once;
    std::call_once(once, [] {
        void* h = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!h)
            return;
        alsa.open = reinterpret_cast<Alsa::Open>(dlsym(h, "snd_pcm_open"));
        alsa.setParams = reinterpret_cast<Alsa::SetParams>(dlsym(h, "snd_pcm_set_params"));
        alsa.write = reinterpret_cast<Alsa::Write>(dlsym(h, "snd_pcm_writei"));
        alsa.drain = reinterpret_cast<Alsa::Drain>(dlsym(h, "snd_pcm_drain"));
        alsa.close = reinterpret_cast<Alsa::Close>(dlsym(h, "snd_pcm_close"));
        alsa.ok = alsa.open && alsa.setParams && alsa.write && alsa.drain && alsa.close;
    });
    return alsa;
}

constexpr int kStreamPlayback = 0;
constexpr int kFormatS16LE = 2;
constexpr int kAccessRwInterleaved = 3;

bool Play(const std::vector<int16_t>& samples) {
    if (!g_device)
        return false;
    const Alsa& a = Library();
    if (!a.ok)
        return false;
    void* pcm = nullptr;
    if (a.open(&pcm, "default", kStreamPlayback, 0) < 0 || !pcm)
        return false;
    bool played = false;
    if (a.setParams(pcm, kFormatS16LE, kAccessRwInterleaved, 1, kSampleRate, 1, 200000) >= 0) {
        played = a.write(pcm, samples.data(), samples.size()) > 0;
        // snd_pcm_writei may return while samples are still queued; the drain waits for them, and
        // closing without it could cut the tone short.
        a.drain(pcm);
    }
    a.close(pcm);
    return played;
}
} // namespace

std::vector<int16_t> ToneSamples(int frequency, int ms, int sampleRate) {
    // The 64-bit product protects long tones: 100 ms gives 22050 * 100 / 1000 = 2205 samples,
    // while 100000 ms would leave the int range before the division. A negative duration gives no
    // samples.
    const int n = std::max(0, int(int64_t(sampleRate) * ms / 1000));
    std::vector<int16_t> out(size_t(n), 0);
    const double step = 2.0 * M_PI * double(frequency) / double(sampleRate);
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = int16_t(std::lround(12000.0 * std::sin(step * i)));
    return out;
}

void Beep(int frequency, int ms) {
    if (ms <= 0)
        return;
    if (!Play(ToneSamples(frequency, ms)))
        QThread::msleep(unsigned(ms));
}

void SetDeviceEnabled(bool on) {
    g_device = on;
}
} // namespace alarmsound
