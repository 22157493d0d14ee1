/*
 * Shows the dictation mode settings, the per-application rules and, when built with projects, the
 * project vocabularies and their import. One constructor builds the modes and rules; the other
 * delegates to it and then adds the projects section to the same scrolling layout. Changes flow
 * from widgets to ModePrefs, the settings or the project context, and signals from the models
 * bring back syncModes(), syncRules() or syncProjects(). A scan runs in the importer, and
 * syncSheet() opens or closes the candidates sheet to match the importer's state.
 */
#include "app/settings/ModesPane.h"

#include "app/dictation/DictationFlow.h"
#include "app/dictionary/DictionarySources.h"
#include "app/dictionary/ImportCandidatesView.h"
#include "app/projects/ProjectContext.h"
#include "app/projects/VocabImport.h"
#include "app/settings/ModePrefs.h"
#include "app/settings/SegmentedPicker.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// One width for all the mode pickers, so that those in the rule rows line up.
constexpr int pickerWidth = 190;
// The order here is the order of the picker's segments. select() and chosen() rely on dev being at
// 0 and daily at 1, so a further mode has to be added in all three places.
constexpr DictationMode allModes[] = {DictationMode::dev, DictationMode::daily};

SegmentedPicker* modePicker(const QString& title)
{
    QStringList names;
    for (DictationMode mode : allModes)
        names << DictationFlow::modeName(mode);
    auto* picker = new SegmentedPicker(title, names);
    picker->setFixedWidth(pickerWidth);
    return picker;
}

void select(SegmentedPicker* picker, DictationMode mode)
{
    picker->setCurrent(mode == DictationMode::dev ? 0 : 1);
}

// The inverse of select(). An index other than 0 gives daily, so the array is never read out of
// bounds.
DictationMode chosen(int index)
{
    return allModes[index == 0 ? 0 : 1];
}

// The pane's import as the candidates sheet reads it; its list is always a project's.
class PaneImport : public ImportFlow
{
public:
    // Two sources feed the one changed signal: the import itself, and the project context's
    // unsaved flag, which unsaved() reports but VocabImport does not carry.
    PaneImport(VocabImport& import, ProjectContext& projects, QObject* parent)
        : ImportFlow(parent)
        , m_import(import)
        , m_projects(projects)
    {
        connect(&m_import, &VocabImport::changed, this, &ImportFlow::changed);
        connect(&m_projects, &ProjectContext::unsavedChanged, this, &ImportFlow::changed);
    }

    // No value and an empty list are different answers: syncSheet() keeps the sheet up for a list
    // with nothing in it and takes it down when there is no value.
    const std::optional<QList<ProjectTerm>>& candidates() const override
    {
        return m_import.candidates();
    }
    const QSet<QString>& picked() const override { return m_import.picked(); }
    const QHash<QString, QString>& aliases() const override { return m_import.aliases(); }
    bool scanning() const override { return m_import.scanning(); }
    qint64 scannedFiles() const override { return m_import.scannedFiles(); }
    bool partial() const override { return m_import.partial(); }
    bool agentRunning() const override { return m_import.agentRunning(); }
    bool agentFailed() const override { return m_import.agentFailed(); }
    bool codeOnly() const override { return m_import.codeOnly(); }
    const std::optional<UserVocab::AddError>& importError() const override
    {
        return m_import.importError();
    }
    // Looked up by root on each call, so the answer follows the store as it changes. There is no
    // value when the store holds no project with that root, for instance after its row was
    // deleted.
    std::optional<QList<UserVocabEntry>> targetList() const override
    {
        const QString& root = m_import.target().root;
        for (const ProjectVocabRecord& record : m_projects.store().projects) {
            if (record.root == root)
                return record.entries;
        }
        return std::nullopt;
    }
    bool unsaved() const override { return m_projects.unsaved(); }
    void setPicked(const QSet<QString>& picked) override { m_import.setPicked(picked); }
    void setAlias(const QString& term, const QString& text) override
    {
        m_import.setAlias(term, text);
    }
    void addPicked() override { m_import.addPicked(); }
    void hide(const QString& term) override { m_import.hide(term); }
    void close() override { m_import.close(); }
    void chooseFolderForCommon() override { m_import.chooseFolderForCommon(); }
    // There is one callback slot, so a new callback replaces the one before.
    void setOnAdded(std::function<void()> onAdded) override
    {
        m_import.onAdded = std::move(onAdded);
    }

private:
    VocabImport& m_import;
    ProjectContext& m_projects;
};

