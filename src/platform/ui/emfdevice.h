#pragma once
// A paint device that records what a QPainter draws as an enhanced metafile (EMF) file that word
// processors embed: header, map mode, background mode, text colour and alignment, pens, brushes
// and fonts created, selected and deleted, lines, polylines, polygons, rectangles, ellipses and
// UTF-16 texts with their advance arrays, end-of-file. One logical unit is one pixel.
#include <QPaintDevice>
#include <QString>
#include <memory>

namespace platform {

class EmfPaintEngine;

class EmfPaintDevice : public QPaintDevice {
public:
    // Reference device: resolution in pixels and size in millimetres (the frame in 0.01 mm is
    // the picture size converted with it).
    struct Reference {
        int nHorzRes = 1920;
        int nVertRes = 1080;
        int nHorzSizeMm = 508;
        int nVertSizeMm = 286;
    };

    EmfPaintDevice(int nWidth, int nHeight, const Reference& ref);
    ~EmfPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    // The recorded file (complete with end-of-file record) as bytes.
    QByteArray Finish() const;
    // Writes Finish() to a temporary file beside `path` and renames it. False when it cannot.
    bool Save(const QString& path) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_nWidth;
    int m_nHeight;
    Reference m_ref;
    std::unique_ptr<EmfPaintEngine> m_engine;
};

} // namespace platform
