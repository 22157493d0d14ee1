// services: x11 dbus atspi
// Text from outside shown as it is written. A term in projects.json, a suggested word, a file
// of a scanned repository, a folder named by a link, an application's name, a dictated text
// and an account address that look like markup go through every window and pane that shows
// them: each shows the text itself (to the eye and over the accessibility bus), and one that
// names a file (<img src="/dev/zero">) loads nothing, which a child process under a small
// address-space limit proves without risking the machine.
#include "app/account/AccountPane.h"
#include "app/account/AccountState.h"
#include "app/dictionary/DictionarySettingsView.h"
#include "app/dictionary/ImportCandidatesView.h"
#include "app/dictionary/ProjectSources.h"
#include "app/history/HistoryMenu.h"
#include "app/projects/ProjectContext.h"
#include "app/projects/ProjectVocabOpener.h"
#include "app/projects/VocabImport.h"
#include "app/settings/ModePrefs.h"
#include "app/settings/ModesPane.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "core/vocab/ProjectVocab.h"

#include "AtSpiClient.h"
#include "FakeDictionarySources.h"
#include "FakeFrontAppMonitor.h"
#include "ManualClock.h"
#include "ShownText.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Markup that is harmless when rendered, so a test may show it to see what Qt does with it:
// rendered as rich text it reads "bold".
const QString harmless = QStringLiteral("<b>bold</b>");
// Markup that, rendered, reads the named file: /dev/zero until memory runs out.
const QString loadsAFile = QStringLiteral("<img src=\"/dev/zero\">");

// What Qt shows for a text in the automatic format: its rendered form when it takes it for
// markup. Only ever called with harmless markup.
QString rendered(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString shownBy(const QLabel* label)
{
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    if (label->textFormat() == Qt::AutoText)
        return rendered(label->text());
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The texts a window shows in its labels and its tooltips, as they are shown.
struct Shown
{
    QStringList labels;
    QStringList tips;
};

Shown shownIn(QWidget* window)
{
    Shown shown;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : std::as_const(widgets)) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            shown.labels << shownBy(label);
        if (!widget->toolTip().isEmpty())
            shown.tips << rendered(widget->toolTip());
    }
    return shown;
}

QMessageBox* shownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Every window and pane that shows text from outside, with `outside` in each such place.
struct OutsidePanes
{
    QString outside;
    QTemporaryDir dir;
    QString root;
    FakeFrontAppMonitor frontApp;
    std::unique_ptr<ProjectContext> context;
    std::unique_ptr<ProjectContextLists> lists;
    FakeSuggestions suggest;
    FakeProjectLists sheetProjects;
    FakeImportFlow tabImport{sheetProjects};
    FakeImportFlow sheetImport{sheetProjects};
    std::unique_ptr<ModePrefs> modePrefs;
    InsertionHistory history{true, {}};
    ManualClock clock;
    std::unique_ptr<HistoryMenu> historyMenu;
    AccountState account;

    std::unique_ptr<DictionarySettingsView> dictionary;
    std::unique_ptr<QWidget> sheetHost;
    ImportCandidatesView* sheet = nullptr;
    std::unique_ptr<ModesPane> modes;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<AccountPane> accountPane;

    explicit OutsidePanes(const QString& text)
        : outside(text)
        , root(dir.path() + QStringLiteral("/src/") + text)
    {
        // A projects.json that names the project, its term and its alias so.
        ProjectVocabStore store;
        store.add(root);
        store.update(root, [&](ProjectVocabRecord& record) {
            record.name = outside;
            record.entries = {UserVocabEntry{outside, {outside}}};
        });
        const QString file = dir.path() + QStringLiteral("/projects.json");
        testenv::writeFile(file, ProjectVocab::fileData(store));
        context = std::make_unique<ProjectContext>(
            ProjectContext::Ports{.frontApp = frontApp, .home = dir.path(), .filePath = file});
        context->pin(root);
        lists = std::make_unique<ProjectContextLists>(*context);

        Settings::userVocab.set({UserVocabEntry{outside, {outside}}});
        // A word of the user's dictations, not yet in a list.
        suggest.current = {VocabSuggestion{outside + QStringLiteral("s"), 4}};
        // An application known only by its identifier shows that as its name.
        Settings::appModeOverrides.set({{outside, DictationMode::dev}});
        modePrefs = std::make_unique<ModePrefs>(nullptr);
        history.add(HistoryEntry{QUuid::createUuid(), outside, outside + QStringLiteral(" raw"),
                                 true, clock.now(), true});
        historyMenu = std::make_unique<HistoryMenu>(history, clock);
        account.setSignedInEmail(outside);
    }

