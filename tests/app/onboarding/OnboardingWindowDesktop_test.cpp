// services: x11 dbus atspi pulse
// The first-run window on a real desktop, driven as a screen-reader user would through the
// accessibility bus (tests/support/atspi-client over python3-pyatspi): its pages and footer,
// the live permission rows over the session's accessibility switch, XInput and the test
// PulseAudio server, the sign-in page over the account state, and finishing with the XDG
// autostart entry as the login item.
#include "app/account/AccountPane.h"
#include "app/account/AccountState.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/shell/Permissions.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/LinuxSystemPermissions.h"
#include "platform/linux/XdgAutostart.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "DeliveredKeys.h"
#include "PulseControl.h"
#include "ShownText.h"
#include "TestEnv.h"
#include "XTestKeys.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/keysym.h>

namespace {

using Step = OnboardingModel::Step;

bool setAccessibility(bool on)
{
    QDBusMessage m = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                    "org.freedesktop.DBus.Properties", "Set");
    m << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
      << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ReplyMessage;
}

struct OnboardingDesktop : ::testing::Test
{
    QTemporaryDir tmp;
    AtSpiAccessibility a11y;
    LinuxSystemPermissions system{QString()};
    Permissions permissions{system, a11y};
    std::unique_ptr<XdgAutostart> autostart;
    AccountState account;
    int shortcutsOpened = 0;
    bool fnShortcut = false;      // a dictation shortcut uses Fn
    bool keyboardSettings = true; // the desktop's keyboard settings are installed
    int keyboardOpened = 0;
    DesktopSession session = {};
    bool shortcutsRegistered = false;
    bool gnomeKeybindings = false;
    std::unique_ptr<OnboardingWindow> onboarding;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        OMBRIX_REQUIRE_SERVICE("pulse");
        testenv::freshXdgHome();
        DefaultsStore::standard().remove(Settings::serverURL.name);
        Settings::onboardingDone.set(false);
        ASSERT_TRUE(setAccessibility(true));
        autostart = std::make_unique<XdgAutostart>(QStringLiteral("dev.ombrix.mac"),
                                                   QStringLiteral("/usr/bin/ombrix"),
                                                   tmp.path() + QStringLiteral("/config"));
    }
    void TearDown() override
    {
        onboarding.reset();
        setAccessibility(true);
        DefaultsStore::standard().remove(Settings::serverURL.name);
    }

    OnboardingWindow& make()
    {
        onboarding = std::make_unique<OnboardingWindow>(OnboardingWindow::Services{
            .account = account,
            .permissions = permissions,
            .loginItem = autostart.get(),
            .shortcutHint = [] { return QStringLiteral("hold Right Ctrl and speak"); },
            .openShortcuts = [this] { ++shortcutsOpened; },
            .accountView = [this](QWidget* parent) -> QWidget* {
                return new AccountPane(account, true, parent);
            },
            .fnWarning = [this] { return fnShortcut; },
            .fnDescribe = [] { return QStringLiteral("no setting"); },
            .openKeyboardSettings = keyboardSettings
                                        ? std::function<void()>([this] { ++keyboardOpened; })
                                        : std::function<void()>(),
            .session = session,
            .shortcutsRegistered = [this] { return shortcutsRegistered; },
            .gnomeKeybindings = gnomeKeybindings,
        });
        return *onboarding;
    }
    void open(std::optional<Step> step = std::nullopt)
    {
        onboarding->show(step);
        ASSERT_TRUE(testenv::waitFor(
            [&] { return QApplication::activeWindow() == onboarding->window(); }, 5000));
    }
    Step step() const { return onboarding->model.step(); }

    std::optional<QString> client(const QStringList& args) { return atspi::run(args); }
    void press(const QString& name) { client({QStringLiteral("press"), name}); }
    void press(const char* key) { press(localized(key)); }
    bool showing(const QString& name)
    {
        return client({QStringLiteral("showing"), name}) == QStringLiteral("yes");
    }
    bool showing(const char* key) { return showing(localized(key)); }
    bool enabled(const char* key)
    {
        const auto state = client({QStringLiteral("state"), localized(key)});
        return state && state->split(u' ').contains(QStringLiteral("enabled"));
    }
    // Each look is a run of the accessibility client, a process of its own: on a loaded
    // machine one look alone can take a second or more.
    bool waitShowing(const QString& name, bool shown, int ms = 20000)
    {
        return testenv::waitFor([&] { return showing(name) == shown; }, ms);
    }
    static QString allowOf(const char* title)
    {
        return localized("perm.allow") + QStringLiteral(": ") + localized(title);
    }
    static QString allowedOf(const char* title)
    {
        return localized(title) + QStringLiteral(": ") + localized("perm.allowed");
    }
    // Taps each key and waits until our widget was handed its release.
    void type(std::initializer_list<unsigned long> keysyms)
    {
        XTestKeys x;
        ASSERT_TRUE(x.isOpen());
        for (unsigned long keysym : keysyms) {
            const int before = delivered.releases();
            x.tap(x.keyCodeOf(keysym));
            ASSERT_TRUE(testenv::waitFor([&] { return delivered.releases() > before; }));
        }
    }
    void pressReturn()
    {
        type({XK_Return});
        testenv::pumpFor(300);
    }
    DeliveredKeys delivered;
};

