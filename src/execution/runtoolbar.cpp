/*
 * Gives a child frame a bar of five text buttons whose state comes from the command update
 * handlers and not from the bar itself. A timer and each press run UpdateButtons, which sends a
 * CButtonCmdUI for every button along the frame's command chain; a handler's answer lands on the
 * QAction. A click takes the same chain through ExecuteCommand. InstallRunToolBar hooks into the
 * placing of a frame's view, so new frames get their bar without asking.
 */
#include "execution/runtoolbar.h"

#include "document/qel_vzivdoc.h"
#include "platform/ui/command.h"
#include "platform/ui/commandframe.h"
#include "platform/ui/stringtable.h"
#include "shell/childframe.h"
#include "shell/qel_vzivapp.h"

#include <QAction>
#include <QBoxLayout>
#include <QMdiArea>
#include <QTimer>

namespace runctl {
namespace {

constexpr int kUpdateMs = 250;

// The button's state as the update handlers set it; a text set by a handler becomes the
// button's text (the buttons carry text, no picture).
class CButtonCmdUI : public platform::CCmdUI {
public:
    CButtonCmdUI(QAction* a, unsigned nID, int nIndex) : CCmdUI(nID, nIndex), m_a(a) {}

protected:
    void DoEnable(bool bOn) override { m_a->setEnabled(bOn); }
    // Checks and radio marks have no effect here: the buttons show only their text and whether
    // they are enabled.
    void DoSetCheck(int) override {}
    void DoSetRadio(bool) override {}
    void DoSetText(const QString& text) override {
        // A copy, because remove edits in place. Menu texts mark their access key with '&', which
        // a button would show wrongly: "&Pause" becomes "Pause".
        QString t = text;
        m_a->setText(t.remove(QLatin1Char('&')));
    }

private:
    QAction* m_a;
};

// The text until a handler sets another one. The default case serves 32856, the one id of kButtons
// without a case.
QString DefaultText(unsigned nID, bool en) {
    switch (nID) {
    case 32887:
        return en ? QStringLiteral("Start the test") : QStringLiteral("开始实验");
    case 32851:
        return en ? QStringLiteral("Pause the test") : QStringLiteral("暂停实验");
    case 32854:
        return en ? QStringLiteral("Next level") : QStringLiteral("下级荷载");
    case 32855:
        return en ? QStringLiteral("Adjusting") : QStringLiteral("调表");
    default:
        return en ? QStringLiteral("Detect") : QStringLiteral("侦测");
    }
}

// Built anew for each use, since the frame's active view and document can change between two
// calls.
platform::CCmdChain ChainOf(CChildFrame* frame) {
    platform::CCmdChain chain;
    chain.pView = frame->GetActiveViewTarget();
    chain.pDocument = frame->GetActiveDocumentTarget();
    chain.pChildFrame = frame;
    chain.pMainFrame = platform::CFrameWnd::GetMainFrame();
    chain.pApp = platform::GetAppCmdTarget();
    return chain;
}

} // namespace

CRunToolBar::CRunToolBar(CChildFrame* frame) : QToolBar(frame), m_pFrame(frame), m_pTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("runToolBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    const bool en = theApp.m_nLanguage == 1;
    for (unsigned id : kButtons) {
        QAction* a = addAction(DefaultText(id, en));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { Press(id); });
    }
    connect(m_pTimer, &QTimer::timeout, this, &CRunToolBar::UpdateButtons);
    m_pTimer->start(kUpdateMs);
    // Sets the state at once; otherwise the buttons would show their defaults for the first 250
    // ms.
    UpdateButtons();
}

QAction* CRunToolBar::Button(unsigned nID) const {
    for (QAction* a : actions())
        if (a->data().toUInt() == nID)
            return a;
    return nullptr;
}

void CRunToolBar::UpdateButtons() {
    CQEL_VZIVDoc* doc = m_pFrame->GetActiveDocument();
    // A manual record runs no test on a box: none of the buttons could act on it.
    setVisible(doc && doc->m_bLiveTest && !doc->m_bManualRecordDoc);
    // isHidden tells only whether the bar itself was hidden. Unlike isVisible it stays false while
    // the parent frame is not shown yet, so the buttons are updated then too.
    if (isHidden())
        return;
    const platform::CCmdChain chain = ChainOf(m_pFrame);
    int index = 0;
    for (unsigned id : kButtons) {
        QAction* a = Button(id);
        CButtonCmdUI ui(a, id, index++);
        platform::DoUpdate(chain, ui, true);
        // The frame's own answer (start/continue, adjust/finished), else the string table's.
        QString tip = m_pFrame->GetToolTipText(id);
        if (tip.isEmpty())
            tip = platform::StringPart(platform::LoadString(id), 1);
        a->setToolTip(tip);
    }
}

// Activates the frame first, then refreshes the buttons, because the timer's last state can be up
// to 250 ms old. A command disabled in the meantime is dropped. The second refresh shows the
// effect of the command immediately.
void CRunToolBar::Press(unsigned nID) {
    if (QMdiArea* area = m_pFrame->mdiArea())
        area->setActiveSubWindow(m_pFrame);
    UpdateButtons();
    QAction* a = Button(nID);
    if (!a || !a->isEnabled())
        return;
    platform::ExecuteCommand(ChainOf(m_pFrame), nID);
    UpdateButtons();
}

CRunToolBar* AddRunToolBar(CChildFrame& frame) {
    if (CRunToolBar* existing = FindRunToolBar(frame))
        return existing;
    auto* bar = new CRunToolBar(&frame);
    // In a frame without a box layout the bar is still created as the frame's child, but is not
    // placed.
    if (auto* box = qobject_cast<QBoxLayout*>(frame.layout()))
        box->insertWidget(0, bar);
    return bar;
}

CRunToolBar* FindRunToolBar(CChildFrame& frame) {
    // Relies on the object name set in the constructor, and looks at direct children only.
    return frame.findChild<CRunToolBar*>(QStringLiteral("runToolBar"), Qt::FindDirectChildrenOnly);
}

void InstallRunToolBar() {
    auto& h = CChildFrame::GetHooks();
    auto previous = h.viewPlaced;
    // An earlier hook runs first, so the bar is inserted at the top after its work.
    h.viewPlaced = [previous](CChildFrame& frame) {
        if (previous)
            previous(frame);
        AddRunToolBar(frame);
    };
}

} // namespace runctl
