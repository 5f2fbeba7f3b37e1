#include "shell/childframe.h"

#include "document/qel_vzivdoc.h"
#include "record/loadlevels.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <QCloseEvent>

namespace {
constexpr unsigned ID_SHOW_LOG = 32931;
// Position of the chart popup in the document menu bar (file, edit, parameters, chart ...).
constexpr int kChartMenuPos = 3;
} // namespace

BEGIN_COMMAND_MAP(CChildFrame, platform::CCmdTarget)
ON_COMMAND(32858, &CChildFrame::OnNextLevel)
ON_UPDATE_COMMAND_UI(32858, &CChildFrame::OnUpdateNextLevel)
ON_COMMAND(32860, &CChildFrame::OnLockKeys)
ON_UPDATE_COMMAND_UI(32860, &CChildFrame::OnUpdateLockKeys)
END_COMMAND_MAP()

CChildFrame::Hooks& CChildFrame::GetHooks() {
    static Hooks h;
    return h;
}

CChildFrame::CChildFrame(CQEL_VZIVDoc* pDoc, QWidget* parent) : platform::CMDIChildWnd(parent), m_pDoc(pDoc) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Maximised by the document template once the frame is in the document area: a frame
    // maximised before it has a place there keeps no size and no way back to a normal one.
}

void CChildFrame::SetView(QWidget* pView) {
    m_pView = pView;
    setWidget(pView);
    if (const auto& placed = GetHooks().viewPlaced)
        placed(*this);
}

// The frame keeps the state it has (tiled, cascaded, maximised); it is maximised once, when
// the document template creates it. A show command of SW_SHOWMAXIMIZED maximises it.
void CChildFrame::ActivateFrame(int nCmdShow) {
    if (m_pDoc) {
        if (nCmdShow == kShowMaximized)
            showMaximized();
        else if (!isVisible())
            show();
        if (auto& layout = CMultiDocTemplate::GetHooks().layoutTablesAndCurves; layout && m_pView)
            layout(m_pView);
    }
    CMainFrame* main = theApp.GetMainFrame();
    if (!main)
        return;
    platform::CMenu chart = main->GetMenu().GetSubMenu(kChartMenuPos);
    if (!chart.IsValid())
        return;
    // The item made at the last activation goes with its action: every activation makes it anew.
    chart.DeleteMenu(ID_SHOW_LOG, platform::mf::ByCommand);
    if (theApp.m_nUserLevel == 2)
        chart.AppendMenu(0, ID_SHOW_LOG,
                         theApp.IsEnglish() ? QStringLiteral("Display log") : QStringLiteral("显示日志"));
}

bool CChildFrame::SuggestNextLoad(float fMaxLoad, float fStep, std::span<const float> levels, int nCurrentLoad,
                                  int& nSuggest) {
    const int maxLoad = static_cast<int>(fMaxLoad);
    if (nCurrentLoad >= maxLoad)
        return false;
    // from a level of the scheme its next level, from a typed load a step on (as the run goes on)
    if (loadlevels::IsLevel(nCurrentLoad, levels)) {
        if (const auto level = loadlevels::LevelAbove(nCurrentLoad, levels, fMaxLoad)) {
            nSuggest = *level;
            return true;
        }
    }
    nSuggest = fMaxLoad <= static_cast<float>(nCurrentLoad) + fStep ? maxLoad
                                                                    : nCurrentLoad + static_cast<int>(fStep);
    return true;
}

void CChildFrame::OnUpdateNextLevel(platform::CCmdUI* pCmdUI) {
    const auto& h = GetHooks();
    pCmdUI->Enable(m_pDoc && h.nextLevelEnabled && h.nextLevelEnabled(*m_pDoc));
}

void CChildFrame::OnNextLevel() {
    if (!m_pDoc)
        return;
    const auto& h = GetHooks();
    const float fMax = m_pDoc->m_DataSetDlg.m_fMaxLoad;
    const float fStep = m_pDoc->m_DataSetDlg.m_fSingleLoad;
    const int current = h.currentLoad ? h.currentLoad(*m_pDoc) : m_pDoc->m_nLevelLoad.load();
    int suggest = 0;
    if (!SuggestNextLoad(fMax, fStep, m_pDoc->m_DataSetDlg.m_fCustomLoad, current, suggest)) {
        mbox::Warning(QStringLiteral("这已经是最后一级,无法进行下级荷载设置"),
                      QStringLiteral("This is the last level, unable to set next loading"), MB_ICONHAND);
        return;
    }
    int entered = 0;
    if (h.nextLoadDialog && h.nextLoadDialog(static_cast<int>(fMax), suggest, current, entered)) {
        m_pDoc->m_bNextLoadSet = 1;
        m_pDoc->m_nTargetLoad = entered - static_cast<int>(fStep);
    }
}

QString CChildFrame::GetToolTipText(unsigned nID) const {
    const bool en = theApp.IsEnglish();
    if (nID == 32855) {
        if (m_pDoc && m_pDoc->m_bAdjusting)
            return en ? QStringLiteral("Adjusting finished") : QStringLiteral("结束调表");
        return en ? QStringLiteral("Adjust") : QStringLiteral("调表");
    }
    if (nID == 32887) {
        if (m_pDoc && m_pDoc->m_bTestStarted)
            return en ? QStringLiteral("Continue the test") : QStringLiteral("继续实验");
        return en ? QStringLiteral("Start the test") : QStringLiteral("开始实验");
    }
    return {};
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (theApp.m_pDocTemplate && !theApp.m_pDocTemplate->OnFrameClose(this)) {
        event->ignore();
        return;
    }
    event->accept();
}