// The hint's text also becomes the box's accessible description, since the label below is
// otherwise not tied to the box.
QCheckBox* titledToggle(QVBoxLayout* section, const char* title, const char* hint)
{
    auto* toggle = new QCheckBox(localized(title));
    QLabel* label = SettingsForm::hint(localized(hint));
    toggle->setAccessibleDescription(label->text());
    section->addWidget(toggle);
    section->addWidget(label);
    return toggle;
}

} // namespace

// m_projects is filled only by this constructor. The methods that read it are connected or called
// from here on, so a pane built with the other constructor never reaches them.
ModesPane::ModesPane(ModePrefs& prefs, Projects projects, QWidget* parent)
    : ModesPane(prefs, parent)
{
    m_projects.emplace(std::move(projects));
    m_importer = m_projects->makeImport(this);
    auto* flow = new PaneImport(*m_importer, m_projects->context, this);
    // Finds again the layout that the delegated constructor filled. The casts are unchecked and
    // rely on the shape it leaves: a scroll area as the first item of this pane's layout, whose
    // content widget has a QVBoxLayout.
    auto* pane = static_cast<QVBoxLayout*>(
        static_cast<QScrollArea*>(layout()->itemAt(0)->widget())->widget()->layout());
    // Before the closing stretch.
    delete pane->takeAt(pane->count() - 1);
    buildProjects(pane);
    pane->addStretch(1);
    // syncSheet() needs m_sheetFlow to build a sheet, so it is set right after this connection,
    // before control returns to the event loop.
    connect(flow, &ImportFlow::changed, this, &ModesPane::syncSheet);
    m_sheetFlow = flow;
}

// Converted to local time before the date is taken: a scan at 23:30 UTC shows the next day's date
// to a user at UTC+9, where it was 08:30.
QString ModesPane::projectDetail(const ProjectVocabRecord& record)
{
    const int count = int(record.entries.size());
    if (!record.lastScan)
        return localizedCount("modes.projectNever", count);
    return localizedCount(
        "modes.projectDetail", count,
        QLocale().toString(record.lastScan->toLocalTime().date(), QLocale::ShortFormat));
}

// Appends the projects section at the end of the layout, so the closing stretch has to be out of
// the way before the call and put back after it.
void ModesPane::buildProjects(QVBoxLayout* pane)
{
    ProjectContext& context = m_projects->context;
    QVBoxLayout* section = SettingsForm::section(pane, localized("modes.projects"));
    m_projectAuto = titledToggle(section, "modes.projectAuto", "modes.projectAutoHint");
    m_agent = titledToggle(section, "modes.agent", "modes.agentHint");
    m_agentOn = Settings::projectVocabAgent.get();
    // Set before toggled is connected below, so showing the stored value neither writes it back
    // nor asks for consent.
    m_agent->setChecked(m_agentOn);
    m_projectsEmpty = PlainText::label(localized("modes.projectsEmpty"));
    m_projectsEmpty->setWordWrap(true);
    m_projectsEmpty->setForegroundRole(QPalette::PlaceholderText);
    section->addWidget(m_projectsEmpty);
    m_projectRows = new QVBoxLayout;
    section->addLayout(m_projectRows);
    // A removal, or the words a rescan added, that "projects.json" did not take last only
    // until the application ends.
    m_unsaved = SettingsForm::notice(
        localized("dict.unsaved"),
        SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "red");
    m_unsaved->setVisible(context.unsaved());
    section->addWidget(m_unsaved);

    auto* bottom = new QHBoxLayout;
    m_tooBroad = SettingsForm::notice(
        localized("modes.projectTooBroad"),
        SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "red");
    m_tooBroad->setVisible(false);
    auto* add = new QPushButton(localized("modes.projectAdd"));
    bottom->addWidget(m_tooBroad);
    bottom->addStretch(1);
    bottom->addWidget(add);
    section->addLayout(bottom);
    section->addWidget(SettingsForm::hint(localized("modes.projectsHint")));

    connect(m_projectAuto, &QCheckBox::toggled, this,
            [this](bool on) { m_projects->context.setAuto(on); });
    connect(m_agent, &QCheckBox::toggled, this, &ModesPane::agentToggled);
    connect(add, &QPushButton::clicked, this, &ModesPane::addProject);
    connect(&context, &ProjectContext::storeChanged, this, &ModesPane::syncProjects);
    connect(&context, &ProjectContext::activeRootChanged, this, &ModesPane::syncProjects);
    connect(&context, &ProjectContext::autoEnabledChanged, this, &ModesPane::syncProjects);
    connect(&context, &ProjectContext::pinnedChanged, this, &ModesPane::syncProjects);
    // Only the notice depends on the unsaved flag, so the project rows are not rebuilt for it.
    connect(&context, &ProjectContext::unsavedChanged, this,
            [this] { m_unsaved->setVisible(m_projects->context.unsaved()); });
    // The signals report later changes; this call draws the projects already in the store.
    syncProjects();
}