    // Builds and shows every window, the import sheet with its file list open, and asks the
    // question of a link to a folder of that name.
    void show()
    {
        dictionary = std::make_unique<DictionarySettingsView>(tabImport, suggest, *lists);
        dictionary->resize(560, 900);
        dictionary->show();

        sheetHost = std::make_unique<QWidget>();
        sheetHost->show();
        sheetImport.startScan();
        sheet = new ImportCandidatesView(sheetImport, sheetHost.get());
        sheetImport.offer({ProjectTerm{outside,
                                       1.0,
                                       {ProjectTermSource::docs},
                                       {outside, QStringLiteral("src/%1.rs").arg(outside)},
                                       2,
                                       0}});
        sheet->show();
        for (auto* button : sheet->findChildren<QToolButton*>())
            if (button->accessibleName() == localized("dict.showFilesFor", outside))
                button->click();

        modes = std::make_unique<ModesPane>(
            *modePrefs, ModesPane::Projects{
                            .context = *context,
                            .makeImport =
                                [this](QObject* parent) {
                                    return new VocabImport(
                                        *context, [] { return std::shared_ptr<ProjectScanner>(); },
                                        parent);
                                },
                            .pickFolder = [] { return std::optional<QString>(); },
                        });
        modes->resize(560, 900);
        modes->show();

        menu = std::make_unique<QMenu>();
        historyMenu->addItems(menu.get(), std::nullopt, false);

        accountPane = std::make_unique<AccountPane>(account);
        accountPane->show();

        ProjectVocabOpener::askToImport(root, [](bool) {});
    }

    QList<QWidget*> windows() const
    {
        return {dictionary.get(), sheet, modes.get(), accountPane.get(), shownBox()};
    }
    QStringList menuTips() const
    {
        QStringList tips;
        // The rows: the dictated text and its raw transcript.
        for (QAction* item : menu->actions().constFirst()->menu()->actions())
            if (item->data().isValid())
                tips << item->toolTip();
        return tips;
    }
    void close()
    {
        if (QMessageBox* box = shownBox())
            box->close();
    }
};

struct PlainTextTest : ::testing::Test
{
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        testenv::freshXdgHome();
    }
    void TearDown() override
    {
        Settings::userVocab.set({});
        Settings::appModeOverrides.set({});
    }
};

TEST_F(PlainTextTest, LabelsMessageBoxesAndToolTipsShowMarkupAsWritten)
{
    const QString texts[] = {
        harmless,
        QStringLiteral("a &lt; b and <i>c</i>"),
        QStringLiteral("src/<u>y</u>.rs"),
        QStringLiteral("two  spaces\n<b>second</b> line"),
        QStringLiteral("plain/path.rs"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        std::unique_ptr<QLabel> label(PlainText::label(text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(shownBy(label.get()), text);
        label->setText(text + text);
        EXPECT_EQ(shownBy(label.get()), text + text);

        std::unique_ptr<QMessageBox> box(
            PlainText::messageBox(QMessageBox::Question, QStringLiteral("t"), text));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), text);

        EXPECT_EQ(rendered(PlainText::toolTip(text)), text);
        // Qt's own tooltip, shown with it.
        QWidget owner;
        PlainText::setToolTip(&owner, text);
        owner.show();
        QToolTip::showText(QPoint(40, 40), owner.toolTip(), &owner);
        // The tip that holds this tooltip (one that holds the last may still be going).
        QLabel* tip = nullptr;
        ASSERT_TRUE(testenv::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* label = qobject_cast<QLabel*>(w); label && w->inherits("QTipLabel") &&
                                                            w->isVisible() &&
                                                            label->text() == owner.toolTip())
                    tip = label;
            return tip != nullptr;
        }));
        EXPECT_EQ(shownBy(tip), text);
        QToolTip::hideText();
        // A screen reader hears the text, not the escaped form.
        EXPECT_EQ(owner.accessibleDescription(), owner.toolTip() == text ? QString() : text);
    }
    // A plain text that follows an escaped one takes the description back.
    QWidget owner;
    PlainText::setToolTip(&owner, harmless);
    PlainText::setToolTip(&owner, QStringLiteral("plain"));
    EXPECT_EQ(owner.accessibleDescription(), QString());
    // A description of the widget's own stays.
    owner.setAccessibleDescription(QStringLiteral("own"));
    PlainText::setToolTip(&owner, harmless);
    EXPECT_EQ(owner.accessibleDescription(), QStringLiteral("own"));
    // The escaped form names no file.
    EXPECT_FALSE(PlainText::toolTip(loadsAFile).contains(u'<' + QStringLiteral("img")));
}

