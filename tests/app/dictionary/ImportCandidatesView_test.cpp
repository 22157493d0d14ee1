// The candidates sheet over an import double: the source line of each candidate, the room
// left in the target list and what it allows to tick, and the looks the import drives.
#include "app/dictionary/ImportCandidatesView.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "FakeDictionarySources.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Builds a candidate whose second field and single path are fixed, because the tests here vary
// only the text, sources and counts. With the text alone it has no source, one file and no
// prompts, which is enough for a row.
ProjectTerm term(const QString& text, QList<ProjectTermSource> sources = {}, qint64 files = 1,
                 qint64 prompts = 0)
{
    return ProjectTerm{text, 1.0, sources, {QStringLiteral("src/main.cpp")}, files, prompts};
}

TEST(ImportCandidatesSource, LabelFollowsTheFirstSourceAndTheFileCount)
{
    using S = ProjectTermSource;
    // The expected labels are put together from string keys rather than written out, so the table
    // does not depend on the language of the run.
    struct Case
    {
        ProjectTerm term;
        QString label;
    };
    // The source listed first decides. "b" has dependency before docs and two files, so
    // dependency's name goes into the counted form with 2, while "a" with one file shows the bare
    // name. "c" puts its 7 prompts outside and its 5 files inside.
    const Case cases[] = {
        {term(QStringLiteral("a"), {S::docs}, 1), localized("dict.src.docs")},
        {term(QStringLiteral("b"), {S::dependency, S::docs}, 2),
         localizedCount("dict.srcFiles", 2, localized("dict.src.dependency"))},
        // The prompt history's form, never the files' form.
        {term(QStringLiteral("c"), {S::conversation, S::identifier}, 5, 7),
         localizedCount("dict.srcConversation", 7, localizedCount("dict.fileCount", 5))},
        // No source counts as a name in code.
        {term(QStringLiteral("d"), {}, 1), localized("dict.src.identifier")},
        {term(QStringLiteral("e"), {S::agent}, 3),
         localizedCount("dict.srcFiles", 3, localized("dict.src.agent"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportCandidatesView::sourceLabel(c.term), c.label) << c.term.term.toStdString();
        // If both sides held an unresolved key they would still be equal, so a remaining "dict."
        // has to fail separately.
        EXPECT_FALSE(c.label.contains(u"dict.")) << c.term.term.toStdString();
    }
}

// Drives the sheet through the import double: a test starts a scan, builds the sheet on it, then
// offers terms and looks at the widgets. The sheet is never shown on screen, so the helpers ask
// isVisibleTo(&sheet), which tells whether a widget would show if the sheet did.
struct SheetTest : ::testing::Test
{
    FakeProjectLists projects;
    // Built from the project lists, which must therefore be declared first.
    FakeImportFlow import{projects};
    QWidget parent;

    void SetUp() override
    {
        testenv::freshXdgHome();
        // The setting is shared by the whole process; entries left from one test would take room
        // in the next.
        Settings::userVocab.set({});
    }
    // Gives n distinct entries, term0 to term47 for 48, none of which equals an offered term.
    static QList<UserVocabEntry> numbered(int n)
    {
        QList<UserVocabEntry> list;
        for (int i = 0; i < n; ++i)
            list << UserVocabEntry{QStringLiteral("term%1").arg(i), {}};
        return list;
    }
    // Hidden boxes are passed over, so null means that no such row is on view. Callers that click
    // need the row to exist.
    static QCheckBox* tick(ImportCandidatesView& sheet, const QString& text)
    {
        for (QCheckBox* box : sheet.findChildren<QCheckBox*>()) {
            if (box->text() == text && box->isVisibleTo(&sheet))
                return box;
        }
        return nullptr;
    }
    // Found by being the default button, since its text changes with the number ticked. Visibility
    // is left to the caller, who may want to check that it is hidden.
    static QPushButton* addButton(ImportCandidatesView& sheet)
    {
        for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
            if (button->isDefault())
                return button;
        }
        return nullptr;
    }
    // The whole text must match; a label that merely contains it does not count.
    static bool shows(ImportCandidatesView& sheet, const QString& text)
    {
        for (QLabel* label : sheet.findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisibleTo(&sheet))
                return true;
        }
        return false;
    }
};

