#pragma once
// Commands from menus, toolbars and accelerators carry a numeric id. Every object that answers
// commands (views, documents, frames, the application) is a CCmdTarget with a command map: a table
// of handlers by id, chained to the map of its base class. The chain of targets that are active
// now (CCmdChain) is walked in order and the first target whose map has the id answers.
//
// Declaring a map:
//
//     class CMainFrame : public platform::CMDIFrameWnd {
//         ...
//         void OnRestart();
//         void OnUpdateFactoryReset(platform::CCmdUI* pCmdUI);
//         void OnLanguage(unsigned nID);
//         DECLARE_COMMAND_MAP()          // leaves the access at protected
//     };
//
//     BEGIN_COMMAND_MAP(CMainFrame, platform::CMDIFrameWnd)
//         ON_COMMAND(32905, &CMainFrame::OnRestart)
//         ON_UPDATE_COMMAND_UI(32903, &CMainFrame::OnUpdateFactoryReset)
//         ON_COMMAND_RANGE(33033, 33082, &CMainFrame::OnLanguage)
//     END_COMMAND_MAP()
//
// Command handlers take no argument (ON_COMMAND) or the id (ON_COMMAND_RANGE); update handlers take
// the CCmdUI of the item (ON_UPDATE_COMMAND_UI, ON_UPDATE_COMMAND_UI_RANGE; pCmdUI->m_nID is the id).
#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

class CCmdTarget;

// The state of one user-interface item (menu item, toolbar button) as an update handler sets it.
// The item kinds derive from it; CTestCmdUI only records what the handlers asked for.
class CCmdUI {
public:
    explicit CCmdUI(unsigned nID = 0, int nIndex = 0) : m_nID(nID), m_nIndex(nIndex) {}
    virtual ~CCmdUI() = default;

    void Enable(bool bOn = true);
    // 0 clear, 1 checked, 2 indeterminate (shown as checked in menus).
    void SetCheck(int nCheck = 1);
    // A radio mark: checked and drawn as one choice of a group.
    void SetRadio(bool bOn = true);
    // Replaces the whole item text ("&" marks the access key, "\t" starts the shortcut text).
    // Toolbar buttons ignore it.
    void SetText(const QString& text);
    void SetText(const std::string& utf8) { SetText(QString::fromStdString(utf8)); }
    void SetText(const char* utf8) { SetText(QString::fromUtf8(utf8)); }

    unsigned m_nID;
    int m_nIndex;                  // position of the item in its menu or toolbar
    bool m_bEnableChanged = false; // an update handler called Enable

protected:
    virtual void DoEnable(bool bOn) = 0;
    virtual void DoSetCheck(int nCheck) = 0;
    virtual void DoSetRadio(bool bOn) = 0;
    virtual void DoSetText(const QString& text) = 0;
};

// Records the calls of update handlers; used to ask whether a command is enabled before it runs,
// and by tests of update handlers.
class CTestCmdUI : public CCmdUI {
public:
    explicit CTestCmdUI(unsigned nID = 0) : CCmdUI(nID) {}
    bool m_bEnabled = true;
    int m_nCheck = -1; // -1: no handler set it
    bool m_bRadio = false;
    bool m_bTextSet = false;
    QString m_strText;

protected:
    void DoEnable(bool bOn) override { m_bEnabled = bOn; }
    void DoSetCheck(int nCheck) override { m_nCheck = nCheck; }
    void DoSetRadio(bool bOn) override {
        m_bRadio = bOn;
        m_nCheck = bOn ? 1 : 0;
    }
    void DoSetText(const QString& text) override {
        m_bTextSet = true;
        m_strText = text;
    }
};

// The handler table of one class, chained to the table of its base class.
class CCmdMap {
public:
    using Handler = std::function<void(CCmdTarget& target, unsigned nID, CCmdUI* pCmdUI)>;
    struct Entry {
        unsigned nFirst;
        unsigned nLast;
        bool bUpdate; // an update handler (else a command handler)
        Handler fn;
    };

    CCmdMap(const CCmdMap* pBase, std::initializer_list<Entry> entries)
        : m_pBase(pBase), m_entries(entries) {}

    // The first entry for nID in this class's table (in the order written), else in the base's.
    const Entry* Find(unsigned nID, bool bUpdate) const;

private:
    const CCmdMap* m_pBase;
    std::vector<Entry> m_entries;
};

