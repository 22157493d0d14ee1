#pragma once
// The dark look of the window tests' screenshots: with OMBRIX_DARK=1 the tests that save
// pictures for the eye (OMBRIX_SCREENSHOT_DIR) take them in this palette as well.
#include <QColor>
#include <QPalette>
#include <QtGlobal>

#include <optional>

namespace testenv {

inline bool darkRun()
{
    return qEnvironmentVariable("OMBRIX_DARK") == u"1";
}

// The palette of a dark run; none in a light one.
inline std::optional<QPalette> darkPalette()
{
    if (!darkRun())
        return std::nullopt;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    palette.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    palette.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    // Disabled controls greyed as a dark desktop theme greys them.
    for (const QPalette::ColorRole role :
         {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

} // namespace testenv
