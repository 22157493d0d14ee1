/*
 * Keeps the program running behind a status icon whose menu offers quitting. runApplication()
 * creates the application object first, then the shell, and stays in the event loop until a quit
 * is requested. The shell draws its own icon and fills the menu at construction and again on
 * aboutToShow.
 */
#include "app/TrayShell.h"

#include "app/StringsBundle.h"
#include "core/Log.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// A microphone drawn at run time, so the icon needs no image plugin and stays sharp.
QIcon microphoneIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes are laid out on a 24 by 24 grid; at size 48 the scale is 2, so the 1.8 pen
        // comes out 3.6 pixels wide.
        p.scale(size / 24.0, size / 24.0);
        const QColor ink(QStringLiteral("#4a4a4a"));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(8.5, 2, 7, 12.5), 3.5, 3.5);
        QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath cup;
        cup.moveTo(5.5, 10.5);
        cup.cubicTo(5.5, 19, 18.5, 19, 18.5, 10.5);
        p.drawPath(cup);
        p.drawLine(QPointF(12, 17.3), QPointF(12, 21));
        p.drawLine(QPointF(8.5, 21.2), QPointF(15.5, 21.2));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TrayShell::TrayShell(QObject* parent)
    : QObject(parent)
{
    tray_.setIcon(microphoneIcon());
    tray_.setToolTip(localized("icon.idle"));
    tray_.setContextMenu(&menu_);
    connect(&menu_, &QMenu::aboutToShow, this, &TrayShell::rebuildMenu);
    rebuildMenu();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(logApp) << "알림 영역이 없습니다; 아이콘 없이 계속 실행합니다";
    tray_.show();
}

void TrayShell::rebuildMenu()
{
    // Clearing also deletes the previous quit action, which the menu owns, so repeated openings
    // leave one entry.
    menu_.clear();
    QAction* quit = menu_.addAction(localized("menu.quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Queued, so quitting starts from the event loop after the menu's own handling has returned.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

int runApplication(int& argc, char** argv)
{
    QApplication app(argc, argv);
    // The application lives in its tray icon: closing a window never ends it.
    app.setQuitOnLastWindowClosed(false);
    TrayShell shell;
    return app.exec();
}
