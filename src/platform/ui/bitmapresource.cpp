/*
 * Holds picture makers, finished images and raw bytes by id in one process-wide table guarded by a
 * single mutex. Loading goes through making, which returns a cached image if there is one, and
 * then stores the result.
 */
#include "platform/ui/bitmapresource.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {
struct Table {
    std::mutex mutex;
    std::map<unsigned, BitmapMaker> makers;
    std::map<unsigned, QImage> cache;
    std::map<std::pair<unsigned, QString>, QByteArray> raw;
};
Table& table() {
    // Built on first use, so registrations made during static initialization find it ready.
    static Table t;
    return t;
}
} // namespace

void RegisterBitmap(unsigned nID, BitmapMaker maker) {
    std::lock_guard lock(table().mutex);
    table().makers[nID] = std::move(maker);
    // Drops the former maker's image, so the next load runs the new one.
    table().cache.erase(nID);
}

QImage LoadBitmapResource(unsigned nID) {
    QImage image = MakeBitmapResource(nID);
    // A null image is not cached, so a later load tries again.
    if (!image.isNull()) {
        std::lock_guard lock(table().mutex);
        image = table().cache.emplace(nID, image).first->second; // one made meanwhile stays
    }
    return image;
}

QImage MakeBitmapResource(unsigned nID) {
    // Copied under the lock but run after it is released, so a maker may itself load another
    // bitmap without locking the mutex twice.
    BitmapMaker maker;
    {
        std::lock_guard lock(table().mutex);
        if (auto it = table().cache.find(nID); it != table().cache.end())
            return it->second;
        auto it = table().makers.find(nID);
        if (it == table().makers.end())
            return {};
        maker = it->second;
    }
    return maker();
}

void RegisterRawResource(unsigned nID, const QString& type, QByteArray bytes) {
    std::lock_guard lock(table().mutex);
    table().raw[{nID, type.toUpper()}] = std::move(bytes);
}

bool FindRawResource(unsigned nID, const QString& type, QByteArray& bytes) {
    std::lock_guard lock(table().mutex);
    auto it = table().raw.find({nID, type.toUpper()});
    if (it == table().raw.end())
        return false;
    bytes = it->second;
    return true;
}

} // namespace platform
