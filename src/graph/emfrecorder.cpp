/*
 * Opens a metafile paint device sized against the screen and saves it under the stored name when
 * the recording is closed. CreateEmf closes a recording that is still open before it starts
 * another, and the destructor closes the last one.
 */
#include "graph/emfrecorder.h"

#include "graph/graphlink.h"

#include <QFile>

CEmfRecorder::~CEmfRecorder() {
    CloseEmf();
}

std::function<bool(const std::string&)>& CEmfRecorder::AskReplace() {
    static std::function<bool(const std::string&)> ask;
    return ask;
}

QPaintDevice* CEmfRecorder::CreateEmf(const std::string& strFile, int nWidth, int nHeight, int /*nReserved*/,
                                      int bPixels) {
    // Comes before the checks below, so the previous picture is finished even when the new one is
    // refused.
    CloseEmf();
    const QString path = QString::fromStdString(strFile);
    if (QFile::exists(path)) {
        if (graphapp::IsInteractive() && AskReplace() && !AskReplace()(strFile))
            return nullptr;
    }
    // An existing file stays until the finished recording is written over it (CloseEmf).
    const ScreenMetrics sm = graphapp::Screen();
    platform::EmfPaintDevice::Reference ref;
    ref.nHorzRes = sm.nHorzRes;
    ref.nVertRes = sm.nVertRes;
    ref.nHorzSizeMm = sm.nHorzSizeMm;
    ref.nVertSizeMm = sm.nVertSizeMm;
    // On a screen 1920 pixels and 480 mm wide, 100 mm become 100 * 1920 / 480 = 400 pixels;
    // fractions are dropped.
    if (!bPixels) {
        // Width and height in millimetres: the device is that many millimetres of the screen.
        nWidth = nWidth * sm.nHorzRes / std::max(1, sm.nHorzSizeMm);
        nHeight = nHeight * sm.nVertRes / std::max(1, sm.nVertSizeMm);
    }
    if (nWidth <= 0 || nHeight <= 0)
        return nullptr;
    m_device = std::make_unique<platform::EmfPaintDevice>(nWidth, nHeight, ref);
    m_strFile = strFile;
    m_nState = 0;
    m_bWritten = false;
    return m_device.get();
}

int CEmfRecorder::CloseEmf() {
    if (m_nState == 0 && m_device) {
        // CloseEmf returns 1 in any case, so the result of saving is kept in m_bWritten.
        m_bWritten = m_device->Save(QString::fromStdString(m_strFile));
        m_device.reset();
        m_nState = -1;
    }
    return 1;
}
