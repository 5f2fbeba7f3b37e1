#pragma once
// A paint device that keeps the texts a QPainter writes, with the top-left corner of each, and
// the straight lines it draws (device coordinates, after the painter's transform), so that tests
// can find the labels and lines a renderer draws and where.
#include <QFontMetricsF>
#include <QLineF>
#include <QPainterPath>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

struct DrawnText {
    QString text;
    int x = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QRectF Box() const { return QRectF(x, top, width, height); }
};

class TextRecorder : public QPaintDevice {
public:
    TextRecorder(int w, int h) : m_w(w), m_h(h), m_engine(std::make_unique<Engine>(this)) {}
    QPaintEngine* paintEngine() const override { return m_engine.get(); }
    std::vector<DrawnText> texts;
    std::vector<QLineF> lines; // edges of every line, polyline, polygon and path drawn
    // The drawn texts equal to `t`.
    std::vector<DrawnText> Find(const QString& t) const {
        std::vector<DrawnText> out;
        for (const DrawnText& d : texts)
            if (d.text == t)
                out.push_back(d);
        return out;
    }
    bool Has(const QString& t) const { return !Find(t).empty(); }
    // All texts in drawing order (a text may be drawn in several runs of different fonts).
    QString Joined() const {
        QString all;
        for (const DrawnText& d : texts)
            all += d.text;
        return all;
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_w;
        case PdmHeight:
            return m_h;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return 1 * QPaintDevice::devicePixelRatioFScale();
        case PdmWidthMM:
            return m_w * 254 / 960;
        case PdmHeightMM:
            return m_h * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* r) : QPaintEngine(QPaintEngine::AllFeatures), m_r(r) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& st) override {
            if (st.state() & QPaintEngine::DirtyTransform)
                m_t = st.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
            for (int i = 0; i + 1 < n; ++i)
                m_r->lines.push_back(m_t.map(QLineF(p[i], p[i + 1])));
            if (mode != PolylineMode && n > 2)
                m_r->lines.push_back(m_t.map(QLineF(p[n - 1], p[0])));
        }
        void drawPath(const QPainterPath& path) override {
            for (const QPolygonF& poly : path.toSubpathPolygons(m_t))
                for (int i = 0; i + 1 < poly.size(); ++i)
                    m_r->lines.push_back(QLineF(poly[i], poly[i + 1]));
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QFontMetricsF fm(item.font(), m_r);
            const QPointF at = m_t.map(p);
            const double sx = m_t.m11(), sy = m_t.m22();
            m_r->texts.push_back({item.text(), static_cast<int>(at.x()), qRound(at.y() - fm.ascent() * sy),
                                  qRound(fm.horizontalAdvance(item.text()) * sx), qRound(fm.height() * sy)});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* m_r;
        QTransform m_t;
    };
    int m_w, m_h;
    std::unique_ptr<Engine> m_engine;
};
