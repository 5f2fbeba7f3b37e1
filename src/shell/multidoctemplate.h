#pragma once
// The one document template: documents, each in its child frame with its view, in the order they
// were opened. Opening, creating and closing a document run the document's own operations, which
// the document and view subsystems install as hooks; until they do, a new document is empty and
// shows an empty view.
#include "platform/ui/menu.h"

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class CCmdTarget;
}
class CChildFrame;
class CMainFrame;
class CQEL_VZIVDoc;
class QWidget;

class CMultiDocTemplate {
public:
    struct Hooks {
        // The document's OnNewDocument / OnOpenDocument (false: the document is dropped after
        // the document's own message).
        std::function<bool(CQEL_VZIVDoc&)> newDocument;
        std::function<bool(CQEL_VZIVDoc&, const QString& path)> openDocument;
        // The document's OnCloseDocument: may ask to save; false keeps the document open.
        std::function<bool(CQEL_VZIVDoc&)> closeDocument;
        // The document's close questions alone (QueryCloseDocument), asked of every document
        // before any closes when all close; false keeps them all open.
        std::function<bool(CQEL_VZIVDoc&)> queryCloseDocument;
        // The view of a document (the widget in the child frame) and its command target.
        std::function<QWidget*(CQEL_VZIVDoc&, CChildFrame&)> createView;
        std::function<platform::CCmdTarget*(QWidget* view)> viewTarget;
        std::function<platform::CCmdTarget*(CQEL_VZIVDoc&)> documentTarget;
        // The view lays out its tables and curves when its frame is activated.
        std::function<void(QWidget* view)> layoutTablesAndCurves;
        // The view adds or removes its log tab for a new user level.
        std::function<void(QWidget* view, int level)> userLevel;
        // The coordinate-mode commands: the view's curves recompute their axes and repaint.
        std::function<void(QWidget* view)> rescaleCurves;
        // The curves take the applied print style / the detail table is rebuilt (print settings).
        std::function<void(QWidget* view)> updateGraphStyle;
        std::function<void(QWidget* view)> rebuildDetailTable;
        // The view's first update, after the document was made or opened.
        std::function<void(QWidget* view)> initialUpdate;
    };
    static Hooks& GetHooks();

    CMultiDocTemplate(unsigned nIDResource, CMainFrame* pMainFrame);
    ~CMultiDocTemplate();

    unsigned GetResourceId() const { return m_nIDResource; }
    // Document strings of the resource ("\nQEL_VZIV\n..."); empty for the English menu 200.
    QString GetDocString(int nIndex) const;
    // The document menu shared by every child frame (built on first use).
    platform::CMenu GetSharedMenu();

    // A new document (empty path) or the document of a file. Null when it could not be made.
    CQEL_VZIVDoc* OpenDocumentFile(const QString& strPath);
    // Runs `install` once, when the first document opens, before its view is made: the parts
    // that serve only documents' windows install themselves there instead of at start.
    void InstallBeforeFirstDocument(std::function<void()> install);
    // Runs once, when the next document has opened and before its window goes into the
    // document area (the start-up shows the main window there); dropped when that opening fails.
    void SetBeforeNextPlacing(std::function<void()> before);
    std::vector<CQEL_VZIVDoc*> GetDocuments() const;
    CChildFrame* GetFrame(const CQEL_VZIVDoc* pDoc) const;
    QWidget* GetView(const CQEL_VZIVDoc* pDoc) const;
    // Closes one document (its OnCloseDocument first); false when it stays open.
    bool CloseDocument(CQEL_VZIVDoc* pDoc);
    // The document of the active child frame, or null.
    CQEL_VZIVDoc* GetActiveDocument() const;
    // Closes every document in order; false as soon as one stays open.
    bool CloseAllDocuments();
    // The frame is being closed by its close box.
    bool OnFrameClose(CChildFrame* pFrame);

private:
    struct Entry {
        std::unique_ptr<CQEL_VZIVDoc> pDoc;
        CChildFrame* pFrame = nullptr;
        QWidget* pView = nullptr;
    };
    unsigned m_nIDResource;
    CMainFrame* m_pMainFrame;
    platform::CMenu m_sharedMenu;
    std::vector<Entry> m_docs;
    // Removes the document's frame and view, then destroys the document, or, while its test
    // thread still runs, as soon as that thread has ended.
    void DestroyEntry(Entry entry);
    // The normal (not maximised) place of the nIndex-th frame in an area of this size.
    static QRect NormalPlace(const QSize& area, int nIndex);
    bool m_bClosing = false;
    std::function<void()> m_beforeFirstDocument;
    std::function<void()> m_beforeNextPlacing;
};