TEST_F(OnboardingDesktop, OpensAtTheFirstPageAndWalksForwardAndBack)
{
    OnboardingWindow& w = make();
    EXPECT_EQ(w.window(), nullptr); // nothing is built before the first show
    EXPECT_FALSE(w.isVisible());
    open();
    QWidget* window = w.window();
    EXPECT_EQ(window->windowTitle(), localized("onb.windowTitle"));
    EXPECT_EQ(window->size(), QSize(600, 520));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // not resizable
    EXPECT_EQ(step(), Step::welcome);

    // The welcome page has no way back; Return moves on as Next does.
    EXPECT_FALSE(showing("onb.back"));
    EXPECT_FALSE(showing("onb.finish"));
    pressReturn();
    EXPECT_TRUE(testenv::waitFor([&] { return step() == Step::permissions; }));
    press("onb.back");
    EXPECT_TRUE(testenv::waitFor([&] { return step() == Step::welcome; }));
    press("onb.next");
    press("onb.next");
    EXPECT_TRUE(testenv::waitFor([&] { return step() == Step::signIn; }));
    EXPECT_TRUE(window->findChild<AccountPane*>()->isVisible());
    EXPECT_TRUE(showing("account.google")); // the compact pane's sign-in buttons

    // A second show: the same window, one timer, at the step it was on.
    w.show();
    w.show();
    EXPECT_EQ(w.window(), window);
    EXPECT_EQ(w.findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(step(), Step::signIn);
}

TEST_F(OnboardingDesktop, SignInPageWantsASignInWithTheDefaultServer)
{
    make();
    open(Step::signIn);
    EXPECT_FALSE(enabled("onb.next"));
    EXPECT_FALSE(showing("onb.later"));
    pressReturn(); // a disabled Next ignores Return
    EXPECT_EQ(step(), Step::signIn);

    // Signing in moves on to the practice page, without an earlier success mark.
    onboarding->model.setDictated(true);
    account.setSignedInEmail(QStringLiteral("ada@example.com"));
    EXPECT_EQ(step(), Step::tryIt);
    EXPECT_FALSE(onboarding->model.dictated());

    // Back on the sign-in page while signed in: no move, Next enabled; another account moves.
    press("onb.back");
    EXPECT_TRUE(testenv::waitFor([&] { return step() == Step::signIn; }));
    testenv::pumpFor(200);
    EXPECT_EQ(step(), Step::signIn);
    EXPECT_TRUE(enabled("onb.next"));
    account.setSignedInEmail(QStringLiteral("grace@example.com"));
    EXPECT_EQ(step(), Step::tryIt);

    // Signing out elsewhere, or a sign-in while another page shows, moves nothing.
    onboarding->model.setStep(Step::done);
    account.setSignedInEmail(std::nullopt);
    account.setSignedInEmail(QStringLiteral("ada@example.com"));
    EXPECT_EQ(step(), Step::done);
}

TEST_F(OnboardingDesktop, CustomServerOffersLater)
{
    DefaultsStore::standard().setValue(Settings::serverURL.name,
                                       QStringLiteral("http://127.0.0.1:9/"));
    make();
    open(Step::signIn);
    EXPECT_TRUE(showing("onb.later"));
    EXPECT_FALSE(enabled("onb.next"));
    press("onb.later");
    EXPECT_TRUE(testenv::waitFor([&] { return step() == Step::tryIt; }));
}

TEST_F(OnboardingDesktop, PermissionRowsFollowTheSessionWithinASecond)
{
    // The test microphone goes away: a Linux desktop authorises every application, and a
    // missing device is the recording's own failure, so the row stays granted.
    pulsetest::Module mic(
        pulsetest::extraMicrophone(QStringLiteral("onbmic"), QStringLiteral("Onboarding Mic")));
    ASSERT_TRUE(mic.loaded());
    make();
    open(Step::permissions);
    EXPECT_TRUE(waitShowing(allowedOf("perm.mic"), true));
    EXPECT_TRUE(waitShowing(allowedOf("perm.ax"), true));
    EXPECT_TRUE(waitShowing(allowedOf("perm.im"), true)); // Xvfb's XInput is 2.2
    mic.unload();
    testenv::pumpFor(1200);
    EXPECT_TRUE(showing(allowedOf("perm.mic")));

    // Accessibility switched off by the session: the row asks within a second.
    ASSERT_TRUE(setAccessibility(false));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(testenv::waitFor([&] { return !onboarding->model.accessibility(); }, 3000));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(waitShowing(allowOf("perm.ax"), true));

    // Its button switches it on and says that running applications may need a restart.
    press(allowOf("perm.ax"));
    EXPECT_TRUE(testenv::waitFor([&] { return onboarding->model.accessibility(); }, 3000));
    EXPECT_TRUE(waitShowing(allowedOf("perm.ax"), true));
    EXPECT_TRUE(waitShowing(allowOf("perm.ax"), false));
    EXPECT_TRUE(waitShowing(localized("perm.axRestart"), true));

    // Closed, nothing refreshes; shown again, the rows are read at once.
    onboarding->window()->close();
    ASSERT_TRUE(setAccessibility(false));
    testenv::pumpFor(1300);
    EXPECT_TRUE(onboarding->model.accessibility());
    onboarding->show();
    EXPECT_FALSE(onboarding->model.accessibility());
}

TEST_F(OnboardingDesktop, TheShortcutRowFollowsTheWaylandSession)
{
    using Kind = DesktopSession::Kind;
    struct Case
    {
        const char* name;
        Kind kind;
        bool registered;
        const char* explanation;
    };
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    // An X connection with XInput 2.1 answers in each (the test's own X server): it counts for
    // none of them.
    for (const Case& c : {Case{"another compositor", Kind::otherWayland, true, "perm.imWayland"},
                          Case{"Plasma, not registered", Kind::kwinWayland, false, "perm.imKWin"},
                          Case{"Plasma, registered", Kind::kwinWayland, true, "perm.imKWin"}}) {
        SCOPED_TRACE(c.name);
        session = {c.kind};
        shortcutsRegistered = c.registered;
        make();
        open(Step::permissions);
        const bool granted = c.kind == Kind::kwinWayland && c.registered;
        EXPECT_EQ(onboarding->model.inputMonitoring(), granted);
        // The row tells why, and offers no button that could not help.
        const auto row = client({QStringLiteral("state"), localized("perm.im")});
        ASSERT_TRUE(row);
        EXPECT_TRUE(waitShowing(allowedOf("perm.im"), granted));
        EXPECT_FALSE(showing(allowOf("perm.im")));
        QStringList texts;
        for (const QLabel* label : onboarding->window()->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        EXPECT_TRUE(texts.contains(localized(c.explanation)));
        const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            onboarding->window()->grab().save(
                QStringLiteral("%1/onboarding-%2%3-%4-%5.png")
                    .arg(folder, c.kind == Kind::kwinWayland ? "kwin" : "wayland",
                         c.registered ? "" : "-unregistered",
                         stringsBundle().preferredLocalizations().value(0),
                         testenv::darkRun() ? "dark" : "light"));
    }
}

// A GNOME Wayland session without a shortcut portal: the row says GNOME needs a keybinding of
// its own, and its button leads to the Shortcuts pane, where it is made.
TEST_F(OnboardingDesktop, GnomeWithoutThePortalLeadsToItsOwnKeybinding)
{
    session = DesktopSession{DesktopSession::Kind::gnomeWayland};
    gnomeKeybindings = true;
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    const auto lightAgain = qScopeGuard([] { QApplication::setPalette(QPalette()); });
    make();
    open(Step::permissions);
    QStringList texts;
    for (const QLabel* label : onboarding->window()->findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_TRUE(texts.contains(localized("perm.imGnome")));
    EXPECT_FALSE(texts.contains(localized("perm.imWayland")));
    ASSERT_TRUE(testenv::waitFor([&] { return showing(allowOf("perm.im")); }));
    press(allowOf("perm.im"));
    EXPECT_TRUE(testenv::waitFor([&] { return shortcutsOpened == 1; }));
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        onboarding->window()->grab().save(
            QStringLiteral("%1/onboarding-gnome-%2-%3.png")
                .arg(folder, stringsBundle().preferredLocalizations().value(0),
                     testenv::darkRun() ? QStringLiteral("dark") : QStringLiteral("light")));
}

TEST_F(OnboardingDesktop, PracticePageWarnsOfMissingPermissionsAndKeepsItsText)
{
    make();
    open(Step::tryIt);
    EXPECT_FALSE(showing("onb.tryMissingPerms"));
    EXPECT_FALSE(showing("onb.trySuccess"));
    press("onb.changeShortcut");
    EXPECT_TRUE(testenv::waitFor([&] { return shortcutsOpened == 1; }));

    // A shortcut with Fn: the warning names the desktop's Fn setting and opens its page.
    EXPECT_FALSE(showing("settings.openKeyboard"));
    fnShortcut = true;
    const QString fnText = localized("settings.fnWarning", QStringLiteral("no setting"));
    EXPECT_TRUE(waitShowing(fnText, true));
    press("settings.openKeyboard");
    EXPECT_TRUE(testenv::waitFor([&] { return keyboardOpened == 1; }));
    fnShortcut = false;
    EXPECT_TRUE(waitShowing(fnText, false));

    // Where the desktop has no keyboard settings, the warning comes without the button.
    onboarding.reset();
    keyboardSettings = false;
    make();
    open(Step::tryIt);
    fnShortcut = true;
    EXPECT_TRUE(waitShowing(fnText, true));
    EXPECT_FALSE(showing("settings.openKeyboard"));
    fnShortcut = false;
    EXPECT_TRUE(waitShowing(fnText, false));

    ASSERT_TRUE(setAccessibility(false));
    EXPECT_TRUE(waitShowing(localized("onb.tryMissingPerms"), true));
    press("onb.backToPerms");
    EXPECT_TRUE(testenv::waitFor([&] { return step() == Step::permissions; }));
    ASSERT_TRUE(setAccessibility(true));

    // Typed text stays across pages and a close and reopening within the run.
    onboarding->model.setStep(Step::tryIt);
    auto* box = onboarding->window()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(box);
    client({QStringLiteral("focus"), localized("onb.tryPlaceholder")});
    ASSERT_TRUE(testenv::waitFor([&] { return box->hasFocus(); }));
    type({XK_h, XK_i});
    ASSERT_TRUE(testenv::waitFor([&] { return onboarding->model.tryText() == u"hi"; }));
    pressReturn(); // in the box Return is a new line, not Next
    EXPECT_EQ(step(), Step::tryIt);
    onboarding->model.setStep(Step::done);
    onboarding->window()->close();
    onboarding->show(Step::tryIt);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("hi\n"));
    EXPECT_EQ(client({QStringLiteral("text"), localized("onb.tryPlaceholder")}),
              QStringLiteral("hi"));
}

TEST_F(OnboardingDesktop, FinishingWritesTheChoiceAndClosingDoesNot)
{
    struct Case
    {
        bool launchAtLogin;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        Settings::onboardingDone.set(false);
        QFile::remove(autostart->entryPath());
        if (!c.launchAtLogin)
            autostart->setRegistered(true); // unregistered by the choice
        make();
        open(Step::done);
        EXPECT_FALSE(showing("onb.next"));
        EXPECT_TRUE(showing("onb.back"));

        // Closing with the close button finishes nothing.
        onboarding->window()->close();
        EXPECT_FALSE(Settings::onboardingDone.get());
        open();
        EXPECT_EQ(step(), Step::done);

        if (!c.launchAtLogin)
            press("general.launchAtLogin");
        ASSERT_TRUE(
            testenv::waitFor([&] { return onboarding->model.launchAtLogin() == c.launchAtLogin; }));
        pressReturn(); // Return finishes on the closing page
        EXPECT_TRUE(testenv::waitFor([&] { return !onboarding->isVisible(); }));
        EXPECT_TRUE(Settings::onboardingDone.get());
        EXPECT_EQ(QFileInfo::exists(autostart->entryPath()), c.launchAtLogin);
    }
}

// Pixels of the widget in about the colour (antialiased text has few exact ones).
int pixelsNear(QWidget* widget, const QColor& colour)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                ++near;
        }
    }
    return near;
}

