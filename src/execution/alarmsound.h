#pragma once
// The alarm tone: a sine of a frequency and a duration on the sound card's default device. With
// no sound library or no device the call waits the duration silently, so a lamp that blinks
// while it sounds blinks as long.
#include <cstdint>
#include <vector>

namespace alarmsound {
inline constexpr int kSampleRate = 22050;
// The samples of the tone: `ms` milliseconds of a sine at `frequency` Hz, 16-bit mono.
std::vector<int16_t> ToneSamples(int frequency, int ms, int sampleRate = kSampleRate);
// Sounds the tone and returns when it has ended.
void Beep(int frequency, int ms);
// Tests switch the sound card off (Beep then only waits).
void SetDeviceEnabled(bool on);
} // namespace alarmsound
