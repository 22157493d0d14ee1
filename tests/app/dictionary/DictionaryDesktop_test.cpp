// services: x11 dbus atspi
// The Dictionary tab and the candidates sheet in the settings window on a real X server,
// driven as a screen-reader user would through the accessibility bus (tests/support/
// atspi-client over python3-pyatspi), and by keyboard alone. The import, the suggestions and
// the project store are doubles that follow the real rules; the stored common list is the
// real defaults file.
#include "app/account/AccountState.h"
#include "app/dictionary/DictionarySettingsView.h"
#include "app/dictionary/ImportCandidatesView.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "FakeDictionarySources.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "XTestKeys.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <X11/keysym.h>

namespace {

// Shows the settings window with its Dictionary pane on doubles, acts on it through the
// accessibility bus or with X key events, and checks both what is shown and what is stored. An
// import runs from startScan through progress to offer, after which ticks and aliases gather in
// the import double until the add button or Return hands them to the list. Bus calls and key
// events take effect some time later, so the tests wait for a result before they build on it. The
// common list lives in Settings and outlasts a fixture, so SetUp empties it before the window is
// made.
QList<UserVocabEntry> numbered(int n)
{
    QList<UserVocabEntry> list;
    for (int i = 0; i < n; ++i)
        list << UserVocabEntry{QStringLiteral("term%1").arg(i), {}};
    return list;
}

// The two paths are the same for every term, whatever number is passed as files. Tests look for
// docs/guide.md to learn whether a row has been opened.
ProjectTerm term(const QString& text, qint64 files = 1,
                 QList<ProjectTermSource> sources = {ProjectTermSource::docs})
{
    return ProjectTerm{
        text,  1.0, sources, {QStringLiteral("docs/guide.md"), QStringLiteral("src/app/main.cpp")},
        files, 0};
}

// Declaration order matters: import is built on projects, and settings comes last so that the
// window goes away before the doubles its pane works on.
struct DictionaryDesktop : ::testing::Test
{
    MemoryPasteboard clipboard;
    RecordingAnnouncer announcer;
    AccountState account;
    FakeProjectLists projects;
    FakeSuggestions suggest;
    FakeImportFlow import{projects};
    ShortcutCapture capture;
    std::unique_ptr<SettingsWindow> settings;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        // Has to come before the first write to Settings, so that the defaults file lands in a
        // fresh home and not among the entries of an earlier test.
        testenv::freshXdgHome();
        Settings::userVocab.set({});
        settings = std::make_unique<SettingsWindow>(SettingsWindow::Services{
            .account = account,
            .diagnostics = [] { return QString(); },
            .clipboard = clipboard,
            .announcer = announcer,
            .capture = capture,
        });
        settings->setPane(SettingsTab::dictionary,
                          DictionarySettingsView::pane(import, suggest, projects));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, and then settings is still null.
        if (settings && settings->window())
            settings->window()->close();
    }