// A dark style that draws flat buttons as plain text and gives placeholders the text colour
// (Adwaita-Dark): the practice page's link still reads as a link, the current step's dot
// stands out in the link colour, and hints are dimmer than text.
TEST_F(OnboardingDesktop, InADarkStyleTheLinkAndTheCurrentDotTakeTheLinkColour)
{
    if (!QStyleFactory::keys().contains(QStringLiteral("Adwaita-Dark"), Qt::CaseInsensitive))
        GTEST_SKIP() << "the Adwaita-Dark style (adwaita-qt6) is not installed";
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Adwaita-Dark"));
    make();
    open(Step::tryIt);
    testenv::pumpFor(300);
    const QPalette palette = QApplication::palette();
    EXPECT_NE(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Text));
    const QColor link = palette.color(QPalette::Link);
    auto* change = onboarding->window()->findChild<QPushButton*>(QStringLiteral("changeShortcut"));
    ASSERT_TRUE(change);
    EXPECT_GT(pixelsNear(change, link), 10);
    QWidget* dots = onboarding->window()->findChild<QWidget*>(QStringLiteral("stepDots"));
    ASSERT_TRUE(dots);
    EXPECT_GT(pixelsNear(dots, link), 10);
    onboarding.reset();
    QApplication::setStyle(previous);
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// A screen reader announces the window as a window, by its title.
TEST_F(OnboardingDesktop, TheWindowIsAFrameNamedByItsTitle)
{
    make();
    open();
    EXPECT_EQ(client({QStringLiteral("windows")}).value_or(QString()).toStdString(),
              (QStringLiteral("frame: ") + localized("onb.windowTitle")).toStdString());
}

