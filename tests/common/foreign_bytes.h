#pragma once
// Bytes of files that other programs write (a PDF, a PNG picture, a plain text, a word-processor
// file), small and made here. Each is shaped so that the bytes where the box layout keeps its
// header date (offsets 106-108) hold BCD digits: the box layout's own date check passes them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace foreign {

// Deterministic bytes like those of compressed data.
inline std::string Noise(std::size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

// Puts `what` at `at`, the bytes there replaced.
inline std::string Put(std::string s, std::size_t at, const std::string& what) {
    s.replace(at, what.size(), what);
    return s;
}

// A PDF of text objects, no zero byte in it; "2019" of its creation date in a comment stands
// where the box date is read.
inline std::string Pdf() {
    std::string s = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::string comment = "% made by a word processor on ";
    while (s.size() + comment.size() < 105)
        comment += '-';
    s += comment + "2019 06 01 and so on\n";
    s += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
         "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
         "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>\nendobj\n"
         "4 0 obj\n<< /Length 44 >>\nstream\nBT /F1 24 Tf 100 700 Td (Hello) Tj ET\nendstream\nendobj\n"
         "5 0 obj\n<< /Producer (Writer) /CreationDate (D:20190601083000) >>\nendobj\n"
         "xref\n0 6\n0000000000 65535 f \n0000000015 00000 n \n0000000064 00000 n \n"
         "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n420\n%%EOF\n";
    return s;
}

// A PNG picture: signature, header chunk, a compressed data chunk, end chunk.
inline std::string Png() {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR\0\0\x01\0\0\0\x01\0\x08\x02\0\0\0\x90\x77\x53\xDE", 33);
    s += std::string("\0\0\x04\0IDAT", 8) + Noise(1024, 7) + std::string("\x12\x34\x56\x78", 4);
    s += std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    return Put(s, 106, "\x24\x03\x07");
}

// A plain text of prose, 30 lines; a date in it stands where the box date is read.
inline std::string Text() {
    std::string s;
    for (int i = 0; i < 30; ++i)
        s += "The quick brown fox jumps over the lazy dog, line " + std::to_string(i) + " of the notes.\r\n";
    return Put(s, 104, " 2019 ");
}

// A word-processor file: a zip archive of its parts, compressed.
inline std::string Docx() {
    std::string s("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0", 14);
    s += Noise(16, 3) + std::string("\x13\0\0\0", 4) + "[Content_Types].xml" + Noise(600, 11);
    s += std::string("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0", 14) + Noise(16, 5) + "word/document.xml" +
         Noise(900, 13);
    s += std::string("PK\x05\x06\0\0\0\0\x02\0\x02\0", 12) + Noise(10, 17);
    return Put(s, 106, "\x19\x06\x01");
}

inline std::vector<std::pair<std::string, std::string>> Files() {
    return {{"PDF", Pdf()}, {"PNG", Png()}, {"text", Text()}, {"docx", Docx()}};
}

} // namespace foreign