    void open()
    {
        settings->show(SettingsTab::dictionary);
        // The window has the keyboard, or the sheet over it has.
        ASSERT_TRUE(testenv::waitFor(
            [&] {
                QWidget* active = QApplication::activeWindow();
                // A scan started before the window opens brings its sheet along, and the sheet
                // then takes the keyboard instead of the window. Without the second condition such
                // a test would wait here in vain.
                return active && (active == settings->window() ||
                                  active->parentWidget() == settings->window());
            },
            5000));
    }
    // Null when no sheet is visible; a view that exists but is hidden does not count. Tests wait
    // with waitSheet(true) before they use the result.
    ImportCandidatesView* sheet() const
    {
        for (auto* view : settings->window()->findChildren<ImportCandidatesView*>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }
    bool waitSheet(bool shown)
    {
        return testenv::waitFor([&] { return (sheet() != nullptr) == shown; }, 5000);
    }
    // The common list as written to defaults.json (a JSON text under its key).
    QJsonArray storedVocab() const
    {
        // Two parses are needed: the file is an object whose value under this key is a string, and
        // that string is JSON again. A missing key gives an empty text and so an empty array,
        // which makes the size check fail instead of crashing.
        const QString text =
            QJsonDocument::fromJson(testenv::readFile(DefaultsStore::standardPath()))
                .object()
                .value(QLatin1String(Settings::userVocab.name))
                .toString();
        return QJsonDocument::fromJson(text.toUtf8()).array();
    }
    // Finds a field by the name a screen reader hears, so the lookup depends on the localized
    // label. Gives the first match, or null if there is none.
    QLineEdit* field(const QString& name) const
    {
        for (QLineEdit* edit : settings->window()->findChildren<QLineEdit*>()) {
            if (edit->accessibleName() == name)
                return edit;
        }
        return nullptr;
    }
    // The tap goes to the X server and from there to whatever has the keyboard focus, not to a
    // chosen widget. Callers therefore make sure of the focus first and wait for the effect
    // afterwards. It returns void because the ASSERT macros need that.
    void key(unsigned long keysym)
    {
        XTestKeys x;
        ASSERT_TRUE(x.isOpen());
        x.tap(x.keyCodeOf(keysym));
    }
};

TEST_F(DictionaryDesktop, PickWithAliasesAndAddThroughTheAccessibilityBus)
{
    import.startScan();
    // The scan is already running, so opening the window brings up the sheet as well.
    open();
    ASSERT_TRUE(waitSheet(true));
    // Window modality ties the sheet to its parent, which is why the parent is checked with it.
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet()->parentWidget(), settings->window());
    // A screen reader names both as windows: the sheet and the window it stands on.
    const QStringList windows =
        atspi::run({QStringLiteral("windows")}).value_or(QString()).split(u'\n');
    EXPECT_TRUE(windows.contains(QStringLiteral("frame: ") + localized("settings.windowTitle")))
        << windows.join(u'|').toStdString();
    EXPECT_TRUE(windows.contains(QStringLiteral("dialog: ") + localized("dict.importTitle")))
        << windows.join(u'|').toStdString();
    import.progress(42);
    // The same count of 42 is sent twice; the flag in the second call switches the text from
    // scanned files to the running agent.
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(localized("dict.scanning", 42)); }));
    import.progress(42, true);
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(localized("dict.agentRunning")); }));

    import.offer({term(QStringLiteral("Kubernetes"), 3), term(QStringLiteral("tokio"))});
    // The button's label carries the number of picks, so its name on the bus changes from the one
    // for 0 to the one for 1 once a term is ticked.
    const QString addNone = localized("dict.addPicked", 0);
    EXPECT_FALSE(atspi::enabled(addNone));
    atspi::press(QStringLiteral("Kubernetes"));
    // A press returns before the window has handled it, so the pick is awaited before the tick is
    // checked.
    ASSERT_TRUE(testenv::waitFor([&] { return import.picked().contains(u"Kubernetes"_qs); }));
    EXPECT_TRUE(atspi::checked(QStringLiteral("Kubernetes")));
    atspi::setText(localized("dict.aliasesFor", QStringLiteral("Kubernetes")),
                   QStringLiteral("쿠버네티스, 쿠베"));
    EXPECT_TRUE(testenv::waitFor([&] {
        // While the sheet is open the aliases are kept as typed, comma included. They are split
        // and trimmed into two entries when the term is added.
        return import.aliases().value(QStringLiteral("Kubernetes")) == u"쿠버네티스, 쿠베"_qs;
    }));
    // The files the term was found in open under its row.
    atspi::press(localized("dict.showFilesFor", QStringLiteral("Kubernetes")));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(QStringLiteral("docs/guide.md")); }));

    atspi::press(localized("dict.addPicked", 1));
    ASSERT_TRUE(waitSheet(false));
    const QList<UserVocabEntry> added{
        {QStringLiteral("Kubernetes"), {QStringLiteral("쿠버네티스"), QStringLiteral("쿠베")}}};
    EXPECT_EQ(Settings::userVocab.get(), added);
    // Checks the file as well as the value in memory; an ASSERT, because the next line reads
    // element 0.
    ASSERT_EQ(storedVocab().size(), 1);
    EXPECT_EQ(storedVocab().at(0).toObject().value(u"term").toString(), u"Kubernetes"_qs);
    // The pane shows the new entry at once.
    EXPECT_TRUE(testenv::waitFor(
        [&] { return atspi::showing(localized("dict.delete", QStringLiteral("Kubernetes"))); }));
    EXPECT_TRUE(atspi::showing(localized("dict.count", 1, 50)));
}

