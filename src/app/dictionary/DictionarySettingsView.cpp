/*
 * Builds the pane's widgets once and afterwards copies the state of the model, the suggestions and
 * the projects into them. Their signals all lead to sync(), which may run at any moment and
 * changes little when nothing differs. Edits go the other way, from widget signals into the model
 * or the sources, and come back through those same signals. The rows of the three lists are
 * rebuilt when a key kept on their group box no longer matches. The importer drives syncSheet()
 * instead, which puts the candidates sheet up or takes it down.
 */
#include "app/dictionary/DictionarySettingsView.h"

#include "app/dictionary/DictionaryPrefs.h"
#include "app/dictionary/DictionarySources.h"
#include "app/dictionary/ImportCandidatesView.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "core/vocab/ProjectVocab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The least count of recent dictations a suggested word needs.
constexpr int suggestMinCount = 3;

// Empties a list of rows. A row may go while its own button's click is being handled, so
// its widget is deleted later.
void clearRows(QVBoxLayout* rows)
{
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. Hiding
    // comes first because the widget lives on until the event loop deletes it and would show
    // beside the new rows.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// The line that says a list's file could not be saved.
QWidget* unsavedNotice(const char* key)
{
    QWidget* notice = SettingsForm::notice(
        localized(key), SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "red");
    notice->setVisible(false);
    return notice;
}

QLabel* secondary(const QString& text)
{
    auto* label = PlainText::label(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

// The row's property that tells which rows it was built from, so a list is built again only
// when what it shows changed (and the keyboard focus stays where it is otherwise).
template <typename T> bool sameAs(QGroupBox* box, const T& value)
{
    // A property that was never set, or was reset, reads as an invalid QVariant and matches
    // nothing, so the first build runs whatever the key is.
    const QVariant shown = box->property("shown");
    return shown.isValid() && shown.value<T>() == value;
}

} // namespace

// The importer, the suggestions and the projects are held by reference and must outlive the view;
// the model is its child and goes with it. The signals are connected once the widgets exist, and
// the closing sync() fills them.
DictionarySettingsView::DictionarySettingsView(ImportFlow& importer, SuggestionSource& suggest,
                                               ProjectLists& projects, QWidget* parent)
    : QWidget(parent)
    , m_importer(importer)
    , m_suggest(suggest)
    , m_projects(projects)
    , m_prefs(new DictionaryPrefs(projects, suggest, this))
{
    QVBoxLayout* pane = SettingsForm::scrollingPane(this);

    // 1. Suggestions
    m_suggestBox = new QGroupBox(localized("suggest.title"));
    auto* suggestLayout = new QVBoxLayout(m_suggestBox);
    suggestLayout->setSpacing(4);
    m_suggestRows = new QVBoxLayout;
    suggestLayout->addLayout(m_suggestRows);
    // A failed save is said where the edit was made: a dismissed word comes back, and the
    // words counted are forgotten, when the application ends.
    m_suggestUnsaved = unsavedNotice("suggest.unsaved");
    suggestLayout->addWidget(m_suggestUnsaved);
    suggestLayout->addWidget(SettingsForm::hint(localizedCount("suggest.hint", suggestMinCount)));
    pane->addWidget(m_suggestBox);

    // 2. Add form
    QVBoxLayout* form = SettingsForm::section(pane);
    QGridLayout* fields = SettingsForm::fields(form);
    auto* termLabel = PlainText::label(localized("dict.term"));
    m_term = new QLineEdit;
    m_term->setPlaceholderText(localized("dict.termPrompt"));
    m_term->setAccessibleName(localized("dict.term"));
    termLabel->setBuddy(m_term);
    SettingsForm::addField(fields, termLabel, m_term);
    auto* aliasLabel = PlainText::label(localized("dict.aliases"));
    m_aliases = new QLineEdit;
    m_aliases->setPlaceholderText(localized("dict.aliasesPrompt"));
    m_aliases->setAccessibleName(localized("dict.aliases"));
    aliasLabel->setBuddy(m_aliases);
    SettingsForm::addField(fields, aliasLabel, m_aliases);
    auto* buttonRow = new QHBoxLayout;
    m_refusal = SettingsForm::notice(
        QString(), SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "red");
    // Relies on the notice's text being the last label found in it; constLast() needs at least one
    // label there.
    m_refusalText = m_refusal->findChildren<QLabel*>().constLast();
    m_add = new QPushButton(localized("dict.add"));
    m_add->setDefault(true);
    buttonRow->addWidget(m_refusal, 1);
    buttonRow->addStretch(0);
    buttonRow->addWidget(m_add);
    form->addLayout(buttonRow);
    form->addWidget(SettingsForm::hint(localized("dict.hint")));

    // 3. Common list
    m_commonBox = new QGroupBox;
    auto* commonLayout = new QVBoxLayout(m_commonBox);
    commonLayout->setSpacing(4);
    m_commonRows = new QVBoxLayout;
    commonLayout->addLayout(m_commonRows);
    commonLayout->addWidget(SettingsForm::hint(localized("dict.privacy")));
    pane->addWidget(m_commonBox);

    // 4. Current project
    m_projectBox = new QGroupBox;
    auto* projectLayout = new QVBoxLayout(m_projectBox);
    projectLayout->setSpacing(4);
    m_projectRows = new QVBoxLayout;
    projectLayout->addLayout(m_projectRows);
    m_overLimit = SettingsForm::notice(
        QString(), SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "orange");
    m_overLimitText = m_overLimit->findChildren<QLabel*>().constLast();
    projectLayout->addWidget(m_overLimit);
    m_projectUnsaved = unsavedNotice("dict.unsaved");
    projectLayout->addWidget(m_projectUnsaved);
    m_projectHint = SettingsForm::hint(QString());
    projectLayout->addWidget(m_projectHint);
    pane->addWidget(m_projectBox);

    // 5. Import
    QVBoxLayout* importing = SettingsForm::section(pane);
    m_import = new QPushButton(localized("dict.import"));
    auto* importRow = new QHBoxLayout;
    importRow->addWidget(m_import);
    importRow->addStretch(1);
    importing->addLayout(importRow);
    importing->addWidget(SettingsForm::hint(localized("dict.importHint")));

    // 6. Suggestions switch
    QVBoxLayout* switching = SettingsForm::section(pane);
    m_toggle = new QCheckBox(localized("suggest.toggle"));
    m_toggle->setAccessibleDescription(localized("suggest.toggleHint"));
    switching->addWidget(m_toggle);
    switching->addWidget(SettingsForm::hint(localized("suggest.toggleHint")));
    pane->addStretch(1);

    // Each keystroke goes to the model, whose changed() runs sync(); the field equals the model by
    // then, so its text is left alone.
    connect(m_term, &QLineEdit::textChanged, m_prefs, &DictionaryPrefs::setNewTerm);
    connect(m_aliases, &QLineEdit::textChanged, m_prefs, &DictionaryPrefs::setNewAliases);
    // Return in the alias field adds even when the button is disabled, so a full list says so.
    connect(m_aliases, &QLineEdit::returnPressed, m_prefs, &DictionaryPrefs::add);
    // The add button is the pane's default: Return in the term field presses it.
    connect(m_term, &QLineEdit::returnPressed, this, [this] {
        // With a blank term or a full list Return does nothing here, as sync() disables the button
        // in these two cases.
        if (m_add->isEnabled())
            m_prefs->add();
    });
    connect(m_add, &QPushButton::clicked, m_prefs, &DictionaryPrefs::add);
    connect(m_import, &QPushButton::clicked, &m_importer, &ImportFlow::chooseFolderForCommon);
    connect(m_toggle, &QCheckBox::toggled, &m_suggest, &SuggestionSource::setEnabled);

    connect(m_prefs, &DictionaryPrefs::changed, this, &DictionarySettingsView::sync);
    connect(&m_suggest, &SuggestionSource::itemsChanged, this, &DictionarySettingsView::sync);
    connect(&m_suggest, &SuggestionSource::enabledChanged, this, &DictionarySettingsView::sync);
    connect(&m_suggest, &SuggestionSource::unsavedChanged, this, &DictionarySettingsView::sync);
    connect(&m_projects, &ProjectLists::changed, this, &DictionarySettingsView::sync);
    connect(&m_importer, &ImportFlow::changed, this, &DictionarySettingsView::syncSheet);
    sync();
}

SettingsWindow::PaneFactory DictionarySettingsView::pane(ImportFlow& importer,
                                                         SuggestionSource& suggest,
                                                         ProjectLists& projects)
{
    // The factory keeps references, so the three objects must outlive it and the views it builds.
    // The view is made without a parent: whoever calls the factory has to take it over.
    return [&importer, &suggest, &projects](SettingsWindow& window) -> QWidget* {
        auto* view = new DictionarySettingsView(importer, suggest, projects);
        // An opening or activation of the window counts as the pane being shown again.
        connect(&window, &SettingsWindow::reloadRequested, view, [view] {
            // A hidden pane is passed over, since showEvent() calls shown() when it appears.
            if (view->isVisible())
                view->shown();
        });
        return view;
    };
}

QString DictionarySettingsView::message(UserVocab::AddError error)
{
    switch (error) {
    case UserVocab::AddError::empty:
        return localized("dict.errEmpty");
    case UserVocab::AddError::tooLong:
        return localizedCount("dict.errTooLong", UserVocab::maxLength);
    case UserVocab::AddError::tooManyAliases:
        return localizedCount("dict.errTooManyAliases", UserVocab::maxAliases);
    case UserVocab::AddError::duplicate:
        return localized("dict.errDuplicate");
    case UserVocab::AddError::full:
        return localizedCount("dict.errFull", UserVocab::maxEntries);
    }
    // Reached only by a value without a case above; sync() hides the notice when the text is
    // empty.
    return {};
}

void DictionarySettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Those are left out, so shown() runs here when the application itself shows the
    // pane.
    if (!event->spontaneous())
        shown();
}

void DictionarySettingsView::shown()
{
    // A list changed elsewhere while the pane was hidden (a spoken import) is current now.
    m_prefs->reload();
    // The importer can outlive this pane, so the callback holds a QPointer that turns null with
    // the model instead of a plain pointer left dangling.
    m_importer.setOnAdded([prefs = QPointer<DictionaryPrefs>(m_prefs)] {
        if (prefs)
            prefs->reload();
    });
    // The window may still be on its way to the screen: the sheet goes over it once it is.
    QTimer::singleShot(0, this, &DictionarySettingsView::syncSheet);
}

void DictionarySettingsView::sync()
{
    const bool full = m_prefs->entries().size() >= UserVocab::maxEntries;
    syncSuggestions();

    // setText() moves the cursor and emits textChanged, which comes back here through the model.
    // Writing only on a difference keeps the cursor in place while typing and ends that loop.
    // After a successful add the model's texts are empty, so both fields are emptied here.
    if (m_term->text() != m_prefs->newTerm())
        m_term->setText(m_prefs->newTerm());
    if (m_aliases->text() != m_prefs->newAliases())
        m_aliases->setText(m_prefs->newAliases());
    const QString refusal = m_prefs->error() ? message(*m_prefs->error()) : QString();
    m_refusalText->setText(refusal);
    m_refusal->setAccessibleName(refusal);
    m_refusal->setVisible(!refusal.isEmpty());
    // A term of three spaces counts as blank. The other refusals, such as a duplicate, are left
    // for add() to report.
    m_add->setEnabled(!m_prefs->newTerm().trimmed().isEmpty() && !full);

    syncCommon();
    syncProject();
    m_import->setEnabled(!full);
    if (m_toggle->isChecked() != m_suggest.enabled()) {
        // Without the blocker, toggled() would send the value just read from the source back to
        // its setEnabled().
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(m_suggest.enabled());
    }
}

void DictionarySettingsView::syncSuggestions()
{
    const QList<VocabSuggestion>& items = m_suggest.items();
    // Kept up while it says the last dismissal was not saved, even with no word left.
    m_suggestBox->setVisible(!items.isEmpty() || m_suggest.unsaved());
    m_suggestUnsaved->setVisible(m_suggest.unsaved());
    const bool full = m_prefs->entries().size() >= UserVocab::maxEntries;
    // One string per suggestion plus a last one for a full list. A word "Qt" counted 4 times with
    // room left gives "Qt\n4" and "". The full state belongs in the key because the rows' add
    // buttons are enabled or disabled when they are built.
    QStringList key;
    for (const VocabSuggestion& item : items)
        key << item.term + QLatin1Char('\n') + QString::number(item.count);
    key << (full ? QStringLiteral("full") : QString());
    if (sameAs(m_suggestBox, key))
        return;
    m_suggestBox->setProperty("shown", key);
    clearRows(m_suggestRows);
    for (const VocabSuggestion& item : items) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(PlainText::label(item.term));
        QLabel* count = SettingsForm::hint(localizedCount("suggest.count", item.count));
        count->setWordWrap(false);
        line->addWidget(count);
        line->addStretch(1);
        auto* add = new QPushButton(localized("dict.add"));
        add->setAccessibleName(localized("suggest.addFor", item.term));
        add->setEnabled(!full);
        line->addWidget(add);
        auto* dismiss = new QToolButton;
        dismiss->setAutoRaise(true);
        dismiss->setIcon(SettingsForm::icon("window-close", QStyle::SP_DialogCloseButton));
        PlainText::setToolTip(dismiss, localized("suggest.dismiss"));
        dismiss->setAccessibleName(localized("suggest.dismissFor", item.term));
        line->addWidget(dismiss);
        // The handlers run long after this loop, when the list behind `item` may have changed, so
        // they keep their own copy of the word.
        const QString word = item.term;
        connect(add, &QPushButton::clicked, this, [this, word] { accept(word); });
        connect(dismiss, &QToolButton::clicked, this, [this, word] { m_suggest.dismiss(word); });
        m_suggestRows->addWidget(row);
    }
}

