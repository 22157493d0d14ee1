/*
 * The constructor registers a factory for each built-in pane, and the first show() runs them to
 * build one window that later openings reuse. The selected pane is held in nav: a change of tab
 * writes it, and its signal moves the tab widget, with m_shown translating between tabs and
 * indexes. Opening and activating the window both re-read the models and then emit reloadRequested
 * for the panes connected to it. One event filter serves two objects, the window and the menu
 * button.
 */
#include "app/settings/SettingsWindow.h"

#include "app/shell/AppPalette.h"

#include "app/history/HistoryController.h"
#include "app/settings/AdvancedPane.h"
#include "app/settings/DesktopKeybindingsSection.h"
#include "app/settings/GeneralPane.h"
#include "app/settings/HistoryPane.h"
#include "app/settings/ModesPane.h"
#include "app/settings/SettingsTabBar.h"
#include "app/settings/ShortcutsPane.h"
#include "app/shell/AccessibleWindows.h"
#include "app/shell/StringsBundle.h"
#include "app/shell/WheelGuard.h"
#include "app/shell/WindowShortcuts.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The resources of a static library are registered by hand, outside any namespace.
static void initSettingsResources()
{
    Q_INIT_RESOURCE(settings);
}

namespace {

constexpr int windowWidth = 560;
constexpr int windowHeight = 500;
constexpr int inset = 12;

QIcon tabIcon(const SettingsTabInfo& info)
{
    return QIcon::fromTheme(QLatin1String(info.themeIcon), QIcon(QLatin1String(info.ownIcon)));
}

} // namespace

// The models are declared before m_services, so they are built while the parameter is still whole;
// m_services then takes it by move, and the body reads only the member.
SettingsWindow::SettingsWindow(Services services, QObject* parent)
    : QObject(parent)
    , store(services.announcer, services.capture)
    , prefs(services.audioDevices, services.loginItem)
    , modes(services.appNames)
    , m_services(std::move(services))
{
    // The factories capture nothing and receive the window when build() calls them, so no pane
    // exists before the first show().
    setPane(SettingsTab::general,
            [](SettingsWindow& window) -> QWidget* { return new GeneralPane(window.prefs); });
    setPane(SettingsTab::modes,
            [](SettingsWindow& window) -> QWidget* { return new ModesPane(window.modes); });
    setPane(SettingsTab::shortcuts, [](SettingsWindow& window) -> QWidget* {
        auto* pane = new ShortcutsPane(window.store, window.m_services.permissions);
        DesktopKeybindings* keybindings = window.m_services.keybindings;
        if (keybindings && window.m_services.session.needsDesktopKeybindings()) {
            auto* section = new DesktopKeybindingsSection(*keybindings, window.m_services.capture,
                                                          window.m_services.keybindingProgram);
            // With the section as receiver, Qt drops the connection when the section is destroyed.
            connect(&window, &SettingsWindow::reloadRequested, section,
                    &DesktopKeybindingsSection::reload);
            pane->addLeadingSection(section);
        }
        return pane;
    });
    // The pointer is tested once, at registration; the factory can dereference it later because
    // m_services is not changed after construction.
    if (m_services.history) {
        setPane(SettingsTab::history, [](SettingsWindow& window) -> QWidget* {
            return new HistoryPane(*window.m_services.history, window.m_services.announcer);
        });
    }
    if (m_services.diagnosticFolder) {
        setPane(SettingsTab::advanced, [](SettingsWindow& window) -> QWidget* {
            auto* pane = new AdvancedPane(AdvancedPane::Services{
                window.m_services.diagnostics, window.m_services.clipboard,
                window.m_services.announcer, *window.m_services.diagnosticFolder});
            connect(&window, &SettingsWindow::reloadRequested, pane, &AdvancedPane::reload);
            return pane;
        });
    }
}

SettingsWindow::~SettingsWindow()
{
    // The window has no parent, so it is deleted here, which does nothing if it was never built.
    // Its panes go while the models they refer to are still alive, since members are destroyed
    // after this body.
    delete m_window;
}

// Changes only the map, which build() reads once, so a call after the window is built does not
// alter its tabs.
void SettingsWindow::setPane(SettingsTab tab, PaneFactory factory)
{
    if (factory)
        m_factories[tab] = std::move(factory);
    else
        m_factories.erase(tab);
}