TEST_F(DictionaryDesktop, CandidateListWorksByKeyboardAlone)
{
    import.startScan();
    open();
    ASSERT_TRUE(waitSheet(true));
    import.offer({term(QStringLiteral("Alpha")), term(QStringLiteral("Beta"))});
    // Keys reach the active window, so the test must not type until the sheet has become it.
    ASSERT_TRUE(testenv::waitFor([&] { return QApplication::activeWindow() == sheet(); }));

    // Return with nothing ticked adds nothing; the sheet stays.
    key(XK_Return);
    // There is no event to wait for when nothing should happen, so the key gets 200 ms to do harm
    // before the sheet is checked.
    testenv::pumpFor(200);
    EXPECT_TRUE(sheet());
    // The first candidate has the focus: Space ticks it, Tab goes on to its alias field.
    key(XK_space);
    ASSERT_TRUE(testenv::waitFor([&] { return import.picked().contains(u"Alpha"_qs); }));
    key(XK_Tab);
    // Proves that Tab landed in a text field; otherwise the letter typed next would go to some
    // other widget.
    ASSERT_TRUE(
        testenv::waitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    XTestKeys x;
    x.tap(x.keyCodeOf(XK_a));
    ASSERT_TRUE(testenv::waitFor([&] { return import.aliases().value(u"Alpha"_qs) == u"a"_qs; }));
    // Pressed from within the alias field: Return has to accept the sheet from there too, not just
    // from the list.
    key(XK_Return);
    ASSERT_TRUE(waitSheet(false));
    EXPECT_EQ(Settings::userVocab.get(),
              (QList<UserVocabEntry>{{QStringLiteral("Alpha"), {QStringLiteral("a")}}}));

    // Escape cancels the import.
    import.startScan();
    ASSERT_TRUE(waitSheet(true));
    ASSERT_TRUE(testenv::waitFor([&] { return QApplication::activeWindow() == sheet(); }));
    // The add above may already have counted as a close, so the cancel is measured against the
    // present value.
    const int closes = import.closes;
    key(XK_Escape);
    ASSERT_TRUE(waitSheet(false));
    EXPECT_EQ(import.closes, closes + 1);
    EXPECT_FALSE(import.scanning());

    // Rows opened in one presentation of the sheet are closed in the next.
    const QString files = localized("dict.showFilesFor", QStringLiteral("Alpha"));
    // The first round opens the file list and the second checks that it is closed again for the
    // same term. The check for the hidden path stands before the press, so it holds in both
    // rounds.
    for (bool first : {true, false}) {
        import.startScan();
        ASSERT_TRUE(waitSheet(true));
        import.offer({term(QStringLiteral("Alpha"))});
        // The row's button is awaited first; without it, the missing path could merely mean that
        // the row is not there yet.
        ASSERT_TRUE(testenv::waitFor([&] { return atspi::showing(files); }));
        EXPECT_FALSE(atspi::showing(QStringLiteral("docs/guide.md")));
        if (first) {
            atspi::press(files);
            ASSERT_TRUE(
                testenv::waitFor([&] { return atspi::showing(QStringLiteral("docs/guide.md")); }));
        }
        sheet()->reject();
        ASSERT_TRUE(waitSheet(false));
    }
}

TEST_F(DictionaryDesktop, AListThatFilledUpKeepsTheRestOnScreenWithItsError)
{
    // 48 of 50 places are taken, so the sheet offers to pick two.
    Settings::userVocab.set(numbered(48));
    import.startScan();
    open();
    ASSERT_TRUE(waitSheet(true));
    import.offer({term(QStringLiteral("Alpha")), term(QStringLiteral("Beta")),
                  term(QStringLiteral("Gamma"))});
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(localized("dict.importPick", 2)); }));
    atspi::press(QStringLiteral("Alpha"));
    atspi::press(QStringLiteral("Beta"));
    // Both picks are made while there is room for both; the list grows only afterwards.
    ASSERT_TRUE(testenv::waitFor([&] { return import.picked().size() == 2; }));
    // Another writer fills the list while the sheet is open.
    QList<UserVocabEntry> grown = Settings::userVocab.get();
    // This makes 49 entries and leaves one place for two picked terms. Alpha takes it as the 50th,
    // and Beta is refused with the message about the full list.
    grown << UserVocabEntry{QStringLiteral("spoken"), {}};
    Settings::userVocab.set(grown);

    atspi::press(localized("dict.addPicked", 2));
    const QString full = localizedCount("dict.errFull", 50);
    ASSERT_TRUE(testenv::waitFor([&] { return atspi::showing(full); }));
    EXPECT_TRUE(sheet());
    EXPECT_EQ(Settings::userVocab.get().size(), 50);
    EXPECT_EQ(Settings::userVocab.get().last().term, u"Alpha"_qs);
    // Beta was not added: still on screen and ticked; Alpha's row is gone.
    EXPECT_TRUE(atspi::checked(QStringLiteral("Beta")));
    EXPECT_FALSE(atspi::showing(localized("dict.hideFor", QStringLiteral("Alpha"))));
    // Gamma was not ticked, so its row must survive the partial add as well.
    EXPECT_TRUE(atspi::showing(localized("dict.hideFor", QStringLiteral("Gamma"))));
}

