#include "platform/core/profile.h"

#include "platform/core/replacefile.h"
#include "platform/core/text.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::mutex& FileMutex() {
    static std::mutex mutex;
    return mutex;
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A section or key name as the caller gave it (UTF-8), ready to be compared with file names.
struct Name {
    explicit Name(std::string_view utf8) : text(Trim(utf8)), ascii(platform::text::IsAscii(text)) {}
    std::string text;
    bool ascii;
};

// Compares a name of the file (GBK bytes) with a wanted name, ignoring case.
bool NameMatches(std::string_view fileGbk, const Name& wanted) {
    if (wanted.ascii) { // an ASCII name matches only an ASCII name of its length
        if (fileGbk.size() != wanted.text.size())
            return false;
        for (std::size_t i = 0; i < fileGbk.size(); ++i)
            if (static_cast<unsigned char>(fileGbk[i]) >= 0x80 ||
                AsciiLower(fileGbk[i]) != AsciiLower(wanted.text[i]))
                return false;
        return true;
    }
    if (platform::text::IsAscii(fileGbk))
        return false; // a name that is not ASCII matches only one that is not
    const std::string fileUtf8 = text::GbkToUtf8(fileGbk);
    return QString::fromUtf8(fileUtf8.data(), static_cast<qsizetype>(fileUtf8.size()))
               .compare(QString::fromUtf8(wanted.text.data(), static_cast<qsizetype>(wanted.text.size())),
                        Qt::CaseInsensitive) == 0;
}

enum class LineKind { Other, Section, Key };

// A part of the file's bytes.
struct Span {
    std::size_t pos = 0;
    std::size_t size = 0;
    Span() = default;
    Span(std::string_view bytes, std::string_view part)
        : pos(static_cast<std::size_t>(part.data() - bytes.data())), size(part.size()) {}
    std::string_view In(std::string_view bytes) const { return bytes.substr(pos, size); }
};

// One line of the file; offsets are into the file's bytes. A line is read from its own bytes
// alone.
struct Line {
    std::size_t begin = 0; // first byte of the line
    std::size_t end = 0;   // end of the line's text (before CR LF / LF)
    std::size_t next = 0;  // first byte of the next line
    LineKind kind = LineKind::Other;
    Span name;                  // section or key name, trimmed
    bool hasValue = false;      // a key line with '='
    std::size_t valueBegin = 0; // first byte after '='
    Span value;                 // value, trimmed
};

// Appends the lines of the bytes from `pos` (the start of a line) to the end.
void ParseLinesFrom(std::string_view bytes, std::size_t pos, std::vector<Line>& lines) {
    while (pos < bytes.size()) {
        Line line;
        line.begin = pos;
        const std::size_t lf = bytes.find('\n', pos);
        line.next = lf == std::string_view::npos ? bytes.size() : lf + 1;
        line.end = lf == std::string_view::npos ? bytes.size() : lf;
        if (line.end > line.begin && bytes[line.end - 1] == '\r')
            --line.end;
        pos = line.next;

        const std::string_view content = Trim(bytes.substr(line.begin, line.end - line.begin));
        if (content.empty() || content.front() == ';') {
            line.kind = LineKind::Other;
        } else if (content.front() == '[') {
            const std::size_t close = content.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                line.kind = LineKind::Section;
                line.name = Span(bytes, Trim(content.substr(1, close - 1)));
            }
        } else {
            line.kind = LineKind::Key;
            const std::size_t eq = content.find('=');
            if (eq == std::string_view::npos) {
                line.name = Span(bytes, content);
            } else {
                line.name = Span(bytes, Trim(content.substr(0, eq)));
                line.hasValue = true;
                line.valueBegin = static_cast<std::size_t>(content.data() - bytes.data()) + eq + 1;
                line.value = Span(bytes, Trim(content.substr(eq + 1)));
            }
        }
        lines.push_back(line);
    }
}

std::vector<Line> ParseLines(std::string_view bytes) {
    std::vector<Line> lines;
    ParseLinesFrom(bytes, 0, lines);
    return lines;
}

// Index range [first, last) of the lines of the section whose header is lines[header].
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

struct Draft;
const std::vector<std::size_t>* HeadersOf(const std::vector<Line>& lines);

std::optional<std::size_t> FindSection(std::string_view bytes, const std::vector<Line>& lines,
                                       const Name& section, std::size_t from = 0) {
    if (const std::vector<std::size_t>* headers = HeadersOf(lines)) {
        for (auto it = std::lower_bound(headers->begin(), headers->end(), from); it != headers->end(); ++it)
            if (NameMatches(lines[*it].name.In(bytes), section))
                return *it;
        return std::nullopt;
    }
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && NameMatches(lines[i].name.In(bytes), section))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> FindKey(std::string_view bytes, const std::vector<Line>& lines, std::size_t header,
                                   const Name& key) {
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines[i].kind == LineKind::Key && NameMatches(lines[i].name.In(bytes), key))
            return i;
    return std::nullopt;
}

