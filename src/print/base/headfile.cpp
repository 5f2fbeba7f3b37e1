/*
 * Reads and writes table heads as GBK text files: the head in use, and the list of named modes.
 * Records start with '-' for a marker, '$' for a name or a key with its value, or '#' for a layout
 * number, and end with ';'. Writing builds the whole text in memory before it replaces the file.
 * Reading passes each record from Scan to a handler that rebuilds the structure and keeps a head
 * only if it holds together. Since ';' and ':' separate fields, StoredKey and StoredValue swap
 * them for full-width forms, which reading does not turn back.
 */
#include "print/base/headfile.h"

#include "platform/core/replacefile.h"
#include "platform/core/text.h"

#include <QFile>
#include <QString>
#include <cstdlib>

namespace headfile {
namespace {

// Indexed by kind and part of the file names: kind 0 gives "QEL_VZIV_ZBUsedHead.dat" and
// "QEL_VZIV_ZBHead.dat". Changing a tag or the order would make existing files unreachable.
const char* const kTags[kKinds] = {"ZB", "XB", "QX", "YS"};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, as it would match at every
    // position.
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

void AppendLine(std::string& out, const std::string& utf8Line) {
    out += platform::text::Utf8ToGbk(utf8Line);
    out += "\r\n";
}

// Writes one head block: the name if there is one, the keys with their values, then the 40 layout
// numbers row by row. The readers count on this order. The used head passes no name, because its
// reader takes each '$' record as a key and value.
void AppendHead(std::string& out, const std::string* pName, const std::vector<std::string>& keys,
                const std::vector<std::string>& values, const int layout[10][4]) {
    AppendLine(out, "-StartSelfDefineHead;");
    if (pName)
        AppendLine(out, "$" + StoredValue(*pName) + ";");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A key without a matching value is written with an empty one, so that reading gives lists
        // of equal length.
        const std::string value = i < values.size() ? values[i] : std::string();
        AppendLine(out, "$" + StoredKey(keys[i]) + ":" + StoredValue(value) + ";");
    }
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 4; ++c)
            AppendLine(out, "#" + std::to_string(layout[r][c]) + ";");
    AppendLine(out, "-EndSelfDefineHead;");
}

bool WriteBytes(const std::string& strPath, const std::string& bytes) {
    return platform::files::WriteFileReplacing(strPath, bytes);
}

bool ReadBytes(const std::string& strPath, std::string& bytes) {
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

// A layout line: a decimal integer with leading blanks and a sign; no digits give 0.
int ParseEntry(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void SplitItem(const std::string& piece, std::vector<std::string>& keys, std::vector<std::string>& values) {
    // Splits at the first colon only. Keys are stored without ASCII colons but values may hold
    // them: "Time:10:30" gives the key "Time" and the value "10:30".
    const std::size_t colon = piece.find(':');
    if (colon == std::string::npos) {
        keys.push_back(piece); // only a damaged or hand-made file: a key without value
        values.emplace_back();
        return;
    }
    keys.push_back(piece.substr(0, colon));
    values.push_back(piece.substr(colon + 1));
}

// The pieces of the file in order: the lead byte ('-', '$' or '#') and the text up to the next
// ';' (or the end), converted from GBK. Stops after "-End".
template <typename Fn> void Scan(const std::string& bytes, Fn&& onPiece) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char lead = bytes[i++];
        // Skips the line ends between records and any stray bytes until a lead byte turns up.
        if (lead != '-' && lead != '$' && lead != '#')
            continue;
        // Searching the raw bytes before conversion works because the second byte of a GBK
        // character is 0x40 or higher, so it can never be ';'.
        std::size_t end = bytes.find(';', i);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string piece = platform::text::GbkToUtf8(std::string_view(bytes).substr(i, end - i));
        i = end < bytes.size() ? end + 1 : end;
        // Needs the exact text "End"; "EndSelfDefineHead" goes to the handler, which uses it to
        // close a block.
        if (lead == '-' && piece == "End")
            return;
        onPiece(lead, piece);
    }
}

} // namespace

