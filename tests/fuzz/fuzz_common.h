#pragma once
// Shared pieces of the fuzz targets: a fresh document per input and the file's bytes with the
// zero byte that the readers find after the end of every file read into memory.
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

inline std::vector<uint8_t> Terminated(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> b(data, data + size);
    b.push_back(0);
    return b;
}

// Message boxes answer at once.
inline void Quiet() {
    static bool done = false;
    if (!done) {
        platform::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return 1; });
        done = true;
    }
}

// A file holding the input, for readers that take a path (one per process).
inline std::string InputFile(const uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/qel_fuzz_input_" + std::to_string(getpid());
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace fuzz