TEST_F(DictionaryDesktop, ProjectImportHidesForTheProjectAndSaysWhenTheProjectIsGone)
{
    const QString root = QStringLiteral("/work/demo");
    // The project has to be in the store before the import starts for its root, as hiding a term
    // writes to the project's record.
    projects.store.add(root);
    import.startScan(root);
    open();
    ASSERT_TRUE(waitSheet(true));
    import.offer({term(QStringLiteral("Tokio")), term(QStringLiteral("Noise")),
                  term(QStringLiteral("Axum"))});
    atspi::press(localized("dict.hideFor", QStringLiteral("Noise")));
    // The hidden term is stored in lower case: "Noise" becomes "noise".
    ASSERT_TRUE(testenv::waitFor(
        [&] { return projects.store.record(root)->hidden == QStringList{u"noise"_qs}; }));
    EXPECT_FALSE(atspi::showing(localized("dict.hideFor", QStringLiteral("Noise"))));

    atspi::press(QStringLiteral("Tokio"));
    atspi::setText(localized("dict.aliasesFor", QStringLiteral("Tokio")), QStringLiteral("토키오"));
    // The pick must have arrived before the project is removed, or the refusal would be tested
    // without anything to keep.
    ASSERT_TRUE(testenv::waitFor([&] { return import.picked().contains(u"Tokio"_qs); }));
    // The project is removed meanwhile: adding keeps the sheet, the pick and the alias.
    projects.store.remove(root);
    atspi::press(localized("dict.addPicked", 1));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(localized("dict.errProjectGone")); }));
    EXPECT_TRUE(sheet());
    EXPECT_TRUE(atspi::checked(QStringLiteral("Tokio")));
    EXPECT_EQ(import.aliases().value(u"Tokio"_qs), u"토키오"_qs);
    // Adding must neither bring the removed project back nor let the term slip into the common
    // list instead.
    EXPECT_TRUE(projects.store.projects.isEmpty());
    EXPECT_TRUE(Settings::userVocab.get().isEmpty());
}

