// The calibration-table dialog (183): a cell grid with the displacement (S) and frequency (F)
// of every calibration point of the sixteen gauges, the linear parameter below it.
#include "grid/gridctrl.h"
#include "platform/ui/dataexchange.h"
#include "record/mathoperation.h"
#include "setup/sensorset.h"
#include "setup/setupui.h"

#include <QEvent>
#include <QWidget>
#include <functional>

namespace {

constexpr int kGridId = 100;
constexpr int kGridTop = 4;       // pixels above the grid
constexpr int kBottomStrip = 100; // pixels below the grid for the parameter and the buttons

// Runs `onResize` when the watched window's size changes (not when it is only shown again).
class ResizeWatch : public QObject {
public:
    // The watched window is the parent, so Qt deletes the watcher with it. The starting size is
    // recorded here, so a resize event that reports this same size triggers nothing.
    ResizeWatch(QWidget* window, std::function<void()> onResize)
        : QObject(window), m_size(window->size()), m_onResize(std::move(onResize)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->size() != m_size) {
                // Stored before the callback, so a nested event with the same size does not run it
                // again.
                m_size = w->size();
                m_onResize();
            }
        }
        // The event is only observed; false lets the window handle it as usual.
        return false;
    }

private:
    QSize m_size;
    std::function<void()> m_onResize;
};

QString Number(const char* format, double value) {
    return QString::asprintf(format, value);
}

} // namespace

// Only the two parameters pass through here; the table cells are read in OnOK.
void CSensorSet::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1224, m_paraData1);
    DDX_Text(pDX, 1225, m_dParaData2);
}

bool CSensorSet::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    BuildGrid();
    // Installed after the first build, so it starts from the size that grid was laid out for.
    new ResizeWatch(GetSafeHwnd(), [this] { BuildGrid(); });
    return true;
}

void CSensorSet::BuildGrid() {
    if (!IsWindow())
        return;
    // Deleting clears the QPointer, and on the first build it deletes null, which does nothing.
    delete m_pGrid.data();
    const QRect client = GetClientRect();
    // The height is held at 0 or more: a client height of 90 would otherwise give 90 - 4 - 100 =
    // -14.
    const QRect rc(client.left(), client.top() + kGridTop, client.width(),
                   std::max(0, client.height() - kGridTop - kBottomStrip));
    auto* grid = new CGridCtrl(0, 0, 0, 0, nullptr);
    grid->Create(rc, GetSafeHwnd(), kGridId);
    grid->setFocusPolicy(Qt::StrongFocus);
    m_pGrid = grid;

    grid->SetEditable(true);
    grid->EnableDragAndDrop(false);
    grid->SetSingleRowSelection(true);
    grid->SetListMode(true);
    grid->SetNoSelectColumn(0);
    grid->SetHeaderSort(false);
    grid->SetTextColor(QColor(0, 0, 250));
    grid->SetTextBkColor(QColor(220, 220, 250));
    grid->SetRowCount(kGridRows);
    grid->SetColumnCount(kGridColumns);
    grid->LockColumns(0, 0);

    using namespace gridfmt;
    const unsigned format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    auto put = [&](int row, int col, const QString& text) {
        grid->SetItemText(row, col, text);
        grid->SetItemFormat(row, col, format);
    };
    put(0, 0, QString());
    put(1, 0, QString::fromUtf8(setupui::Text("编号", "number")));
    for (int g = 0; g < kGauges; ++g) {
        // Gauge 0 takes columns 1 and 2, gauge 15 columns 31 and 32, the last of the 33. OnOK
        // repeats this arithmetic, so both must change together.
        const int s = 1 + 2 * g, f = 2 + 2 * g;
        put(0, s, QStringLiteral("#%1").arg(g + 1));
        put(0, f, QString());
        grid->MergeCells(0, s, 0, 1, 1);
        put(1, s, QStringLiteral("S"));
        put(1, f, QStringLiteral("F"));
    }
    for (int k = 0; k < kPoints; ++k) {
        // Rows 0 and 1 are headings, so point k sits in row 2 + k.
        put(2 + k, 0, QString::number(k));
        for (int g = 0; g < kGauges; ++g) {
            put(2 + k, 1 + 2 * g, Number("%.1f", double(m_fDisplacement[g][k])));
            put(2 + k, 2 + 2 * g, Number("%.0f", double(m_fFrequency[g][k])));
        }
    }
    grid->raise();
}

// Edited cells reach the tables here, before the base class ends the dialog, because the grid
// belongs to its window. The tables take the text as shown, so a frequency of 11868.4 displayed as
// "11868" comes back as 11868.
void CSensorSet::OnOK() {
    if (m_pGrid) {
        for (int g = 0; g < kGauges; ++g) {
            for (int k = 0; k < kPoints; ++k) {
                StrToFloat(m_pGrid->GetItemText(2 + k, 1 + 2 * g).toStdString(), m_fDisplacement[g][k]);
                StrToFloat(m_pGrid->GetItemText(2 + k, 2 + 2 * g).toStdString(), m_fFrequency[g][k]);
            }
        }
    }
    CDialog::OnOK();
}