void DictionarySettingsView::accept(const QString& word)
{
    // Works on the stored list directly and not through the form, so a term being typed there and
    // its refusal stay. A duplicate counts as done below, since the word is already in the list.
    QList<UserVocabEntry> list = Settings::userVocab.get();
    const std::optional<UserVocab::AddError> error = UserVocab::add(word, QString(), list);
    // A word that cannot go in (too long, a full list) stays a suggestion, silently.
    if (!error || *error == UserVocab::AddError::duplicate) {
        Settings::userVocab.set(list);
        m_suggest.refresh();
    }
    m_prefs->reload();
}

// Builds the row for both lists; the caller's `remove` decides which one loses the entry. A click
// runs it, the model reloads and sync() may clear this very row before the handler returns, which
// is why clearRows() defers the deletion.
QWidget* DictionarySettingsView::entryRow(const UserVocabEntry& entry, std::function<void()> remove)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    text->addWidget(PlainText::label(entry.term));
    if (!entry.aliases.isEmpty()) {
        QLabel* aliases = SettingsForm::hint(entry.aliases.join(QStringLiteral(", ")));
        text->addWidget(aliases);
    }
    line->addLayout(text);
    line->addStretch(1);
    auto* trash = new QToolButton;
    trash->setAutoRaise(true);
    trash->setIcon(SettingsForm::icon("edit-delete", QStyle::SP_TrashIcon));
    PlainText::setToolTip(trash, localized("settings.delete"));
    trash->setAccessibleName(localized("dict.delete", entry.term));
    line->addWidget(trash);
    connect(trash, &QToolButton::clicked, this, std::move(remove));
    return row;
}

