#pragma once
// The frame of one open test: it holds the document's view, always opens maximised, keeps the
// log item of the chart menu in step with the user level when it becomes active, opens the
// next-level dialog of a running test and gives the run-control buttons their tooltips.
#include "platform/ui/commandmdi.h"

#include <QString>
#include <functional>
#include <span>

class CQEL_VZIVDoc;

class CChildFrame : public platform::CMDIChildWnd {
    Q_OBJECT
public:
    explicit CChildFrame(CQEL_VZIVDoc* pDoc, QWidget* parent = nullptr);

    CQEL_VZIVDoc* GetActiveDocument() const { return m_pDoc; }
    void SetView(QWidget* pView);
    QWidget* GetActiveView() const { return m_pView; }

    // Activation: lays out the view and adds or removes the log item of the chart menu.
    static constexpr int kShowMaximized = 3; // the show command that maximises
    void ActivateFrame(int nCmdShow = -1);
    // Tooltip of a control of the view (32855 gauge adjustment, 32887 start); empty for others.
    QString GetToolTipText(unsigned nID) const;
    // The suggested next load: the scheme's next level in `levels` (whole kN), or a step on when
    // the scheme has no level above; false when the current level is the last.
    static bool SuggestNextLoad(float fMaxLoad, float fStep, std::span<const float> levels, int nCurrentLoad,
                                int& nSuggest);

    void OnNextLevel();
    void OnUpdateNextLevel(platform::CCmdUI* pCmdUI);
    void OnLockKeys() {}
    void OnUpdateLockKeys(platform::CCmdUI*) {}

    // The next-level dialog of the test run and the document's run state (installed by the test
    // execution): whether the next level may be set, the current level load, and the dialog
    // (max, suggested and current load in, the entered load out; false when cancelled).
    struct Hooks {
        std::function<bool(const CQEL_VZIVDoc&)> nextLevelEnabled;
        std::function<int(const CQEL_VZIVDoc&)> currentLoad;
        std::function<bool(int nMax, int nSuggest, int nCurrent, int& nEntered)> nextLoadDialog;
        // Adds the frame's own controls around its view (the run-control toolbar), once the
        // view is in place.
        std::function<void(CChildFrame&)> viewPlaced;
    };
    static Hooks& GetHooks();

    uint8_t m_bClipCursor = 0;

    DECLARE_COMMAND_MAP()

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CQEL_VZIVDoc* m_pDoc;
    QWidget* m_pView = nullptr;
};
