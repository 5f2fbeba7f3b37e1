/*
 * Each query here tries its hook in one shared table first and falls back to a built-in answer
 * when that hook is empty. Nothing is cached, so a hook installed later takes effect at the next
 * call. The fallback style also follows the language hook.
 */
#include "graph/graphlink.h"

#include "document/labelstrings.h"

#include <QGuiApplication>
#include <QScreen>

namespace graphapp {

Hooks& GetHooks() {
    // Built on the first call, so it is usable even during static initialisation.
    static Hooks hooks;
    return hooks;
}

bool IsInteractive() {
    const auto& h = GetHooks();
    return h.interactive ? h.interactive() : true;
}

CGraphViewLink* ReportView() {
    const auto& h = GetHooks();
    return h.reportView ? h.reportView() : nullptr;
}

CQEL_VZIVDoc* ReportDoc() {
    const auto& h = GetHooks();
    return h.reportDoc ? h.reportDoc() : nullptr;
}

bool IsEnglish() {
    const auto& h = GetHooks();
    if (h.english)
        return h.english();
    return labels::UiLanguage() == labels::LANGUAGE_ENGLISH;
}

PrintInfo_Struct AppliedStyle() {
    const auto& h = GetHooks();
    if (h.appliedStyle)
        return h.appliedStyle();
    PrintInfo_Struct style;
    if (IsEnglish())
        style.SetEnglishDefaults();
    return style;
}

ScreenMetrics Screen() {
    const auto& h = GetHooks();
    if (h.screenMetrics)
        return h.screenMetrics();
    ScreenMetrics m;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Geometry is in device-independent pixels: 1280 x 720 at ratio 1.5 gives 1920 x 1080.
        const QSize px = screen->geometry().size() * screen->devicePixelRatio();
        const QSizeF mm = screen->physicalSize();
        if (px.width() > 0 && px.height() > 0) {
            m.nHorzRes = m.nDesktopHorzRes = px.width();
            m.nVertRes = m.nDesktopVertRes = px.height();
        }
        // Below 1 mm the cast would truncate to 0, so the default pair stays.
        if (mm.width() >= 1 && mm.height() >= 1) {
            m.nHorzSizeMm = static_cast<int>(mm.width());
            m.nVertSizeMm = static_cast<int>(mm.height());
        }
        const int dpiX = static_cast<int>(screen->logicalDotsPerInchX());
        const int dpiY = static_cast<int>(screen->logicalDotsPerInchY());
        if (dpiX > 0)
            m.nLogPixelsX = dpiX;
        if (dpiY > 0)
            m.nLogPixelsY = dpiY;
    }
    return m;
}

} // namespace graphapp