TEST_F(PlainTextTest, EveryPaneShowsOutsideTextAsWritten)
{
    OMBRIX_REQUIRE_SERVICE("atspi");
    OutsidePanes panes(harmless);
    panes.show();
    ASSERT_TRUE(testenv::waitFor([] { return shownBox() != nullptr; }));

    // Where each window shows the text: at least this many labels and tooltips.
    struct Place
    {
        const char* window;
        qsizetype labels;
        qsizetype tips;
    };
    const Place places[] = {
        // The suggestion, the common term and its alias, the project's term, its alias and
        // the project hint (the project's name is in the section's title, drawn as text).
        {"dictionary", 6, 0},
        // The two file lines and their tooltips.
        {"sheet", 2, 2},
        // The project's name and folder (and its tooltip), the rule's name and identifier
        // (and the tooltip of its mode picker).
        {"modes", 4, 2},
        {"account", 1, 0},
        // The folder in the question.
        {"question", 1, 0},
    };
    const QList<QWidget*> windows = panes.windows();
    for (int i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(places[i].window);
        ASSERT_TRUE(windows[i]);
        const Shown shown = shownIn(windows[i]);
        EXPECT_EQ(testenv::labelsLeftToGuess(windows[i]).join(u'|').toStdString(), "");
        EXPECT_GE(shown.labels.filter(harmless).size(), places[i].labels)
            << shown.labels.join(u'|').toStdString();
        EXPECT_GE(shown.tips.filter(harmless).size(), places[i].tips)
            << shown.tips.join(u'|').toStdString();
        // Nowhere is the markup rendered.
        for (const QString& text : shown.labels + shown.tips)
            EXPECT_TRUE(!text.contains(u"bold") || text.contains(harmless)) << text.toStdString();
    }
    const QStringList tips = panes.menuTips();
    ASSERT_EQ(tips.size(), 2);
    for (const QString& tip : tips)
        EXPECT_TRUE(rendered(tip).startsWith(harmless)) << tip.toStdString();

    // A screen reader reads the term and the question as written (the sheet, whose tick box
    // is named by the term as well, out of the way).
    panes.sheetHost->hide();
    EXPECT_TRUE(atspi::showing(harmless));
    EXPECT_TRUE(atspi::showing(localized("cmdx.projectAsk", panes.root)));
    panes.close();
}

// Run in a child: everything is built and drawn with a text that names /dev/zero, under an
// address-space limit a little above what the process holds, so a read of the device ends
// in an allocation failure (an abort) within a second instead of taking the machine's memory.
void showUnderALimit()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        ::_exit(2);
    qint64 used = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    if (used == 0)
        ::_exit(2);
    const rlim_t limit = rlim_t(used + 512LL * 1024 * 1024);
    rlimit rl{};
    ::getrlimit(RLIMIT_AS, &rl);
    rl.rlim_cur = limit;
    if (::setrlimit(RLIMIT_AS, &rl) != 0)
        ::_exit(2);

    OutsidePanes panes(loadsAFile);
    panes.show();
    if (!testenv::waitFor([] { return shownBox() != nullptr; }))
        ::_exit(4);
    for (QWidget* window : panes.windows()) {
        window->grab();
        const QList<QWidget*> tipped = window->findChildren<QWidget*>();
        for (QWidget* widget : tipped) {
            if (widget->toolTip().isEmpty())
                continue;
            QToolTip::showText(widget->mapToGlobal(QPoint(2, 2)), widget->toolTip(), widget);
            testenv::pumpFor(20);
        }
    }
    for (const QString& tip : panes.menuTips()) {
        QToolTip::showText(QPoint(40, 40), tip);
        testenv::pumpFor(20);
    }
    testenv::pumpFor(200);
    ::_exit(0);
}

TEST_F(PlainTextTest, MarkupThatNamesAFileLoadsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
    // A child of its own: a fresh start of this program, with its own display connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showUnderALimit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