TEST_F(DictionaryDesktop, TabAddsAndRemovesInBothListsAndShowsEveryRefusal)
{
    const QString root = QStringLiteral("/work/demo");
    projects.store.add(root);
    // Three project entries beside one common entry, with distinct names, so that a delete
    // button's label says which list it belongs to.
    projects.store.update(root, [](ProjectVocabRecord& r) {
        r.entries = {{QStringLiteral("gRPC"), {}},
                     {QStringLiteral("Tokio"), {}},
                     {QStringLiteral("Axum"), {}}};
    });
    // The active root decides which project the pane shows, so it is set before the window opens.
    projects.activeRoot = root;
    Settings::userVocab.set({{QStringLiteral("Kubernetes"), {QStringLiteral("쿠베")}}});
    open();
    // Hides the helper function term for the rest of this test.
    const QString term = localized("dict.term");
    const QString aliases = localized("dict.aliases");
    const QString add = localized("dict.add");
    EXPECT_TRUE(testenv::waitFor(
        [&] { return atspi::showing(localized("dict.projectCount", u"demo"_qs, 3, 50)); }));
    EXPECT_FALSE(atspi::enabled(add)); // no term typed

    struct Case
    {
        QString term;
        QString aliases;
        QString message;
    };
    // Each case goes just past one rule: 41 characters where 40 are allowed, four aliases where
    // three are, and a term that differs from the stored Kubernetes in case alone.
    const Case refusals[] = {
        {QString(41, u'x'), {}, localizedCount("dict.errTooLong", 40)},
        {u"Qt"_qs, u"a, b, c, d"_qs, localizedCount("dict.errTooManyAliases", 3)},
        {u"KUBERNETES"_qs, {}, localized("dict.errDuplicate")},
    };
    for (const Case& c : refusals) {
        atspi::setText(term, c.term);
        // The blank overwrites what the case before may have left in the field, such as the four
        // aliases when KUBERNETES is tried.
        atspi::setText(aliases, c.aliases.isEmpty() ? u" "_qs : c.aliases);
        atspi::press(add);
        EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(c.message); }))
            << c.message.toStdString();
        // The typed text stays for correction.
        EXPECT_EQ(field(term)->text(), c.term);
    }
    // Return in the alias field with an empty term.
    atspi::setText(term, QString());
    // With no term the add button is disabled, so Return in this field is the way to reach the
    // message about an empty one.
    field(aliases)->setFocus();
    key(XK_Return);
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(localized("dict.errEmpty")); }));

    // A success clears the refusal and both fields.
    atspi::setText(term, u"Helm"_qs);
    atspi::setText(aliases, u"헬름"_qs);
    atspi::press(add);
    // Kubernetes and Helm make two; the refused terms above must have left no entry behind.
    ASSERT_TRUE(testenv::waitFor([] { return Settings::userVocab.get().size() == 2; }));
    EXPECT_EQ(Settings::userVocab.get().last(), (UserVocabEntry{u"Helm"_qs, {u"헬름"_qs}}));
    EXPECT_FALSE(atspi::showing(localized("dict.errEmpty")));
    EXPECT_TRUE(field(term)->text().isEmpty());
    EXPECT_TRUE(field(aliases)->text().isEmpty());

    // Removing from the common list and from the project's.
    atspi::press(localized("dict.delete", u"Kubernetes"_qs));
    ASSERT_TRUE(testenv::waitFor([] { return Settings::userVocab.get().size() == 1; }));
    atspi::press(localized("dict.delete", u"gRPC"_qs));
    // The store is awaited before the label, which shows the count of 2 once the pane has
    // followed.
    ASSERT_TRUE(testenv::waitFor([&] { return projects.store.record(root)->entries.size() == 2; }));
    EXPECT_TRUE(testenv::waitFor(
        [&] { return atspi::showing(localized("dict.projectCount", u"demo"_qs, 2, 50)); }));

    // At 50 entries the add paths are disabled; the merged dictation drops the project's
    // terms beyond 50; Return in the alias field says the list is full.
    QList<UserVocabEntry> fifty = numbered(49);
    fifty << UserVocabEntry{u"Helm"_qs, {}};
    Settings::userVocab.set(fifty);
    suggest.current = {{u"Terraform"_qs, 4}};
    settings->window()->close();
    open();
    // With a term typed, an empty field can no longer be the reason for the disabled button; what
    // is left is the full list.
    atspi::setText(term, u"Zig"_qs);
    EXPECT_TRUE(testenv::waitFor([&] { return !atspi::enabled(add); }));
    EXPECT_FALSE(atspi::enabled(localized("dict.import")));
    EXPECT_FALSE(atspi::enabled(localized("suggest.addFor", u"Terraform"_qs)));
    EXPECT_TRUE(atspi::showing(localized("dict.overLimit", 2)));
    field(aliases)->setFocus();
    key(XK_Return);
    EXPECT_TRUE(
        testenv::waitFor([&] { return atspi::showing(localizedCount("dict.errFull", 50)); }));
    // Deleting one enables them again at once.
    atspi::press(localized("dict.delete", u"term0"_qs));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::enabled(add); }));
    EXPECT_TRUE(atspi::enabled(localized("dict.import")));
    EXPECT_TRUE(atspi::showing(localized("dict.overLimit", 1)));
    atspi::press(localized("dict.import"));
    // The import button first asks for a folder; the double just counts that request, so no scan
    // starts here.
    EXPECT_TRUE(testenv::waitFor([&] { return import.folderChoices == 1; }));
}