TEST_F(SheetTest, RoomOfTheTargetListLimitsTheTicks)
{
    // The list takes 50 entries, so 48 leave room for two.
    Settings::userVocab.set(numbered(48));
    import.startScan();
    ImportCandidatesView sheet(import, &parent);
    import.offer({term(QStringLiteral("Alpha")), term(QStringLiteral("Beta")),
                  term(QStringLiteral("Gamma"))});
    EXPECT_EQ(sheet.room(), 2);
    EXPECT_TRUE(shows(sheet, localized("dict.importPick", 2)));
    QPushButton* add = addButton(sheet);
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled()); // nothing ticked
    tick(sheet, QStringLiteral("Alpha"))->click();
    tick(sheet, QStringLiteral("Beta"))->click();
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(add->text(), localized("dict.addPicked", 2));
    // The third tick is accepted and recorded like the others; what gives way is the button.
    tick(sheet, QStringLiteral("Gamma"))->click();
    EXPECT_FALSE(add->isEnabled()); // three ticked, room for two
    EXPECT_EQ(import.picked(), (QSet<QString>{"Alpha", "Beta", "Gamma"}))
        << "the ticks are the terms picked";

    // A full list: any tick disables adding.
    Settings::userVocab.set(numbered(50));
    import.setPicked({QStringLiteral("Alpha")});
    // The list was filled while the sheet stood open, and the room must follow without a new
    // offer: 50 - 50 = 0.
    EXPECT_EQ(sheet.room(), 0);
    EXPECT_FALSE(add->isEnabled());
}

TEST_F(SheetTest, LooksFollowTheImport)
{
    import.startScan();
    // Created after the scan began, so the sheet has to take up a state it saw no change into.
    ImportCandidatesView sheet(import, &parent);
    import.progress(120);
    EXPECT_TRUE(shows(sheet, localized("dict.scanning", 120)));
    import.progress(300, true);
    EXPECT_TRUE(shows(sheet, localized("dict.agentRunning")));
    EXPECT_FALSE(addButton(sheet)->isVisibleTo(&sheet));

    import.offer({});
    EXPECT_TRUE(shows(sheet, localized("dict.importNone")));
    EXPECT_FALSE(addButton(sheet)->isVisibleTo(&sheet));

    import.startScan();
    import.offer({term(QStringLiteral("Alpha"))}, true, true);
    // Both notes can stand together, and neither keeps the candidate from being added.
    EXPECT_TRUE(shows(sheet, localized("dict.scanPartial")));
    EXPECT_TRUE(shows(sheet, localized("dict.codeOnly")));
    EXPECT_FALSE(shows(sheet, localized("dict.agentFailed")));
    EXPECT_TRUE(addButton(sheet)->isVisibleTo(&sheet));

    // Hiding a term takes its row away at once.
    import.hide(QStringLiteral("Alpha"));
    EXPECT_EQ(tick(sheet, QStringLiteral("Alpha")), nullptr);
}

TEST_F(SheetTest, AProjectFileThatCannotBeSavedIsSaid)
{
    // Set before the update, so that registering the folder is what fails to be saved.
    projects.failing = true;
    projects.update([](ProjectVocabStore& store) { store.add(QStringLiteral("/src/p")); });
    // Into the common list: not the project file's business.
    import.startScan();
    ImportCandidatesView sheet(import, &parent);
    import.offer({term(QStringLiteral("Alpha"))});
    EXPECT_FALSE(shows(sheet, localized("dict.unsaved")));

    import.startScan(QStringLiteral("/src/p"));
    import.offer({term(QStringLiteral("Alpha"))});
    EXPECT_TRUE(shows(sheet, localized("dict.unsaved")));
    // Said while scanning too: the registration went unsaved already.
    import.startScan(QStringLiteral("/src/p"));
    EXPECT_TRUE(shows(sheet, localized("dict.unsaved")));

    projects.failing = false;
    import.offer({term(QStringLiteral("Alpha"))});
    // The notice follows the current state and does not stick once saving works.
    EXPECT_FALSE(shows(sheet, localized("dict.unsaved")));
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    // Pictures are taken only when the variable names a folder. The failure is switched back on to
    // bring the notice back, and the language in the file name keeps runs in different languages
    // apart.
    if (!folder.isEmpty()) {
        projects.failing = true;
        import.offer({term(QStringLiteral("Alpha"))});
        sheet.grab().save(folder + QStringLiteral("/sheet-unsaved-%1.png")
                                       .arg(stringsBundle().preferredLocalizations().value(0)));
    }
}

} // namespace
