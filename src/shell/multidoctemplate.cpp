#include "shell/multidoctemplate.h"

#include "document/qel_vzivdoc.h"
#include "platform/ui/stringtable.h"
#include "shell/childframe.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <utility>

namespace {
// The empty view a document shows until the test data view is installed.
class EmptyView : public QWidget {
public:
    explicit EmptyView(QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }
};
} // namespace

CMultiDocTemplate::Hooks& CMultiDocTemplate::GetHooks() {
    static Hooks h;
    return h;
}

CMultiDocTemplate::CMultiDocTemplate(unsigned nIDResource, CMainFrame* pMainFrame)
    : m_nIDResource(nIDResource), m_pMainFrame(pMainFrame) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    m_bClosing = true;
    for (Entry& e : m_docs) {
        if (e.pFrame) {
            e.pFrame->hide();
            delete e.pFrame;
        }
    }
    m_docs.clear();
}

QString CMultiDocTemplate::GetDocString(int nIndex) const {
    QString text;
    if (!platform::LoadResourceString(m_nIDResource, text))
        return {};
    const QStringList parts = text.split('\n');
    return nIndex >= 0 && nIndex < parts.size() ? parts[nIndex] : QString();
}

platform::CMenu CMultiDocTemplate::GetSharedMenu() {
    if (!m_sharedMenu.IsValid()) {
        m_sharedMenu = platform::CMenu::LoadMenu(m_nIDResource, m_pMainFrame);
        TranslateMenu(m_sharedMenu, m_nIDResource);
    }
    return m_sharedMenu;
}

void CMultiDocTemplate::InstallBeforeFirstDocument(std::function<void()> install) {
    m_beforeFirstDocument = std::move(install);
}

void CMultiDocTemplate::SetBeforeNextPlacing(std::function<void()> before) {
    m_beforeNextPlacing = std::move(before);
}

CQEL_VZIVDoc* CMultiDocTemplate::OpenDocumentFile(const QString& strPath) {
    if (m_beforeFirstDocument)
        std::exchange(m_beforeFirstDocument, nullptr)();
    const auto& h = GetHooks();
    // The document, its frame and view first (hidden), then the document's own new or open
    // step, which may set the frame text; refused, everything goes again.
    Entry e;
    e.pDoc = std::make_unique<CQEL_VZIVDoc>();
    CQEL_VZIVDoc* pDoc = e.pDoc.get();
    auto* frame = new CChildFrame(pDoc);
    e.pFrame = frame;
    e.pView = h.createView ? h.createView(*pDoc, *frame) : new EmptyView(frame);
    frame->SetView(e.pView);
    const QString title = strPath.isEmpty()
                              ? QStringLiteral("QEL_VZIV%1")
                                    .arg(pDoc->m_nDocSerial > 0 ? pDoc->m_nDocSerial : int(m_docs.size() + 1))
                              : QFileInfo(strPath).fileName();
    frame->setWindowTitle(title);
    frame->SetSharedMenu(GetSharedMenu());
    frame->SetCommandTargets(h.viewTarget ? h.viewTarget(e.pView) : nullptr,
                             h.documentTarget ? h.documentTarget(*pDoc) : pDoc);
    m_docs.push_back(std::move(e));

    bool ok = true;
    if (strPath.isEmpty()) {
        ok = !h.newDocument || h.newDocument(*pDoc);
    } else if (h.openDocument) {
        ok = h.openDocument(*pDoc, strPath);
    } else {
        ok = pDoc->OnOpenDocument(strPath.toStdString());
    }
    auto it =
        std::find_if(m_docs.begin(), m_docs.end(), [pDoc](const Entry& x) { return x.pDoc.get() == pDoc; });
    if (!ok) {
        m_beforeNextPlacing = nullptr;
        if (it != m_docs.end()) {
            Entry gone = std::move(*it);
            m_docs.erase(it);
            DestroyEntry(std::move(gone));
        }
        return nullptr;
    }
    // The view's first update, now that the document holds its test: tables, heads and curves
    // are built from the document's own setup. Then the frame comes in front of the others.
    if (h.initialUpdate)
        h.initialUpdate(GetView(pDoc));
    if (m_beforeNextPlacing)
        std::exchange(m_beforeNextPlacing, nullptr)();
    if (m_pMainFrame) {
        QMdiArea* area = m_pMainFrame->GetMDIClient();
        area->addSubWindow(frame);
        // The normal place the frame returns to when it is restored (or when another frame
        // is maximised over it): cascaded below the frames already open.
        frame->setGeometry(NormalPlace(area->viewport()->size(), int(m_docs.size()) - 1));
        frame->showMaximized();
        area->setActiveSubWindow(frame);
        m_pMainFrame->UpdateFrameMenu();
        frame->ActivateFrame();
    }
    return pDoc;
}

