#pragma once
// Layout of the supervision-server packets and their replies. Numbers are little-endian; head
// texts are GBK, cut on a character boundary and padded with blanks; every packet starts with
// "QEL" and its total length twice and ends with 'F' and the 8-bit sum of all bytes before it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace gprs {

inline constexpr int kHeadSize = 112;      // common head: reading, end and registration packets
inline constexpr int kLogHeadSize = 120;   // common head with the date after the equipment number
inline constexpr int kStartHeadSize = 280; // start packet's head
inline constexpr int kStartSize = 1516;
inline constexpr int kReadingSize = 191;
inline constexpr int kLogSize = 165;
inline constexpr int kEndSize = 114;
inline constexpr int kReplySize = 28;
inline constexpr int kInfoLineBytes = 80;
inline constexpr int kInfoBlockLength = 1228; // 14 lines with CR LF and the last without

enum Kind : uint8_t { kStart = 11, kReading = 12, kLog = 13, kEnd = 14, kRegister = 15 };

// Reply statuses: 13 accepted, 1..12 the server's error codes, 14 not recognised; the exchange
// adds -1 for no complete reply.
inline constexpr int kAccepted = 13;
inline constexpr int kUnknownReply = 14;
inline constexpr int kNoReply = -1;

// The low 8 bits of the sum of `n` bytes.
uint8_t CalcCheckSum(const uint8_t* data, std::size_t n);

// Writes the UTF-8 `text` into the `width`-byte field at `dst` as GBK: characters are taken
// while they fit, the rest is blanks. False when a character that would be taken has no GBK
// form (the field is then undefined).
bool PutTextField(uint8_t* dst, std::size_t width, const std::string& text);

// The time of day of a row's observation time ("%Y-%m-%d %H:%M:%S" or "%H:%M:%S") as a
// fraction of a day; false when the text holds neither form.
bool TimeOfDayFraction(const std::string& text, double& fraction);

// The status of a reply from its bytes 18, 19 and 20.
int ParseReply(const uint8_t* reply);

} // namespace gprs