enum class ReadResult { Ok, Missing, Failed };

// The draft of this thread (ProfileDraftScope): a file kept in memory. Its lines are parsed
// once; a change parses again only the lines from the first changed byte on, so that many reads
// and writes (most of which add to the end) do not each parse the whole file.
struct Draft {
    bool active = false;
    bool exists = false;
    std::string path;
    std::string bytes;
    std::vector<Line> lines;          // of `bytes`, while `parsed`
    std::vector<std::size_t> headers; // indices of the section lines among `lines`, while `parsed`
    bool parsed = false;

    void Set(std::string&& newBytes) {
        if (!parsed) {
            bytes = std::move(newBytes);
            exists = true;
            return;
        }
        // The lines that end with a line break before the first changed byte stay as they are.
        const std::size_t shorter = std::min(bytes.size(), newBytes.size());
        std::size_t common = 0;
        while (common + 64 <= shorter &&
               std::memcmp(bytes.data() + common, newBytes.data() + common, 64) == 0)
            common += 64;
        while (common < shorter && bytes[common] == newBytes[common])
            ++common;
        const auto kept = std::partition_point(lines.begin(), lines.end(), [&](const Line& line) {
            return line.next <= common && bytes[line.next - 1] == '\n';
        });
        lines.erase(kept, lines.end());
        bytes = std::move(newBytes);
        exists = true;
        ParseFrom(lines.empty() ? 0 : lines.back().next);
    }
    // Adds whole lines (ending with a line break) to a file that is empty or ends with one: the
    // lines before stay as they are.
    void Append(std::string_view text) {
        Lines();
        const std::size_t pos = bytes.size();
        bytes.append(text.data(), text.size());
        exists = true;
        ParseFrom(pos);
    }
    const std::vector<Line>& Lines() {
        if (!parsed) {
            lines.clear();
            parsed = true;
            ParseFrom(0);
        }
        return lines;
    }

private:
    // Parses the lines from byte `pos` (the start of a line, after the lines kept) to the end.
    void ParseFrom(std::size_t pos) {
        const std::size_t first = lines.size();
        while (!headers.empty() && headers.back() >= first)
            headers.pop_back();
        ParseLinesFrom(bytes, pos, lines);
        for (std::size_t i = first; i < lines.size(); ++i)
            if (lines[i].kind == LineKind::Section)
                headers.push_back(i);
    }
};
thread_local Draft* t_draft = nullptr;

// The section lines of the draft's lines, found without a walk over every line; nothing for
// the lines of a file read from the disk.
const std::vector<std::size_t>* HeadersOf(const std::vector<Line>& lines) {
    return t_draft && t_draft->parsed && &lines == &t_draft->lines ? &t_draft->headers : nullptr;
}

bool IsDraft(const std::string& path) {
    return t_draft && t_draft->path == path;
}

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (IsDraft(path)) {
        bytes = t_draft->bytes;
        return t_draft->exists ? ReadResult::Ok : ReadResult::Missing;
    }
    // Only a regular file is read: a FIFO under the name is not waited on, and a write keeps it
    // (an unreadable file is never replaced).
    switch (files::ReadRegularFile(path, bytes)) {
    case files::ReadOutcome::Ok:
        return ReadResult::Ok;
    case files::ReadOutcome::Missing:
        return ReadResult::Missing;
    default:
        return ReadResult::Failed;
    }
}