TEST_F(DictionaryDesktop, SuggestionsAreAddedDismissedAndSwitchedOff)
{
    // One character over the limit of 40, to be refused when it is added from its suggestion.
    const QString longWord(41, u'w');
    suggest.current = {{u"Terraform"_qs, 5}, {u"Pulumi"_qs, 3}, {longWord, 3}};
    open();
    ASSERT_TRUE(testenv::waitFor([&] { return atspi::showing(localized("suggest.title")); }));
    atspi::press(localized("suggest.addFor", u"Terraform"_qs));
    ASSERT_TRUE(testenv::waitFor([] { return !Settings::userVocab.get().isEmpty(); }));
    EXPECT_EQ(Settings::userVocab.get(), (QList<UserVocabEntry>{{u"Terraform"_qs, {}}}));
    // An added term leaves the suggestions, and this follows the change of the list with some
    // delay.
    EXPECT_TRUE(testenv::waitFor(
        [&] { return !atspi::showing(localized("suggest.addFor", u"Terraform"_qs)); }));

    // Too long to add: nothing changes, the row stays, nothing is said.
    atspi::press(localized("suggest.addFor", longWord));
    // Gives a wrong reaction time to appear, since the expected outcome is that nothing changes.
    testenv::pumpFor(200);
    EXPECT_EQ(Settings::userVocab.get().size(), 1);
    EXPECT_TRUE(atspi::showing(localized("suggest.addFor", longWord)));
    EXPECT_FALSE(atspi::showing(localizedCount("dict.errTooLong", 40)));

    atspi::press(localized("suggest.dismissFor", u"Pulumi"_qs));
    // Dismissing goes to the suggestion source and not to the list, which still holds Terraform
    // alone.
    EXPECT_TRUE(testenv::waitFor([&] { return suggest.dismissed == QStringList{u"Pulumi"_qs}; }));
    EXPECT_TRUE(testenv::waitFor(
        [&] { return !atspi::showing(localized("suggest.dismissFor", u"Pulumi"_qs)); }));

    // Switching suggestions off takes the whole section away.
    EXPECT_TRUE(atspi::checked(localized("suggest.toggle")));
    // The switch acts on the source first; the section disappears once the pane has followed,
    // hence two waits.
    atspi::press(localized("suggest.toggle"));
    EXPECT_TRUE(testenv::waitFor([&] { return !suggest.on; }));
    EXPECT_TRUE(testenv::waitFor([&] { return !atspi::showing(localized("suggest.title")); }));
}