void SettingsWindow::build()
{
    // Must precede the tab icons, whose fallbacks are loaded from these resources.
    initSettingsResources();
    AppPalette::follow();
    AccessibleWindows::install();
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("settingsWindow"));
    window->setWindowTitle(localized("settings.windowTitle"));
    window->setAccessibleName(window->windowTitle());
    window->setFixedSize(windowWidth, windowHeight);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(inset, inset, inset, inset);
    m_tabs = new SettingsTabs(window);
    m_tabs->setDocumentMode(false);
    layout->addWidget(m_tabs);
    // Walking settingsTabs gives the display order, whatever the order of registration. Skipped
    // tabs close up: with only general, modes, shortcuts and advanced registered, advanced gets
    // index 3, though its enum value is 6. That is why m_shown grows in step with addTab().
    for (const SettingsTabInfo& info : settingsTabs) {
        const auto factory = m_factories.find(info.tab);
        if (factory == m_factories.end())
            continue;
        QWidget* pane = factory->second(*this);
        // A factory may also decline by returning null, which leaves the tab out.
        if (!pane)
            continue;
        const QString label = localized(info.labelKey);
        pane->setAccessibleName(label);
        m_tabs->addTab(pane, tabIcon(info), label);
        m_shown.push_back(info.tab);
    }
    // Connected once the tabs exist, so the change signalled when the first one is added does not
    // reach nav.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < int(m_shown.size()))
            nav.setTab(m_shown[index]);
    });
    // The two connections do not loop: setTab() returns early on an equal value, and
    // setCurrentIndex() signals nothing when the index stays the same. A tab that is not shown
    // leaves the window where it is.
    connect(&nav, &SettingsNavigation::tabChanged, this, [this] {
        const auto at = std::find(m_shown.begin(), m_shown.end(), nav.tab());
        if (at != m_shown.end())
            m_tabs->setCurrentIndex(int(at - m_shown.begin()));
    });
    m_window = window;
    // A menu set before the window existed was only stored; its button can be made now that m_tabs
    // exists.
    placeMenuButton();
    WindowShortcuts::install(window);
    WheelGuard::install(window);
    window->installEventFilter(this);
    // Subtracting the window's own centre gives its top left corner: a 1920 by 1040 area at the
    // origin has its centre at (959, 519), less (279, 249) puts the window at (680, 270).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void SettingsWindow::setStatusMenu(QMenu* menu)
{
    if (m_statusMenu == menu)
        return;
    m_statusMenu = menu;
    if (m_window)
        placeMenuButton();
}

void SettingsWindow::placeMenuButton()
{
    if (!m_statusMenu) {
        if (m_menuButton) {
            m_tabs->setCornerWidget(nullptr, Qt::TopRightCorner);
            m_menuButton->hide();
            // Later: the change may come from an event the button is still handling.
            m_menuButton->deleteLater();
            // Cleared at once, so a menu set before the deferred deletion gets a new button.
            m_menuButton = nullptr;
        }
        return;
    }
    // Exchanging one menu for another keeps the button, because its click handler looks up
    // m_statusMenu at each click.
    if (m_menuButton)
        return;
    // In words, not a picture: the text follows the window's palette, light or dark, and the
    // name a screen reader says is the one on screen.
    m_menuButton = new QToolButton(m_tabs);
    m_menuButton->setObjectName(QStringLiteral("statusMenuButton"));
    m_menuButton->setText(localized("settings.menuButton"));
    m_menuButton->setAccessibleName(m_menuButton->text());
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_menuButton->setArrowType(Qt::DownArrow);
    m_menuButton->setAutoRaise(true);
    // A popup, not the button's own menu: a tool button runs its menu in a nested event loop,
    // so a screen reader's press would wait until the menu closed. Opened from the keyboard or
    // by a screen reader, the first item that can be chosen has the keyboard, as in any menu
    // opened so, which also tells a screen reader the menu is there; a click selects nothing.
    m_menuButton->installEventFilter(this);
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        // Reads and clears the flag together, so a following keyboard press is not taken for a
        // mouse click.
        const bool byMouse = std::exchange(m_menuButtonPressedByMouse, false);
        // m_statusMenu turns null by itself if its owner deletes the menu; a click then does
        // nothing.
        if (!m_statusMenu || !m_menuButton)
            return;
        m_statusMenu->popup(m_menuButton->mapToGlobal(m_menuButton->rect().bottomLeft()));
        if (byMouse)
            return;
        const QList<QAction*> actions = m_statusMenu->actions();
        const auto first = std::find_if(actions.begin(), actions.end(), [](const QAction* a) {
            return a->isEnabled() && a->isVisible() && !a->isSeparator();
        });
        if (first != actions.end())
            m_statusMenu->setActiveAction(*first);
    });
    m_tabs->setCornerWidget(m_menuButton, Qt::TopRightCorner);
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    m_menuButton->show();
}

void SettingsWindow::show(std::optional<SettingsTab> tab)
{
    if (!m_window)
        build();
    if (tab)
        nav.setTab(*tab);
    // The tab bar follows nav; on the first opening it has not been told yet.
    const auto at = std::find(m_shown.begin(), m_shown.end(), nav.tab());
    // If the requested tab has no pane, nav still records it but the window keeps its current tab.
    if (at != m_shown.end())
        m_tabs->setCurrentIndex(int(at - m_shown.begin()));
    // Comes before showing, so the window does not appear with old values; the activation that
    // follows reloads once more through the event filter.
    reload();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SettingsWindow::reload()
{
    prefs.reload();
    modes.reload();
    store.reload();
    store.updateFnWarning();
    // Sent last, when the shared models have already been re-read.
    Q_EMIT reloadRequested();
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menuButton) {
        // The filter sees the release before the button turns it into a click. Clearing the flag
        // right there would make every mouse click look like a keyboard one, so a zero timer
        // clears it after the click has been handled.
        if (event->type() == QEvent::MouseButtonPress)
            m_menuButtonPressedByMouse = true;
        // A press dragged off the button ends without a click; the click, when there is one,
        // comes before this.
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, [this] { m_menuButtonPressedByMouse = false; });
    }
    if (watched == m_window) {
        if (event->type() == QEvent::WindowActivate)
            reload();
        else if (event->type() == QEvent::Close) {
            // Closing only hides the window, so a shortcut recording still under way has to be
            // ended here or it would go on with nothing on screen.
            store.stopRecording();
            if (m_services.history)
                m_services.history->stopRecordingShortcut();
        }
    }
    // Events are only observed; the base filter returns false, so they still reach their widget.
    return QObject::eventFilter(watched, event);
}