// Screenshots of every page for the eye, in the language and look the run is given.
TEST_F(OnboardingDesktop, EveryPageFitsAndIsPhotographed)
{
    const bool dark = testenv::darkRun();
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    ASSERT_TRUE(setAccessibility(false)); // the permission page shows a button and a check
    fnShortcut = true;                    // the practice page with every line it can show
    make();
    open();
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    const QString language = stringsBundle().preferredLocalizations().value(0);
    const char* names[] = {"welcome", "permissions", "signin", "tryit", "done"};
    for (const Step s : OnboardingModel::allSteps) {
        onboarding->model.setStep(s);
        if (s == Step::tryIt)
            onboarding->model.setDictated(true);
        testenv::pumpFor(1200);
        QWidget* window = onboarding->window();
        // Every text is shown as written, none left to Qt's guess at markup.
        EXPECT_EQ(testenv::labelsLeftToGuess(window).join(u'|').toStdString(), "") << names[int(s)];
        // Nothing asks for more room than the fixed window has.
        EXPECT_LE(window->minimumSizeHint().height(), 520) << names[int(s)];
        const QImage shot = window->grab().toImage();
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(600, 520));
        if (!folder.isEmpty())
            shot.save(QStringLiteral("%1/onboarding-%2-%3-%4.png")
                          .arg(folder, QLatin1String(names[int(s)]), language,
                               dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    if (dark)
        QApplication::setPalette(QPalette());
}

} // namespace