// Anything that answers commands.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs this target's handler for nID: the update handler when pCmdUI is given, else the command
    // handler. False when the map has no such handler.
    virtual bool OnCmdMsg(unsigned nID, CCmdUI* pCmdUI);
    // True when this target has a command handler for nID.
    virtual bool HasCommandHandler(unsigned nID) const;

protected:
    virtual const CCmdMap& GetCommandMap() const;
};

// The targets that are active now, in the order a command tries them. Null members are skipped.
struct CCmdChain {
    CCmdTarget* pView = nullptr;
    CCmdTarget* pDocument = nullptr;
    CCmdTarget* pChildFrame = nullptr;
    CCmdTarget* pMainFrame = nullptr;
    CCmdTarget* pApp = nullptr;

    // A chain of one target (the owner of a context menu, for example).
    static CCmdChain Single(CCmdTarget* pTarget) {
        CCmdChain c;
        c.pMainFrame = pTarget;
        return c;
    }
    // The non-null targets in order, each once.
    std::vector<CCmdTarget*> Targets() const;
};

// The application's target, last in every frame's chain.
void SetAppCmdTarget(CCmdTarget* pApp);
CCmdTarget* GetAppCmdTarget();

// Runs the first command handler for nID along the chain. True when one ran.
bool RouteCommand(const CCmdChain& chain, unsigned nID);
// Runs the first update handler for the item along the chain. True when one ran.
bool RouteUpdate(const CCmdChain& chain, CCmdUI& cmdUI);
// True when some target of the chain has a command handler for nID.
bool HasCommandHandler(const CCmdChain& chain, unsigned nID);
// The update of one item: its update handler runs; when none called Enable and
// bDisableIfNoHandler is set, the item is enabled exactly when the chain has a command handler.
// Returns whether an update handler ran.
bool DoUpdate(const CCmdChain& chain, CCmdUI& cmdUI, bool bDisableIfNoHandler = true);
// A command as it arrives from a menu, toolbar or accelerator: when an update handler disables
// it, it is dropped (returns false); otherwise the first command handler runs (true when one ran).
bool ExecuteCommand(const CCmdChain& chain, unsigned nID);

namespace cmdmap {
template <class T> void CheckTarget() {
    static_assert(std::is_base_of_v<CCmdTarget, T>, "command handlers must be members of a CCmdTarget");
}
template <class T> CCmdMap::Entry Command(unsigned nFirst, unsigned nLast, void (T::*fn)()) {
    CheckTarget<T>();
    return {nFirst, nLast, false, [fn](CCmdTarget& t, unsigned, CCmdUI*) { (static_cast<T&>(t).*fn)(); }};
}
template <class T> CCmdMap::Entry Command(unsigned nFirst, unsigned nLast, void (T::*fn)(unsigned)) {
    CheckTarget<T>();
    return {nFirst, nLast, false,
            [fn](CCmdTarget& t, unsigned nID, CCmdUI*) { (static_cast<T&>(t).*fn)(nID); }};
}
template <class T> CCmdMap::Entry Update(unsigned nFirst, unsigned nLast, void (T::*fn)(CCmdUI*)) {
    CheckTarget<T>();
    return {nFirst, nLast, true, [fn](CCmdTarget& t, unsigned, CCmdUI* p) { (static_cast<T&>(t).*fn)(p); }};
}
} // namespace cmdmap

} // namespace platform

#define DECLARE_COMMAND_MAP()                                                                                \
protected:                                                                                                   \
    const ::platform::CCmdMap& GetCommandMap() const override;

#define BEGIN_COMMAND_MAP(theClass, baseClass)                                                               \
    const ::platform::CCmdMap& theClass::GetCommandMap() const {                                             \
        static const ::platform::CCmdMap s_map(&baseClass::GetCommandMap(), {

#define END_COMMAND_MAP()                                                                                    \
    });                                                                                                      \
    return s_map;                                                                                            \
    }

#define ON_COMMAND(id, memberFn) ::platform::cmdmap::Command((id), (id), memberFn),
#define ON_COMMAND_RANGE(first, last, memberFn) ::platform::cmdmap::Command((first), (last), memberFn),
#define ON_UPDATE_COMMAND_UI(id, memberFn) ::platform::cmdmap::Update((id), (id), memberFn),
// A command and the update handler that enables it.
#define ON_COMMAND_AND_UPDATE(id, memberFn, updateFn) ON_COMMAND(id, memberFn) ON_UPDATE_COMMAND_UI(id, updateFn)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, memberFn)                                                    \
    ::platform::cmdmap::Update((first), (last), memberFn),
