/*
 * Keeps placeholder text distinguishable from typed text by testing the application palette once
 * at start and again on each palette change. A palette is set only when the test fails, and it is
 * built from a copy, so other roles pass through.
 */
#include "app/shell/AppPalette.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace AppPalette {

namespace {

bool needsMending(const QPalette& palette)
{
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (palette.color(group, QPalette::PlaceholderText) == palette.color(group, QPalette::Text))
            return true;
    return false;
}

// Watches the application for palette changes (a theme switched, a style set).
class Watcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Setting the palette raises this same event again; the needsMending test stops the
        // recursion once the two colours differ.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange &&
            needsMending(QApplication::palette()))
            QApplication::setPalette(mended(QApplication::palette()));
        return false;
    }
};

} // namespace

QPalette mended(const QPalette& palette)
{
    QPalette out = palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QColor text = palette.color(group, QPalette::Text);
        if (palette.color(group, QPalette::PlaceholderText) != text)
            continue;
        // Halving keeps the text's own transparency: alpha 1.0 becomes 0.5, 0.8 becomes 0.4.
        text.setAlphaF(text.alphaF() * 0.5);
        out.setColor(group, QPalette::PlaceholderText, text);
    }
    return out;
}

void follow()
{
    // Cleared when the application deletes its child watcher, so a later application gets a new
    // one.
    static QPointer<Watcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
    if (needsMending(QApplication::palette()))
        QApplication::setPalette(mended(QApplication::palette()));
}

} // namespace AppPalette
