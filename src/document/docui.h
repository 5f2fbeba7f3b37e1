#pragma once
// What the document asks of the parts of the program above it: the application shell (frame
// text, main window, screen keyboard, file dialogs, user level, the manual-record switch), the
// test data view, the curves and the print settings. Each part installs its own functions when
// it starts; a call without its hook does nothing (or answers the stated default), so the
// document works headless in tests and in the command-line report mode.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CQEL_VZIVDoc;

namespace docui {

struct Shell {
    // Text of the frame around the document's first view.
    std::function<void(CQEL_VZIVDoc&, const std::string&)> setFrameText;
    // A file the user saved the document to (the recent-file list).
    std::function<void(const std::string&)> fileSaved;
    // The document has a view (default: none).
    std::function<bool(const CQEL_VZIVDoc&)> hasView;
    // Hides or shows the document's first view.
    std::function<void(CQEL_VZIVDoc&, bool)> showView;
    // Restores the main window, then asks it to maximise.
    std::function<void()> restoreMainWindow;
    // The application's user level (default 0), interactive flag (default true), touch mode
    // (default off) and manual-record switch (default off).
    std::function<int()> userLevel;
    std::function<bool()> interactive;
    std::function<bool()> softKeyboard;
    std::function<bool()> manualRecord;
    std::function<void()> clearManualRecord;
    // Starts the screen keyboard without waiting for its window; a handle of it (0 when not
    // started), which is no process id.
    std::function<int64_t()> startScreenKeyboard;
    // Ends the screen keyboard of that handle (nothing when it has ended already).
    std::function<void(int64_t)> closeScreenKeyboard;
    // The program's file dialog: open (true) or save, default extension, proposed file name and
    // filter ("Desc(*.a)|*.a||"). The chosen path, or nothing on Cancel (default: Cancel).
    std::function<std::optional<std::string>(bool bOpen, const std::string& defExt, const std::string& name,
                                             const std::string& filter)>
        fileDialog;
    // The first document of the template (default: none).
    std::function<CQEL_VZIVDoc*()> firstDocument;
};

// The first view of a document, told what changed.
struct View {
    std::function<void(CQEL_VZIVDoc&)> onTestSetupChanged; // also resets the detail grid's scroll bars
    std::function<void(CQEL_VZIVDoc&)> rebuildDetailTable;
    std::function<void(CQEL_VZIVDoc&, int rowDelta, int levelChanges)> resizeTables;
    std::function<void(CQEL_VZIVDoc&)> fillGaugeCombo;
    std::function<void(CQEL_VZIVDoc&)> onSelchangeGauge;
    std::function<void(CQEL_VZIVDoc&, const float* oldCorrection, const float* newCorrection)> rebaseGauges;
    std::function<void(CQEL_VZIVDoc&)> repaintGrids;
    // Puts the five alarm lamps back to idle.
    std::function<void(CQEL_VZIVDoc&)> resetAlarmLights;
    // The displacement-sign flag of the view (default 0).
    std::function<uint8_t(CQEL_VZIVDoc&)> signFlag;
    std::function<void(CQEL_VZIVDoc&, uint8_t)> setSignFlag;
};

// A mark of the first curve: load, settlement and its label.
struct CurveMark {
    float fLoad = 0.0f;
    float fSettlement = 0.0f;
    std::string strLabel;
};

// The seven curves of the first view.
struct Curves {
    std::function<void(CQEL_VZIVDoc&)> setData; // binds the seven curves to the working record
    std::function<void(CQEL_VZIVDoc&)> repaint;
    std::function<void(CQEL_VZIVDoc&, int mode)> setDirectionMode;
    // Horizontal and vertical axis extents of the curves of slots 1162..1167 (false: no curves).
    std::function<bool(CQEL_VZIVDoc&, float x[6], float y[6])> getExtents;
    std::function<void(CQEL_VZIVDoc&, const float x[6], const float y[6])> setExtents;
    std::function<std::vector<CurveMark>(CQEL_VZIVDoc&)> getMarks;
    std::function<void(CQEL_VZIVDoc&, const std::vector<CurveMark>&)> setMarks;
    std::function<void(CQEL_VZIVDoc&)> updateStyle;
};

// The main frame's print settings.
struct Print {
    // Writes / reads the print sections into the settings file at the path (the document
    // whose settings are saved or loaded).
    std::function<void(CQEL_VZIVDoc&, const std::string& path)> saveSections;
    std::function<void(CQEL_VZIVDoc&, const std::string& path)> loadSections;
    // Resets the print style to the interface language's defaults.
    std::function<void()> resetStyle;
    // Adjusts the report-title list to the document's catalogue.
    std::function<void(CQEL_VZIVDoc&)> adjustTitles;
    // The print settings' current test-type name follows the document's test type.
    std::function<void(CQEL_VZIVDoc&)> setExpType;
};

Shell& ShellHooks();
View& ViewHooks();
Curves& CurveHooks();
Print& PrintHooks();

// Binds a new live test to its data box (false: the new test is not made). Without it a normal
// new test cannot be made.
std::function<bool(CQEL_VZIVDoc&)>& ConnectDataBoxHook();

} // namespace docui