// OMBRIX_SCREENSHOT_DIR keeps the pictures of the tab and the sheet; OMBRIX_DARK=1 takes
// them in a dark palette.
TEST_F(DictionaryDesktop, TabAndSheetFitTheWindowInEitherPalette)
{
    const bool dark = testenv::darkRun();
    // Set before the window opens, so that the window is built and painted in this palette from
    // the start.
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    const QString root = QStringLiteral("/work/parlora");
    projects.store.add(root);
    projects.store.update(root, [](ProjectVocabRecord& r) {
        r.entries = {{u"ombrix"_qs, {u"옴브릭스"_qs}}, {u"AT-SPI"_qs, {}}};
    });
    projects.activeRoot = root;
    // 47 numbered entries and the two put in front make 49: long enough to need scrolling, yet
    // with one place left for an import.
    QList<UserVocabEntry> list = numbered(47);
    list.prepend({u"Kubernetes"_qs, {u"쿠버네티스"_qs, u"쿠베"_qs}});
    list.prepend({u"PulseAudio"_qs, {}});
    Settings::userVocab.set(list);
    suggest.current = {{u"Terraform"_qs, 5}, {u"Hunspell"_qs, 3}};
    open();
    testenv::pumpFor(200);
    // The word and its aliases start at one edge.
    const auto fieldLeft = [&](const char* key) {
        for (auto* field : settings->window()->findChildren<QLineEdit*>())
            if (field->accessibleName() == localized(key) && field->isVisible())
                return field->mapTo(settings->window(), QPoint(0, 0)).x();
        ADD_FAILURE() << "no field " << key;
        return -1;
    };
    EXPECT_EQ(fieldLeft("dict.term"), fieldLeft("dict.aliases"));
    // Empty when the variable is not set; the layout is then still checked, but no picture is
    // written.
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    const QString language = stringsBundle().preferredLocalizations().value(0);
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    QWidget* page = settings->window()->findChild<QTabWidget*>()->currentWidget();
    // A page that needs more width than it has would be cut off or have to scroll sideways.
    EXPECT_LE(page->minimumSizeHint().width(), page->width());
    const QImage tab = settings->window()->grab().toImage();
    if (!folder.isEmpty())
        tab.save(QStringLiteral("%1/dictionary-%2-%3.png").arg(folder, language, mode));
    // The project's section, the import and the switch, further down.
    QScrollArea* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Moves to the very end, so the picture shows the sections that the first one leaves below the
    // edge.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    testenv::pumpFor(100);
    if (!folder.isEmpty())
        settings->window()->grab().toImage().save(
            QStringLiteral("%1/dictionary-end-%2-%3.png").arg(folder, language, mode));

    import.startScan(root);
    // The sheet is pictured twice: here while the scan counts files, and later with its
    // candidates.
    ASSERT_TRUE(waitSheet(true));
    import.progress(1834);
    testenv::pumpFor(100);
    if (!folder.isEmpty())
        sheet()->grab().toImage().save(
            QStringLiteral("%1/sheet-scanning-%2-%3.png").arg(folder, language, mode));
    // A term from conversation stands beside ones from a declaration, a dependency and the project
    // name, so that rows of different origin are seen together.
    ProjectTerm conversation = term(u"handoff"_qs, 4, {ProjectTermSource::conversation});
    conversation.prompts = 12;
    import.offer({term(u"SettingsWindow"_qs, 6, {ProjectTermSource::declaration}), conversation,
                  term(u"libhunspell"_qs, 1, {ProjectTermSource::dependency}),
                  term(u"Parlora"_qs, 3, {ProjectTermSource::projectName})},
                 true);
    atspi::press(u"SettingsWindow"_qs);
    atspi::setText(localized("dict.aliasesFor", u"SettingsWindow"_qs), u"세팅스 윈도"_qs);
    atspi::press(localized("dict.showFilesFor", u"SettingsWindow"_qs));
    // The row has to be open before the picture, since the file paths change the sheet's height
    // and test its fit.
    ASSERT_TRUE(testenv::waitFor([&] { return atspi::showing(u"docs/guide.md"_qs); }));
    testenv::pumpFor(100);
    // The width stays at 520 with a long alias typed and a row opened; content may not push it
    // wider.
    EXPECT_EQ(sheet()->width(), 520);
    if (!folder.isEmpty())
        sheet()->grab().toImage().save(
            QStringLiteral("%1/sheet-%2-%3.png").arg(folder, language, mode));
    // The palette belongs to the whole application and would otherwise carry over into tests that
    // run later in this process.
    if (dark)
        QApplication::setPalette(QPalette());
}

} // namespace