// Turning the agent off, or on once consent is stored, takes effect at once. Turning it on without
// consent puts the box back and asks; the answer arrives later in the buttonClicked handler.
// m_agentOn holds the last settled state, which is what the box goes back to meanwhile.
void ModesPane::agentToggled(bool on)
{
    if (!on || Settings::projectVocabAgentConsented.get()) {
        Settings::projectVocabAgent.set(on);
        m_agentOn = on;
        return;
    }
    // Stays off until the user consents.
    {
        // Unblocked, setChecked(false) would enter this method again with on false and write the
        // setting before the user has answered.
        const QSignalBlocker blocker(m_agent);
        m_agent->setChecked(m_agentOn);
    }
    QMessageBox* alert =
        PlainText::messageBox(QMessageBox::Question, localized("modes.agentConsentTitle"),
                              localized("modes.agentConsentBody"), this);
    // open() returns at once, so no caller is left to delete the box; it does so itself when
    // closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* ok = alert->addButton(localized("modes.agentConsentOK"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(localized("dict.cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter pressed without reading, or
    // Escape, does not give consent.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    connect(alert, &QMessageBox::buttonClicked, this, [this, ok](QAbstractButton* button) {
        if (button != ok)
            return;
        // With consent stored, later toggles take the short way at the top of agentToggled() and
        // do not ask again.
        Settings::projectVocabAgentConsented.set(true);
        Settings::projectVocabAgent.set(true);
        m_agentOn = true;
        const QSignalBlocker blocker(m_agent);
        m_agent->setChecked(true);
    });
    // Not exec(): the window's event loop, and a screen reader's calls, go on meanwhile.
    alert->open();
}

void ModesPane::addProject()
{
    const std::optional<QString> folder = m_projects->pickFolder();
    if (!folder)
        return;
    // The answer may come after the pane is gone, so the callback holds a QPointer and not a bare
    // this.
    QPointer<ModesPane> self(this);
    m_projects->context.registerFolder(*folder, [self](const std::optional<QString>& root) {
        if (!self)
            return;
        // No root means the folder was refused, and the notice shows; the next folder accepted
        // hides it again. The scan and its target both use the root handed back, which need not be
        // the folder that was picked.
        self->m_tooBroad->setVisible(!root);
        if (root)
            self->m_importer->scan(*root, VocabImport::Target::project(*root));
    });
}

