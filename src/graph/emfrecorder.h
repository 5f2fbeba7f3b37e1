#pragma once
// Records one enhanced-metafile picture: CreateEmf opens the recording and gives the device to
// paint on, CloseEmf ends it once and leaves the file complete on disk.
#include "platform/ui/emfdevice.h"

#include <functional>
#include <memory>
#include <string>

class CEmfRecorder {
public:
    CEmfRecorder() = default;
    ~CEmfRecorder();
    CEmfRecorder(const CEmfRecorder&) = delete;
    CEmfRecorder& operator=(const CEmfRecorder&) = delete;

    // A new metafile of nWidth x nHeight (pixels when bPixels is set, else millimetres). An
    // existing file of that name is replaced after the question hook agrees (the command-line
    // report mode never asks). Null when it cannot be made.
    QPaintDevice* CreateEmf(const std::string& strFile, int nWidth, int nHeight, int nReserved, int bPixels);
    // Ends an open recording and writes the file; does nothing otherwise. Returns 1.
    int CloseEmf();
    void ClearShapes() {}

    // Asks whether an existing metafile may be replaced; installed by the shell for the
    // interactive program. Without it the file is replaced.
    static std::function<bool(const std::string& strFile)>& AskReplace();

    int m_nState = -1; // -1 closed or never opened, 0 recording
    int m_bKeepHandle = -1;
    std::string m_strFile;
    bool m_bWritten = false;

private:
    std::unique_ptr<platform::EmfPaintDevice> m_device;
};