// The raw (GBK) value of the key, or nothing when the file, section, key or value is missing.
std::optional<std::string> FindValue(std::string_view section, std::string_view key,
                                     const std::string& path) {
    const Name sectionName(section);
    const Name keyName(key);
    if (sectionName.text.empty() || keyName.text.empty())
        return std::nullopt;
    std::string read;
    std::vector<Line> parsed;
    std::string_view bytes;
    const std::vector<Line>* linesRead = nullptr;
    if (IsDraft(path)) {
        if (!t_draft->exists)
            return std::nullopt;
        linesRead = &t_draft->Lines();
        bytes = t_draft->bytes;
    } else {
        {
            std::lock_guard lock(FileMutex());
            if (ReadWholeFile(path, read) != ReadResult::Ok)
                return std::nullopt;
        }
        parsed = ParseLines(read);
        linesRead = &parsed;
        bytes = read;
    }
    const std::vector<Line>& lines = *linesRead;
    const auto header = FindSection(bytes, lines, sectionName);
    if (!header)
        return std::nullopt;
    const auto keyLine = FindKey(bytes, lines, *header, keyName);
    if (!keyLine || !lines[*keyLine].hasValue)
        return std::nullopt;
    std::string_view value = lines[*keyLine].value.In(bytes);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// A write to the draft that adds a key to its last section or adds a new section at its end:
// the bytes the replacing write would give, appended in place, without a copy of the draft.
// Returns false (nothing done) for any other write.
bool AppendToDraft(const Name& section, const Name& key, std::string_view valueGbk) {
    std::lock_guard lock(FileMutex());
    Draft& draft = *t_draft;
    const std::vector<Line>& lines = draft.Lines();
    const std::string_view bytes = draft.bytes;
    if (!bytes.empty() && bytes.back() != '\n')
        return false;
    const auto header = FindSection(bytes, lines, section);
    std::string text;
    if (!header) {
        text += '[';
        text += text::Utf8ToGbk(section.text);
        text += "]\r\n";
    } else {
        // the section must end the file with a line that is not blank, and lack the key
        if (SectionEnd(lines, *header) != lines.size() || FindKey(bytes, lines, *header, key))
            return false;
        const Line& last = lines.back();
        if (Trim(bytes.substr(last.begin, last.end - last.begin)).empty())
            return false;
    }
    text += text::Utf8ToGbk(key.text);
    text += '=';
    text += valueGbk;
    text += "\r\n";
    draft.Append(text);
    return true;
}

// The file that a write replaces: a symbolic link is followed so that the link stays.
std::string WriteTarget(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (!ec && std::filesystem::is_symlink(status)) {
        const auto resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return resolved.string();
    }
    return path;
}

// Writes the bytes to a new file next to `path` and renames it over `path` (whole or not at
// all; leftovers of interrupted earlier writes are removed).
bool ReplaceFile(const std::string& path, std::string&& bytes, const struct stat* old) {
    if (IsDraft(path)) {
        t_draft->Set(std::move(bytes));
        return true;
    }
    return platform::files::WriteFileReplacing(path, bytes, nullptr, old);
}

// Changes the file through `edit`, which gets the file's bytes (empty for a missing file) and
// its lines and returns false when the file is to stay as it is. Holds the file lock throughout.
template <typename Edit> bool ModifyFile(const std::string& path, bool createMissing, Edit edit) {
    std::lock_guard lock(FileMutex());
    const bool draft = IsDraft(path);
    const std::string target = draft ? path : WriteTarget(path);
    std::string read_;
    // a draft's bytes are used where they are: nothing else changes them meanwhile
    const ReadResult read =
        draft ? (t_draft->exists ? ReadResult::Ok : ReadResult::Missing) : ReadWholeFile(target, read_);
    const std::string_view bytes = draft ? std::string_view(t_draft->bytes) : std::string_view(read_);
    if (read == ReadResult::Failed)
        return false;
    if (read == ReadResult::Missing && !createMissing)
        return true;
    struct stat old {};
    const bool exists = read == ReadResult::Ok;
    if (exists && !draft) {
        if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)
            return false;
    }
    // `edit` writes the whole new file into `updated`
    std::string updated;
    if (!edit(bytes, draft ? t_draft->Lines() : ParseLines(bytes), updated))
        return true;
    if (exists && updated == bytes)
        return true;
    return ReplaceFile(target, std::move(updated), exists && !draft ? &old : nullptr);
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool ValidSectionName(std::string_view section) {
    const std::string_view name = Trim(section);
    return !name.empty() && !HasLineBreak(name);
}

bool ValidKeyName(std::string_view key) {
    const std::string_view name = Trim(key);
    return !name.empty() && !HasLineBreak(name) && name.find('=') == std::string_view::npos &&
           name.front() != '[' && name.front() != ';';
}

constexpr std::string_view kLineEnd = "\r\n";

// Ends the text with a line end unless it is empty or already ends with one.
void EnsureLineEnd(std::string& bytes) {
    if (!bytes.empty() && bytes.back() != '\n')
        bytes += kLineEnd;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& path, std::size_t bufferChars) {
    if (bufferChars == 0)
        return {};
    const std::optional<std::string> value = FindValue(section, key, path);
    if (!value) {
        while (!def.empty() && def.back() == ' ')
            def.remove_suffix(1);
        return text::LeftChars(def, bufferChars - 1);
    }
    return text::LeftChars(text::GbkToUtf8(*value), bufferChars - 1);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path) {
    const std::optional<std::string> value = FindValue(section, key, path);
    if (!value || value->empty())
        return def;
    std::string_view digits = Trim(*value);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::uint32_t result = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        result = result * 10u + static_cast<std::uint32_t>(c - '0');
    }
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, const std::string& path) {
    if (!value)
        return DeletePrivateProfileKey(section, key, path);
    if (!ValidSectionName(section) || !ValidKeyName(key) || HasLineBreak(*value))
        return false;
    const Name sectionName(section);
    const Name keyName(key);
    // Files hold GBK: a text without an exact GBK form would be stored altered and could not be
    // found or read back, so it is not written at all.
    const std::optional<std::string> sectionGbk = text::Utf8ToGbkExact(sectionName.text);
    const std::optional<std::string> keyGbk = text::Utf8ToGbkExact(keyName.text);
    const std::optional<std::string> exactValue = text::Utf8ToGbkExact(*value);
    if (!sectionGbk || !keyGbk || !exactValue)
        return false;
    const std::string& valueGbk = *exactValue;
    if (IsDraft(path) && AppendToDraft(sectionName, keyName, valueGbk))
        return true;
    return ModifyFile(
        path, true, [&](std::string_view bytes, const std::vector<Line>& lines, std::string& out) {
            const auto header = FindSection(bytes, lines, sectionName);
            if (!header) {
                out.assign(bytes.data(), bytes.size());
                EnsureLineEnd(out);
                out += "[" + *sectionGbk + "]";
                out += kLineEnd;
                out += *keyGbk + "=" + valueGbk;
                out += kLineEnd;
                return true;
            }
            if (const auto keyLine = FindKey(bytes, lines, *header, keyName)) {
                const Line& line = lines[*keyLine];
                std::string replaced;
                if (line.hasValue) {
                    replaced = std::string(bytes.substr(line.begin, line.valueBegin - line.begin)) + valueGbk;
                } else {
                    std::string_view kept = bytes.substr(line.begin, line.end - line.begin);
                    while (!kept.empty() && IsBlank(kept.back()))
                        kept.remove_suffix(1);
                    replaced = std::string(kept) + "=" + valueGbk;
                }
                out =
                    std::string(bytes.substr(0, line.begin)) + replaced + std::string(bytes.substr(line.end));
                return true;
            }
            // A new key goes after the last line of the section that is not blank.
            std::size_t last = *header;
            const std::size_t end = SectionEnd(lines, *header);
            for (std::size_t i = *header + 1; i < end; ++i)
                if (!Trim(bytes.substr(lines[i].begin, lines[i].end - lines[i].begin)).empty())
                    last = i;
            std::string before(bytes.substr(0, lines[last].next));
            EnsureLineEnd(before);
            out = before + *keyGbk + "=" + valueGbk + std::string(kLineEnd) +
                  std::string(bytes.substr(lines[last].next));
            return true;
        });
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& path) {
    if (!ValidSectionName(section) || Trim(key).empty())
        return false;
    const Name sectionName(section);
    const Name keyName(key);
    return ModifyFile(
        path, false, [&](std::string_view bytes, const std::vector<Line>& lines, std::string& out) {
            const auto header = FindSection(bytes, lines, sectionName);
            if (!header)
                return false;
            out.clear();
            std::size_t copied = 0;
            const std::size_t end = SectionEnd(lines, *header);
            for (std::size_t i = *header + 1; i < end; ++i) {
                if (lines[i].kind == LineKind::Key && NameMatches(lines[i].name.In(bytes), keyName)) {
                    out += bytes.substr(copied, lines[i].begin - copied);
                    copied = lines[i].next;
                }
            }
            out += bytes.substr(copied);
            return true;
        });
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& path) {
    if (!ValidSectionName(section))
        return false;
    const Name sectionName(section);
    return ModifyFile(path, false,
                      [&](std::string_view bytes, const std::vector<Line>& lines, std::string& out) {
                          out.clear();
                          std::size_t copied = 0;
                          for (auto header = FindSection(bytes, lines, sectionName); header;
                               header = FindSection(bytes, lines, sectionName, *header + 1)) {
                              out += bytes.substr(copied, lines[*header].begin - copied);
                              const std::size_t end = SectionEnd(lines, *header);
                              copied = end < lines.size() ? lines[end].begin : bytes.size();
                          }
                          out += bytes.substr(copied);
                          return true;
                      });
}

struct ProfileDraftScope::Impl {
    Draft draft;
    Draft* previous = nullptr;
};

ProfileDraftScope::ProfileDraftScope(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    m_impl->draft.active = true;
    m_impl->draft.path = path;
    m_impl->previous = t_draft;
    t_draft = &m_impl->draft;
}

ProfileDraftScope::ProfileDraftScope(const std::string& path, std::string bytes) : ProfileDraftScope(path) {
    m_impl->draft.bytes = std::move(bytes);
    m_impl->draft.exists = true;
    m_impl->draft.parsed = false;
}

ProfileDraftScope::~ProfileDraftScope() {
    t_draft = m_impl->previous;
}

std::string ProfileDraftScope::Bytes() const {
    return m_impl->draft.bytes;
}

namespace {
std::atomic<bool> g_diskSync{true};
}

void SetDiskSync(bool on) {
    g_diskSync = on;
}

bool DiskSync() {
    return g_diskSync;
}

} // namespace platform
