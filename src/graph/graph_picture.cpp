// Report pictures and the user's bitmap: sizes, names, the off-screen rendering and the
// bitmap file writer.
#include "document/qel_vzivdoc.h"
#include "graph/emfrecorder.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "platform/core/paths.h"
#include "platform/core/replacefile.h"
#include "record/commonfunc.h"
#include "record/testdata.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QBuffer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int SlotNumber(int nGraphIndex, int nCtrlId) {
    return nGraphIndex != -1 ? nGraphIndex : nCtrlId - 1161;
}

void Put16(QByteArray& b, int off, uint16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(QByteArray& b, int off, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool EnsureFolder(const std::string& file) {
    const QString dir = QFileInfo(QString::fromStdString(file)).absolutePath();
    if (QDir(dir).exists())
        return true;
    return CCommonFunc::CreateDirectories(dir.toStdString()) != 0;
}

int Trunc(double v) {
    return std::isfinite(v) ? static_cast<int>(v) : 0;
}

bool HasRows(const CTestData* r) {
    if (!r)
        return false;
    auto lock = r->Lock();
    return !r->m_vData.empty();
}

} // namespace

std::string CGraph::ReportPicturePath(bool bEmf) const {
    char name[64];
    std::snprintf(name, sizeof name, bEmf ? "C:\\pic\\bitmap%d.emf" : "C:\\pic\\bitmap%d.bmp",
                  SlotNumber(m_nGraphIndex, m_nCtrlId));
    return platform::paths::FromWindowsPath(name);
}

QSize CGraph::ReportPictureSize() const {
    CQEL_VZIVDoc* pDoc = GetDocument();
    int W = 0, H = 0;
    if (pDoc && pDoc->IsHorizontalTest()) {
        H = 1000;
        W = m_Style.m_PrintLengthWidthRatio != 0 ? 1000 * 6 / 7 : 1000 / 3 * 2;
    } else if (m_Style.m_PrintLengthWidthRatio != 0) {
        W = 600;
        H = 700;
    } else {
        W = 400;
        H = 600;
    }
    if (pDoc && pDoc->m_bReportPainting == 0) {
        bool bHalve = false;
        const int layout = m_Style.m_PrintLayout;
        if (graphapp::IsInteractive()) {
            const int id = m_nCtrlId;
            switch (layout) {
            case 0:
                bHalve = id >= 1165 && id <= 1167;
                break;
            case 1:
                bHalve = id == 1162 || (id >= 1164 && id <= 1167);
                break;
            case 2:
                bHalve = id >= 1163 && id <= 1167;
                break;
            case 3:
                // the four-curve page: Q-s, s-lgQ, s-lgt and the equivalent Q-s curve (with the
                // time curves of their own page)
                bHalve = id >= 1162 && id <= 1168;
                break;
            default:
                break;
            }
        } else {
            const int n = m_nGraphIndex;
            switch (layout) {
            case 1:
                bHalve = n == 1 || n == 3;
                break;
            case 2:
                bHalve = n == 2 || n == 3;
                break;
            case 3:
                bHalve = n >= 1 && n <= 7;
                break;
            default:
                break;
            }
        }
        if (bHalve) {
            H = H / 2 + 20;
            W = pDoc->m_nScale == 1 ? W / 2 : W / 2 + 30;
        }
    }
    return QSize(W, H);
}

void CGraph::RenderReportPicture() {
    const bool bEmf = m_Style.m_bmp_emf != 0;
    RenderReportPictureTo(ReportPicturePath(bEmf), bEmf, true);
}

bool CGraph::SaveReportPicture(const std::string& strFile, bool bEmf, int nMaxFontPixels) {
    return RenderReportPictureTo(strFile, bEmf, false, nMaxFontPixels);
}

namespace {

// Marks the curve as drawing a report picture while it lives.
class ReportDrawing {
public:
    explicit ReportDrawing(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ReportDrawing() { m_flag = m_old; }
    ReportDrawing(const ReportDrawing&) = delete;
    ReportDrawing& operator=(const ReportDrawing&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

bool CGraph::LayOutReportPicture(QPainter& dc, QPaintDevice* device, int W, int H, int nMaxFontPixels,
                                 ReportLayout* pLayout) {
    m_nScaleFontCap = 0;
    if (!HasRows(m_pRecord))
        return false;
    BuildSeries(m_pRecord);
    // Scaled from the record as the screen would scale it, whether or not this curve was
    // ever drawn there (the report mode's curves never are).
    if (m_bRescale || (m_bLButtonDown && m_bPointPicked))
        AutoScale();
    else
        KeepAxisSpan();
    if (m_fYMax == 0.0f && m_fXMax == 0.0f)
        return false;
    // A picture too small for the labels its axes need at the scale font (a halved picture of
    // the report's four-curve layout) draws its scale labels smaller, a pixel at a time down to
    // the least readable size, until every axis reads. A picture beside smaller-labelled ones
    // starts at their size.
    float fx = 1.0f, fy = 1.0f;
    GetDpiScale(&fx, &fy, device);
    const int own = ScaledFontPixels(static_cast<float>(m_Style.m_ScaleFontHeight), device);
    int pixels = own;
    const int least = std::min(pixels, std::max(1, Trunc(graphmath::kLeastScaleFontPixels * fx)));
    if (nMaxFontPixels > 0 && nMaxFontPixels < pixels) {
        pixels = nMaxFontPixels;
        m_nScaleFontCap = pixels;
    }
    int left = 0, right = 0, bottom = 0;
    for (;;) {
        SelectStyleFont(dc, 0);
        int w = MeasureText(dc, "0.000").width();
        for (int k = 1; k <= 5; ++k) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(m_fDispLabelMax / 5 * k));
            w = std::max(w, MeasureText(dc, buf).width());
        }
        float sx = 1.0f, sy = 1.0f;
        GetDpiScale(&sx, &sy, device);
        left = Trunc(w + 6 * sx);
        right = Trunc((W - left) * sx + left);
        bottom = Trunc(H * sx);
        {
            // The labels the axes get (a minus sign, a ratio's decimals, the load unit at
            // the arrow's end) are measured on a trial drawing of the same size and
            // resolution first: the chart then moves in by what they lack, so that no
            // label is cut at the picture's edge ("-5.000" read as "5.000"). A level's
            // label beside its last point moves in by less than the chart's edge does:
            // the trial is drawn again while a text still lacks room.
            QImage trial(W, H, QImage::Format_RGB32);
            trial.setDotsPerMeterX(static_cast<int>(std::lround(device->logicalDpiX() / 0.0254)));
            trial.setDotsPerMeterY(static_cast<int>(std::lround(device->logicalDpiY() / 0.0254)));
            const int gap = Trunc(3 * sx);
            bool bMoved = true;
            for (int pass = 0; pass < 4 && bMoved; ++pass) {
                m_bScaleLabelsShort = false; // of the axes as this pass lays them out
                trial.fill(Qt::white);
                QPainter probe(&trial);
                probe.setBackgroundMode(Qt::TransparentMode);
                m_nTextLeft = 0;
                m_nTextRight = W;
                DrawGraphToDC(probe, left, 0, right, bottom, -1);
                const int oldLeft = left, oldRight = right;
                if (m_nTextLeft < gap)
                    left = std::min(right - 1, left + gap - m_nTextLeft);
                if (m_nTextRight > W - gap)
                    right = std::max(left + 1, right - (m_nTextRight - (W - gap)));
                bMoved = left != oldLeft || right != oldRight;
            }
            if (bMoved) {
                // the axes' labels as the chart's last place lays them out
                m_bScaleLabelsShort = false;
                trial.fill(Qt::white);
                QPainter probe(&trial);
                probe.setBackgroundMode(Qt::TransparentMode);
                DrawGraphToDC(probe, left, 0, right, bottom, -1);
            }
        }
        if (!m_bScaleLabelsShort || pixels <= least)
            break;
        m_nScaleFontCap = --pixels;
    }
    pLayout->left = left;
    pLayout->right = right;
    pLayout->bottom = bottom;
    pLayout->fontPixels = m_nScaleFontCap > 0 ? std::min(own, m_nScaleFontCap) : own;
    return true;
}

int CGraph::ReportPictureFontPixels(bool bEmf) {
    const QSize size = ReportPictureSize();
    // Laid out on an image of the picture's size and resolution (a metafile's is 96 dpi).
    QImage image(size, QImage::Format_RGB32);
    if (bEmf) {
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
    } else {
        const ScreenMetrics sm = graphapp::Screen();
        image.setDotsPerMeterX(static_cast<int>(std::lround(sm.nLogPixelsX / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(sm.nLogPixelsY / 0.0254)));
    }
    const ReportDrawing drawing(m_bDrawingReportPicture);
    ReportLayout layout;
    bool bChart = false;
    {
        QPainter dc(&image);
        dc.setBackgroundMode(Qt::TransparentMode);
        bChart = LayOutReportPicture(dc, &image, size.width(), size.height(), 0, &layout);
    }
    m_nScaleFontCap = 0;
    return bChart ? layout.fontPixels : 0;
}

bool CGraph::RenderReportPictureTo(const std::string& path, bool bEmf, bool bBmp, int nMaxFontPixels) {
    const QSize size = ReportPictureSize();
    const int W = size.width(), H = size.height();
    if (!EnsureFolder(path))
        return false;

    QImage bitmap;
    std::unique_ptr<CEmfRecorder> recorder;
    QPaintDevice* device = nullptr;
    if (bEmf) {
        recorder = std::make_unique<CEmfRecorder>();
        // An existing picture is replaced without a question, once the new one is complete.
        device = recorder->CreateEmf(path, W, H, 96, 1);
        if (!device)
            return false;
    } else {
        bitmap = QImage(W, H, QImage::Format_RGB32);
        const ScreenMetrics sm = graphapp::Screen();
        bitmap.setDotsPerMeterX(static_cast<int>(std::lround(sm.nLogPixelsX / 0.0254)));
        bitmap.setDotsPerMeterY(static_cast<int>(std::lround(sm.nLogPixelsY / 0.0254)));
        device = &bitmap;
    }
    {
        const ReportDrawing drawing(m_bDrawingReportPicture);
        QPainter dc(device);
        dc.setBackgroundMode(Qt::TransparentMode);
        dc.fillRect(QRect(0, 0, W, H), QColor(255, 255, 255));
        ReportLayout layout;
        if (LayOutReportPicture(dc, device, W, H, nMaxFontPixels, &layout))
            DrawGraphToDC(dc, layout.left, 0, layout.right, layout.bottom, -1);
        m_nScaleFontCap = 0;
    }
    if (bEmf) {
        recorder->CloseEmf();
        return recorder->m_bWritten;
    }
    if (bBmp)
        return WriteBmp(bitmap) == 1;
    QByteArray png;
    QBuffer out(&png);
    if (!out.open(QIODevice::WriteOnly) || !bitmap.save(&out, "PNG"))
        return false;
    return platform::files::WriteFileReplacing(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

void CGraph::RenderUserPicture() {
    QImage bitmap(400, 600, QImage::Format_RGB32);
    {
        QPainter dc(&bitmap);
        dc.setBackgroundMode(Qt::TransparentMode);
        dc.fillRect(QRect(0, 0, 400, 600), QColor(255, 255, 255));
        if (HasRows(m_pRecord)) {
            BuildSeries(m_pRecord);
            // The picture shows the axes the screen shows: axes set by hand are not scaled back.
            if (m_bRescale)
                AutoScale();
            else
                KeepAxisSpan();
            if (m_fYMax != 0.0f || m_fXMax != 0.0f) {
                SelectStyleFont(dc, 0);
                const CGraphViewLink* view = GetViewLink();
                const bool bReversed = view && view->IsReversed();
                const int N = 5 * m_nDivisions;
                int w = 0;
                for (int i = 0; N > 0 && i <= N; i += 5) {
                    const double span = static_cast<double>(m_fYMax) - m_fYMin;
                    const double v = bReversed ? -m_fYMin - (N - i) * span / N : i * span / N + m_fYMin;
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.2f", v);
                    w = std::max(w, MeasureText(dc, buf).width());
                }
                float sx = 1.0f, sy = 1.0f;
                GetDpiScale(&sx, &sy, &bitmap);
                DrawGraphToDC(dc, Trunc(w * sx + 10), 0, 400, 600, -1);
            }
        }
    }
    m_bUserSaveWritten = WriteBmp(bitmap) == 1 ? 1 : 0;
}

int CGraph::WriteBmp(const QImage& source) {
    // 32 bits per pixel (blue, green, red, 0) unless the image is indexed with 8 bits or fewer.
    QImage image = source;
    int B = 32;
    if (image.format() == QImage::Format_Indexed8)
        B = 8;
    else if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    const int rowBytes = (width * B + 31) / 32 * 4;
    const int R = (rowBytes + 7) / 8 * 8;
    const qint64 I = static_cast<qint64>(R) * height;
    const int T = B <= 8 ? 40 + 4 * (1 << B) : 40;

    QByteArray header(T, '\0');
    Put32(header, 0, 40);
    Put32(header, 4, static_cast<uint32_t>(width));
    Put32(header, 8, static_cast<uint32_t>(height));
    Put16(header, 12, 1);
    Put16(header, 14, static_cast<uint16_t>(B));
    Put32(header, 16, 0);
    Put32(header, 20, static_cast<uint32_t>(I));
    const ScreenMetrics sm = graphapp::Screen();
    Put32(header, 24, static_cast<uint32_t>(static_cast<int>(sm.nLogPixelsX * 39.375)));
    Put32(header, 28, static_cast<uint32_t>(static_cast<int>(sm.nLogPixelsY * 39.375)));
    if (B <= 8) {
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < (1 << B) && i < table.size(); ++i) {
            const QRgb c = table[i];
            header[40 + 4 * i] = static_cast<char>(qBlue(c));
            header[40 + 4 * i + 1] = static_cast<char>(qGreen(c));
            header[40 + 4 * i + 2] = static_cast<char>(qRed(c));
        }
    }
    // Rows bottom first, each padded to 4 bytes, then zeros up to the image size.
    QByteArray pixels(static_cast<qsizetype>(I), '\0');
    for (int y = 0; y < height; ++y) {
        const uchar* src = image.constScanLine(height - 1 - y);
        char* dst = pixels.data() + static_cast<qint64>(y) * rowBytes;
        if (B == 32) {
            for (int x = 0; x < width; ++x) {
                const QRgb c = reinterpret_cast<const QRgb*>(src)[x];
                dst[4 * x] = static_cast<char>(qBlue(c));
                dst[4 * x + 1] = static_cast<char>(qGreen(c));
                dst[4 * x + 2] = static_cast<char>(qRed(c));
                dst[4 * x + 3] = 0;
            }
        } else {
            std::memcpy(dst, src, static_cast<std::size_t>(width));
        }
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<uint32_t>(14 + T + I));
    Put32(file, 10, static_cast<uint32_t>(14 + T));

    const std::string path = m_bUserSave ? m_strSavePath : ReportPicturePath(false);
    if (!m_bUserSave && !EnsureFolder(path))
        return 0;
    const QByteArray bytes = file + header + pixels;
    return platform::files::WriteFileReplacing(
               path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
               ? 1
               : 0;
}