std::string UsedHeadFileName(int nKind) {
    if (nKind < 0 || nKind >= kKinds)
        return {};
    return std::string("QEL_VZIV_") + kTags[nKind] + "UsedHead.dat";
}

std::string HeadModesFileName(int nKind) {
    if (nKind < 0 || nKind >= kKinds)
        return {};
    return std::string("QEL_VZIV_") + kTags[nKind] + "Head.dat";
}

std::string StoredKey(const std::string& strKey) {
    // Semicolons go first through StoredValue, then colons: "a:b;" becomes "a：b；".
    return ReplaceAll(StoredValue(strKey), ":", "：");
}

std::string StoredValue(const std::string& strValue) {
    return ReplaceAll(strValue, ";", "；");
}

bool WriteUsedHead(const std::string& strPath, const TableHead_Struct& head) {
    std::string out;
    AppendLine(out, "-Start;");
    AppendHead(out, nullptr, head.m_Keys, head.m_Values, head.m_Layout);
    AppendLine(out, "-End;");
    return WriteBytes(strPath, out);
}

bool ReadUsedHead(const std::string& strPath, TableHead_Struct& head) {
    head.m_Keys.clear();
    head.m_Values.clear();
    std::string bytes;
    if (!ReadBytes(strPath, bytes))
        return false;
    int entry = 0;
    Scan(bytes, [&](char lead, const std::string& piece) {
        if (lead == '$') {
            SplitItem(piece, head.m_Keys, head.m_Values);
        } else if (lead == '#') {
            // Numbers fill the layout row by row: entry 13 goes to row 3, column 1. The count
            // wraps at 40, so surplus entries overwrite from the start instead of running past the
            // array.
            head.m_Layout[entry / 4][entry % 4] = ParseEntry(piece);
            entry = (entry + 1) % 40;
        }
    });
    // A head that is not consistent is reported like an unreadable file, with no keys or values
    // left for the caller to use by mistake.
    if (!head.HoldsTogether()) {
        head.m_Keys.clear();
        head.m_Values.clear();
        return false;
    }
    return true;
}

bool WriteHeadModes(const std::string& strPath, const TableHead_Struct& head) {
    std::string out;
    AppendLine(out, "-Start;");
    for (const Data_SelDef_Head& mode : head.m_Modes)
        AppendHead(out, &mode.m_strName, mode.m_Keys, mode.m_Values, mode.m_Layout);
    AppendLine(out, "-End;");
    return WriteBytes(strPath, out);
}

// The old modes are dropped even if the file cannot be read. Once it is read the result is true,
// even when no block was usable; the caller sees that from the empty list.
bool ReadHeadModes(const std::string& strPath, TableHead_Struct& head) {
    head.m_Modes.clear();
    std::string bytes;
    if (!ReadBytes(strPath, bytes))
        return false;
    Data_SelDef_Head mode;
    bool bNamed = false;
    int entry = 0;
    Scan(bytes, [&](char lead, const std::string& piece) {
        if (lead == '-') {
            if (piece == "EndSelfDefineHead") {
                // A damaged block is left out while the others are kept. The mode is then reset so
                // that nothing carries over into the next block's keys and values.
                if (tablehead::HoldsTogether(mode.m_Keys, mode.m_Values, mode.m_Layout))
                    head.m_Modes.push_back(mode);
                mode = Data_SelDef_Head();
                bNamed = false;
            }
        } else if (lead == '$') {
            // The first '$' record of a block is the mode's name, taken whole, so a colon in it
            // does not split it.
            if (!bNamed) {
                mode.m_strName = piece;
                bNamed = true;
            } else {
                SplitItem(piece, mode.m_Keys, mode.m_Values);
            }
        } else {
            mode.m_Layout[entry / 4][entry % 4] = ParseEntry(piece);
            entry = (entry + 1) % 40;
        }
    });
    return true;
}

void RemoveFileIfExists(const std::string& strPath) {
    QFile file(QString::fromStdString(strPath));
    if (file.exists())
        file.remove(); // a file that cannot be deleted stays; the caller goes on
}

} // namespace headfile
