#pragma once
// The run-control toolbar of a child frame: start or continue (32887), pause (32851), next level
// (32854), gauge adjustment (32855) and detection (32856). Its buttons follow the update handlers
// of the frame's own document, so a frame in the background shows its own test's state; a click
// activates the frame and runs the command there. The bar shows while the document is a live test.
#include <QToolBar>

class CChildFrame;
class QAction;
class QTimer;

namespace runctl {

class CRunToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr unsigned kButtons[5] = {32887, 32851, 32854, 32855, 32856};

    explicit CRunToolBar(CChildFrame* frame);
    // Runs the update handlers of the buttons along the frame's chain (also every 250 ms).
    void UpdateButtons();
    QAction* Button(unsigned nID) const;
    // Clicks a button as the operator would (tests).
    void Press(unsigned nID);

private:
    CChildFrame* m_pFrame;
    QTimer* m_pTimer;
};

// Puts the toolbar above the frame's view.
CRunToolBar* AddRunToolBar(CChildFrame& frame);
// The toolbar of a frame, or null.
CRunToolBar* FindRunToolBar(CChildFrame& frame);
// Gives every new child frame its toolbar.
void InstallRunToolBar();

} // namespace runctl
