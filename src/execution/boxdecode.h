#pragma once
// Decoding of the data boxes' replies into the document's values, and the small helpers of the
// run control (clock-time difference, speed texts).
#include <QDateTime>
#include <QString>
#include <cstdint>

class CQEL_VZIVDoc;

// Every decoder reads only bytes that the frame of `length` received bytes carries: a frame of
// another function, or one that ends before the last field the decoder reads (or before the end
// its length byte announces), returns false with the outputs unchanged.

// Detection status: sixteen presence flags and the seventeenth flag (bit 0 of byte 8). A channel
// that is present, was selected at binding and is not on is switched back on and marked restored.
bool UnpackStatus(const uint8_t* frame, int length, uint8_t flags[17], CQEL_VZIVDoc* pDoc);
// Oil pressure reply: the measured value through the count range and the pressure factor.
bool UnpackPressure(const uint8_t* frame, int length, float& value, const CQEL_VZIVDoc& doc);
// Readings reply: presence flags, displacements in mm (absent channels 0.0) and the pressure.
bool UnpackReadings(const uint8_t* frame, int length, uint8_t present[16], float disp[16], float& pressure,
                    const CQEL_VZIVDoc& doc);
bool UnpackPressureRange(const uint8_t* frame, int length, int& full, int& zero);
bool UnpackGps(const uint8_t* frame, int length, double& longitude, double& latitude, int& valid);
bool UnpackLoadState(const uint8_t* frame, int length, int& flag);

// Displacement of channel 0..15 from its three bytes (digital or vibrating-wire encoding).
// A vibrating-wire value of 0 has no frequency: `valid` is then false and the result 0.
float ConvertDisplacement(int channel, const uint8_t bytes[3], const CQEL_VZIVDoc& doc,
                          bool* valid = nullptr);

// Seconds from the clock time of `first` to that of `second` (the second on the next day when its
// hour is smaller); 0 when the second is earlier within the same day.
bool compareTime(const QDateTime& first, const QDateTime& second, int& seconds);
int ParseSpeedPercent(const QString& text);
bool CheckSpeedPercent(const QString& text);
