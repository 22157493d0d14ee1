#include "app/settings/ModesPane.h"

#include "app/dictation/DictationFlow.h"
#include "app/settings/ModePrefs.h"
#include "app/settings/SegmentedPicker.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int pickerWidth = 190;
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

DictationMode chosen(int index)
{
    return allModes[index == 0 ? 0 : 1];
}

} // namespace

ModesPane::ModesPane(ModePrefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_prefs(prefs)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* pane = new QVBoxLayout(content);

    QVBoxLayout* modes = SettingsForm::section(pane);
    m_auto = new QCheckBox(localized("modes.auto"));
    QLabel* autoHint = SettingsForm::hint(localized("modes.autoHint"));
    m_auto->setAccessibleDescription(autoHint->text());
    modes->addWidget(m_auto);
    modes->addWidget(autoHint);
    m_manualLine = new QWidget;
    auto* manualLayout = new QHBoxLayout(m_manualLine);
    manualLayout->setContentsMargins(0, 0, 0, 0);
    auto* manualLabel = new QLabel(localized("modes.manual"));
    m_manual = modePicker(manualLabel->text());
    manualLayout->addWidget(manualLabel);
    manualLayout->addStretch(1);
    manualLayout->addWidget(m_manual);
    modes->addWidget(m_manualLine);
    modes->addWidget(SettingsForm::hint(localized("modes.modesHint")));

    QVBoxLayout* rules = SettingsForm::section(pane, localized("modes.rules"));
    m_rulesEmpty = new QLabel(localized("modes.rulesEmpty"));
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
    syncModes();
    syncRules();
}

void ModesPane::syncModes()
{
    {
        const QSignalBlocker blocker(m_auto);
        m_auto->setChecked(m_prefs.autoMode());
    }
    m_manualLine->setVisible(!m_prefs.autoMode());
    select(m_manual, m_prefs.manualMode());
}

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
        names->addWidget(new QLabel(rule.name));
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
        trash->setToolTip(localized("settings.delete"));
        trash->setAccessibleName(localized("modes.deleteRule", rule.name));
        layout->addWidget(picker);
        layout->addWidget(trash);
        m_rules->addWidget(row);

        const QString bundleID = rule.bundleID;
        connect(picker, &SegmentedPicker::chosen, row, [this, bundleID](int index) {
            QMap<QString, DictationMode> overrides = Settings::appModeOverrides.get();
            overrides.insert(bundleID, chosen(index));
            Settings::appModeOverrides.set(overrides);
            m_prefs.reload();
        });
        connect(trash, &QPushButton::clicked, row, [this, bundleID] {
            QMap<QString, DictationMode> overrides = Settings::appModeOverrides.get();
            overrides.remove(bundleID);
            Settings::appModeOverrides.set(overrides);
            m_prefs.reload();
        });
    }
    m_rulesEmpty->setVisible(m_prefs.rules().isEmpty());
}