void DictionarySettingsView::syncCommon()
{
    const QList<UserVocabEntry>& entries = m_prefs->entries();
    m_commonBox->setTitle(localized("dict.count", entries.size(), UserVocab::maxEntries));
    // Term and aliases of each entry, then the count: "Qt" with the alias "cute" gives "Qt\ncute"
    // and "1". An empty list still gives "0", which differs from a box never filled, so the line
    // for an empty list gets built.
    QStringList key;
    for (const UserVocabEntry& entry : entries)
        key << entry.term + QLatin1Char('\n') + entry.aliases.join(QLatin1Char('\n'));
    key << QString::number(entries.size());
    if (sameAs(m_commonBox, key))
        return;
    m_commonBox->setProperty("shown", key);
    clearRows(m_commonRows);
    if (entries.isEmpty())
        m_commonRows->addWidget(secondary(localized("dict.empty")));
    // The entry is captured by value: removing it makes the model replace the list that `entries`
    // refers to while the handler is still running.
    for (const UserVocabEntry& entry : entries)
        m_commonRows->addWidget(entryRow(entry, [this, entry] { m_prefs->remove(entry); }));
}

void DictionarySettingsView::syncProject()
{
    const std::optional<ProjectVocabRecord> record = m_projects.active();
    m_projectBox->setVisible(record.has_value());
    if (!record) {
        // Forgets the key, so the rows are built again when a project becomes current, even the
        // same one.
        m_projectBox->setProperty("shown", QVariant());
        return;
    }
    m_projectBox->setTitle(localized("dict.projectCount", record->name, record->entries.size(),
                                     UserVocab::maxEntries));
    // Needed here for the dropped count alone: 0 hides the notice, 1 or more shows it. It is
    // worked out before the key is compared, because a change to the common list can alter it
    // while the project's own entries stay the same.
    const ProjectVocab::Merged merged =
        ProjectVocab::merged(Settings::userVocab.get(), record->entries);
    m_overLimitText->setText(localized("dict.overLimit", merged.dropped));
    m_overLimit->setAccessibleName(m_overLimitText->text());
    m_overLimit->setVisible(merged.dropped >= 1);
    m_projectUnsaved->setVisible(m_projects.unsaved());
    m_projectHint->setText(localized("dict.projectHint", record->name));

    // The root leads the key because the delete buttons capture it. Two projects with equal
    // entries would otherwise share rows, and a deletion would go to the project shown before.
    QStringList key{record->root};
    for (const UserVocabEntry& entry : record->entries)
        key << entry.term + QLatin1Char('\n') + entry.aliases.join(QLatin1Char('\n'));
    key << QString::number(record->entries.size());
    if (sameAs(m_projectBox, key))
        return;
    m_projectBox->setProperty("shown", key);
    clearRows(m_projectRows);
    if (record->entries.isEmpty())
        m_projectRows->addWidget(secondary(localized("dict.projectEmpty")));
    const QString root = record->root;
    for (const UserVocabEntry& entry : record->entries) {
        m_projectRows->addWidget(
            entryRow(entry, [this, entry, root] { m_prefs->remove(entry, root); }));
    }
}

void DictionarySettingsView::syncSheet()
{
    const bool wanted = m_importer.scanning() || m_importer.candidates().has_value();
    QWidget* settings = window();
    // A window not yet visible gets no sheet; shown() queues another call when the pane appears.
    // m_sheet is a QPointer, so it is null again once a finished sheet has been deleted.
    if (wanted && !m_sheet && settings->isVisible()) {
        // A new presentation each time: no row starts open.
        m_sheet = new ImportCandidatesView(m_importer, settings);
        connect(m_sheet, &QDialog::finished, m_sheet, &QWidget::deleteLater);
        m_sheet->open();
    } else if (!wanted && m_sheet) {
        // The import closed itself (its terms were added): take the sheet down quietly.
        ImportCandidatesView* sheet = m_sheet;
        // Cleared first, so that a call arriving while the sheet is being hidden finds none to
        // take down.
        m_sheet = nullptr;
        sheet->disconnect(this);
        // hide() emits neither rejected() nor finished(), so the import is not closed a second
        // time.
        sheet->hide();
        // Deleted later because this can run inside the sheet's own button click: its add button
        // calls the importer, whose changed() leads here.
        sheet->deleteLater();
    }
}
