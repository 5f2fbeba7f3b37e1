#pragma once
// A form view (a view whose content is a dialog template) that moves and stretches its controls
// when it is resized: each registered control keeps its anchors as percentages of the client
// size plus the offsets it had when it was registered, and never goes above or left of its
// place in the template, nor ends before its template right and bottom edges.
#include "platform/ui/command.h"
#include "platform/ui/dialog.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

struct FORMCONTROL {
    int nID = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // design rectangle (client coordinates)
    int tlx = 0, tly = 0, brx = 0, bry = 0;       // anchor percentages
    QWidget* hWnd = nullptr;
};

struct ANCHOR {
    QPointer<QWidget> hWnd;
    int bListBox = 0;
    int bRefresh = 0;
    int tlx = 0, tly = 0, tlOffX = 0, tlOffY = 0;
    int brx = 0, bry = 0, brOffX = 0, brOffY = 0;
};

inline constexpr QPoint NOANCHOR{-1, -1};

class CResizableFormView : public QWidget, public platform::CCmdTarget {
    Q_OBJECT
public:
    explicit CResizableFormView(int nIDTemplate, QWidget* parent = nullptr);
    ~CResizableFormView() override;

    // The form (its controls by id) once the view exists.
    CDialog& GetForm() { return *m_form; }

    void AddControl(int nID, int tlx, int tly, int brx, int bry);
    void InitAnchors();
    void AddAnchor(QWidget* hWnd, QPoint tl, QPoint br);
    const FORMCONTROL* FindControl(QWidget* hWnd) const;
    void ArrangeLayout();
    // The framework's initial update, then layout is allowed.
    virtual void OnInitialUpdate();
    // Size message: `nType` 3 and 4 (maximise-show / -hide of another window) move nothing.
    void OnSize(int nType, int cx, int cy);

    // The rectangle of an anchored control for a client size (the layout rule).
    static QRect AnchoredRect(const ANCHOR& a, const QRect& design, int W, int H);

    int m_bInitDone = 0;
    std::vector<ANCHOR*> m_Anchors;
    std::vector<FORMCONTROL*> m_Controls;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CDialog> m_form;
    QSize m_szDesign;
};