// Drops all the rows and builds them again from the store. It runs for changes of the store, the
// active root, the automatic setting and the pinning, so it must not depend on what the rows
// showed before.
void ModesPane::syncProjects()
{
    ProjectContext& context = m_projects->context;
    {
        // Without the blocker, setChecked would fire toggled and send the value straight back to
        // setAuto().
        const QSignalBlocker blocker(m_projectAuto);
        m_projectAuto->setChecked(context.autoEnabled());
    }
    // takeAt gives up the layout item but not its widget, so the two are disposed of apart: the
    // item now, the row once the event loop runs again.
    while (QLayoutItem* item = m_projectRows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A row may go while its own button's click is still being delivered.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const std::optional<ProjectVocabRecord> active = context.active();
    for (const ProjectVocabRecord& record : context.store().projects) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        nameLine->addWidget(PlainText::label(record.name));
        // Projects are matched by root, since two of them can have the same name.
        if (active && active->root == record.root) {
            auto* badge = PlainText::label(localized("modes.projectActive"));
            QFont small = badge->font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            badge->setFont(small);
            badge->setStyleSheet(QStringLiteral("color: #2e9d43;"));
            nameLine->addWidget(badge);
        }
        nameLine->addStretch(1);
        lines->addLayout(nameLine);
        QLabel* detail = SettingsForm::hint(projectDetail(record));
        lines->addWidget(detail);
        auto* path = PlainText::label();
        QFont small = path->font();
        // Four fifths of the label's own size, so 10 points become 8. The elision below measures
        // with this smaller font, or the text would be cut too early.
        small.setPointSizeF(small.pointSizeF() * 0.8);
        path->setFont(small);
        path->setForegroundRole(QPalette::PlaceholderText);
        // Cutting the middle keeps both ends of the path in view within 330 pixels. The tooltip
        // and the accessible name carry the path in full.
        path->setText(QFontMetrics(small).elidedText(record.root, Qt::ElideMiddle, 330));
        PlainText::setToolTip(path, record.root);
        path->setAccessibleName(record.root);
        lines->addWidget(path);
        layout->addLayout(lines, 1);
        auto* rescan = new QPushButton(localized("modes.projectRescan"));
        // Each row has the same button text, so the accessible name adds the project's name to
        // tell them apart.
        rescan->setAccessibleName(localized("modes.projectRescanFor", record.name));
        auto* trash =
            new QPushButton(SettingsForm::icon("edit-delete", QStyle::SP_TrashIcon), QString());
        trash->setFlat(true);
        PlainText::setToolTip(trash, localized("settings.delete"));
        trash->setAccessibleName(localized("modes.projectDelete", record.name));
        layout->addWidget(rescan);
        layout->addWidget(trash);
        m_projectRows->addWidget(row);

        // Copied because the handlers outlive this loop, and removing a project changes the store
        // that the record refers to.
        const QString root = record.root;
        // The row is the context object, so both connections end with it.
        connect(rescan, &QPushButton::clicked, row,
                [this, root] { m_importer->scan(root, VocabImport::Target::project(root)); });
        connect(trash, &QPushButton::clicked, row, [this, root] {
            // No row is removed here: the store's change signal brings syncProjects(), which
            // rebuilds the list while this click is still being delivered.
            m_projects->context.update([root](ProjectVocabStore& store) { store.remove(root); });
        });
    }
    m_projectsEmpty->setVisible(context.store().projects.isEmpty());
}

// Brings the sheet into line with the importer. It is wanted during a scan and for as long as
// there are candidates. The importer can signal many times while a sheet is up, and those calls do
// nothing, because m_sheet is already set.
void ModesPane::syncSheet()
{
    const bool wanted = m_importer->scanning() || m_importer->candidates().has_value();
    QWidget* settings = window();
    // No sheet opens over a hidden settings window. The import goes on, and a later change signal
    // opens the sheet if the window is visible by then.
    if (wanted && !m_sheet && settings->isVisible()) {
        // A new presentation each time: no row starts open.
        auto* sheet = new ImportCandidatesView(*m_sheetFlow, settings);
        m_sheet = sheet;
        // Covers a sheet the user finishes. The branch below hides the sheet instead, which does
        // not emit finished, so it has to call deleteLater itself.
        connect(sheet, &QDialog::finished, sheet, &QWidget::deleteLater);
        sheet->open();
    } else if (!wanted && m_sheet) {
        // The import closed itself (its terms were added): take the sheet down quietly.
        QPointer<QWidget> sheet = m_sheet;
        // Cleared before the sheet is hidden, so a call arriving meanwhile does not take down the
        // same sheet twice.
        m_sheet = nullptr;
        sheet->disconnect(this);
        sheet->hide();
        sheet->deleteLater();
    }
}