QRect CMultiDocTemplate::NormalPlace(const QSize& area, int nIndex) {
    constexpr int kStep = 24; // about one title bar
    const int w = std::max(area.width() * 3 / 4, 320);
    const int h = std::max(area.height() * 3 / 4, 240);
    const int room = std::max(std::min(area.width() - w, area.height() - h), 0) / kStep + 1;
    const int offset = (nIndex < 0 ? 0 : nIndex % room) * kStep;
    return {offset, offset, w, h};
}

void CMultiDocTemplate::DestroyEntry(Entry entry) {
    if (entry.pFrame) {
        const bool wasClosing = m_bClosing;
        m_bClosing = true;
        entry.pFrame->hide();
        // The frame goes when the event loop gets to it, the document below at once: no timer
        // of its view may fire in between and reach the document.
        for (QTimer* timer : entry.pFrame->findChildren<QTimer*>())
            timer->stop();
        if (m_pMainFrame && entry.pFrame->mdiArea())
            m_pMainFrame->GetMDIClient()->removeSubWindow(entry.pFrame);
        entry.pFrame->deleteLater();
        m_bClosing = wasClosing;
    }
    QThread* thread = entry.pDoc ? entry.pDoc->m_hTestThread : nullptr;
    if (thread && thread->isRunning()) {
        // The test thread still uses the document: it goes when the thread has ended.
        auto doc = std::make_shared<std::unique_ptr<CQEL_VZIVDoc>>(std::move(entry.pDoc));
        QObject::connect(
            thread, &QThread::finished, qApp, [doc] { doc->reset(); }, Qt::QueuedConnection);
        if (thread->isFinished())
            doc->reset();
        return;
    }
    entry.pDoc.reset();
}

CQEL_VZIVDoc* CMultiDocTemplate::GetActiveDocument() const {
    if (!m_pMainFrame)
        return nullptr;
    // The document whose commands the frame routes: the current window of the area, also while
    // the application is not the active one (activeSubWindow() is empty then).
    QMdiSubWindow* active = m_pMainFrame->GetMDIClient()->currentSubWindow();
    for (const Entry& e : m_docs)
        if (e.pFrame == active)
            return e.pDoc.get();
    return nullptr;
}

std::vector<CQEL_VZIVDoc*> CMultiDocTemplate::GetDocuments() const {
    std::vector<CQEL_VZIVDoc*> out;
    for (const Entry& e : m_docs)
        out.push_back(e.pDoc.get());
    return out;
}

CChildFrame* CMultiDocTemplate::GetFrame(const CQEL_VZIVDoc* pDoc) const {
    for (const Entry& e : m_docs)
        if (e.pDoc.get() == pDoc)
            return e.pFrame;
    return nullptr;
}

QWidget* CMultiDocTemplate::GetView(const CQEL_VZIVDoc* pDoc) const {
    for (const Entry& e : m_docs)
        if (e.pDoc.get() == pDoc)
            return e.pView;
    return nullptr;
}

bool CMultiDocTemplate::CloseDocument(CQEL_VZIVDoc* pDoc) {
    auto it =
        std::find_if(m_docs.begin(), m_docs.end(), [pDoc](const Entry& e) { return e.pDoc.get() == pDoc; });
    if (it == m_docs.end())
        return true;
    if (auto& close = GetHooks().closeDocument; close && !close(*pDoc))
        return false;
    // Unbind the document from the node table before it goes.
    for (DocAddrInfo& node : theApp.m_NodeTable)
        if (node.m_pDoc == pDoc)
            node.m_pDoc = nullptr;
    Entry entry = std::move(*it);
    m_docs.erase(it);
    DestroyEntry(std::move(entry));
    if (m_pMainFrame)
        m_pMainFrame->UpdateFrameMenu();
    return true;
}

bool CMultiDocTemplate::CloseAllDocuments() {
    const std::vector<CQEL_VZIVDoc*> docs = GetDocuments();
    // Every test answers its questions before any test closes: one kept open (its question left,
    // its save cancelled) keeps the others open too, a paused field test with its run.
    if (const auto& query = GetHooks().queryCloseDocument) {
        for (CQEL_VZIVDoc* doc : docs) {
            if (!query(*doc)) {
                for (CQEL_VZIVDoc* asked : docs)
                    asked->m_bCloseQueried = 0;
                return false;
            }
        }
    }
    for (CQEL_VZIVDoc* doc : docs)
        if (!CloseDocument(doc))
            return false;
    return true;
}

bool CMultiDocTemplate::OnFrameClose(CChildFrame* pFrame) {
    if (m_bClosing)
        return true;
    CQEL_VZIVDoc* doc = pFrame->GetActiveDocument();
    if (!GetFrame(doc))
        return true;
    CloseDocument(doc); // on success the frame has been taken away already
    return false;
}