// Builds the part that needs no projects. The other constructor finds this layout again by its
// structure and removes its last item, so the stretch has to stay at the end.
ModesPane::ModesPane(ModePrefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_prefs(prefs)
{
    QVBoxLayout* pane = SettingsForm::scrollingPane(this);

    QVBoxLayout* modes = SettingsForm::section(pane);
    m_auto = new QCheckBox(localized("modes.auto"));
    QLabel* autoHint = SettingsForm::hint(localized("modes.autoHint"));
    m_auto->setAccessibleDescription(autoHint->text());
    modes->addWidget(m_auto);
    modes->addWidget(autoHint);
    // The label and the picker share one widget so that syncModes() can hide the whole line with a
    // single call.
    m_manualLine = new QWidget;
    auto* manualLayout = new QHBoxLayout(m_manualLine);
    manualLayout->setContentsMargins(0, 0, 0, 0);
    auto* manualLabel = PlainText::label(localized("modes.manual"));
    m_manual = modePicker(manualLabel->text());
    manualLayout->addWidget(manualLabel);
    manualLayout->addStretch(1);
    manualLayout->addWidget(m_manual);
    modes->addWidget(m_manualLine);
    modes->addWidget(SettingsForm::hint(localized("modes.modesHint")));

    QVBoxLayout* rules = SettingsForm::section(pane, localized("modes.rules"));
    m_rulesEmpty = PlainText::label(localized("modes.rulesEmpty"));
    m_rulesEmpty->setWordWrap(true);
    m_rulesEmpty->setForegroundRole(QPalette::PlaceholderText);
    rules->addWidget(m_rulesEmpty);
    m_rules = new QVBoxLayout;
    rules->addLayout(m_rules);
    rules->addWidget(SettingsForm::hint(localized("modes.rulesHint")));
    pane->addStretch(1);

    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) { m_prefs.setAutoMode(on); });
    connect(m_manual, &SegmentedPicker::chosen, this,
            [this](int index) { m_prefs.setManualMode(chosen(index)); });
    connect(&m_prefs, &ModePrefs::autoModeChanged, this, &ModesPane::syncModes);
    connect(&m_prefs, &ModePrefs::manualModeChanged, this, &ModesPane::syncModes);
    connect(&m_prefs, &ModePrefs::rulesChanged, this, &ModesPane::syncRules);
    // ModePrefs loaded its values and signalled in its own constructor, before these connections
    // existed, so the first drawing is done by hand.
    syncModes();
    syncRules();
}

void ModesPane::syncModes()
{
    {
        // Without the blocker, setChecked would fire toggled, and setAutoMode() would store the
        // value and signal this method again.
        const QSignalBlocker blocker(m_auto);
        m_auto->setChecked(m_prefs.autoMode());
    }
    // The manual mode applies only while the mode does not follow the front application, so its
    // line is hidden otherwise.
    m_manualLine->setVisible(!m_prefs.autoMode());
    select(m_manual, m_prefs.manualMode());
}

// Rebuilds all the rows on each rulesChanged, which ModePrefs emits on each reload, even one that
// found nothing new.
void ModesPane::syncRules()
{
    while (QLayoutItem* item = m_rules->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A row may go while its own button's click is still being delivered.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const ModePrefs::Rule& rule : m_prefs.rules()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        names->addWidget(PlainText::label(rule.name));
        // The identifier is shown below the name because it is the key of the override; when no
        // name was found, both lines read the same.
        QLabel* id = SettingsForm::hint(rule.bundleID);
        id->setWordWrap(false);
        names->addWidget(id);
        layout->addLayout(names);
        layout->addStretch(1);
        SegmentedPicker* picker = modePicker(localized("modes.modeOf", rule.name));
        select(picker, rule.mode);
        auto* trash =
            new QPushButton(SettingsForm::icon("edit-delete", QStyle::SP_TrashIcon), QString());
        trash->setFlat(true);
        PlainText::setToolTip(trash, localized("settings.delete"));
        // The button has only an icon, so the application's name in its accessible name tells the
        // rows apart.
        trash->setAccessibleName(localized("modes.deleteRule", rule.name));
        layout->addWidget(picker);
        layout->addWidget(trash);
        m_rules->addWidget(row);

        // Copied, not referenced: the handlers below call reload(), which replaces the list that
        // rule points into while they are still running.
        const QString bundleID = rule.bundleID;
        connect(picker, &SegmentedPicker::chosen, row, [this, bundleID](int index) {
            // Starts from the stored map, not from the rows on screen, so overrides changed
            // elsewhere since the last reload are kept. Only this application's entry is replaced.
            QMap<QString, DictationMode> overrides = Settings::appModeOverrides.get();
            overrides.insert(bundleID, chosen(index));
            Settings::appModeOverrides.set(overrides);
            // Nothing watches the setting, so the reload is what brings the edit back to the pane:
            // it emits rulesChanged, and syncRules() replaces all the rows, this one included.
            m_prefs.reload();
        });
        connect(trash, &QPushButton::clicked, row, [this, bundleID] {
            QMap<QString, DictationMode> overrides = Settings::appModeOverrides.get();
            // Removing the entry ends the override altogether, whereas the picker can only change
            // its mode.
            overrides.remove(bundleID);
            Settings::appModeOverrides.set(overrides);
            m_prefs.reload();
        });
    }
    m_rulesEmpty->setVisible(m_prefs.rules().isEmpty());
}
