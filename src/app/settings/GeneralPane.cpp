/*
 * Builds a settings pane of check boxes and pickers over a GeneralPrefs object. A user's change
 * goes from a widget's signal to a setter of GeneralPrefs, whose changed signal runs sync(), which
 * writes the model's state back into the widgets. A value altered elsewhere therefore reaches the
 * pane by the same path. The constructor creates the widgets and connections first and calls
 * sync() last, because sync() touches nearly all of them.
 */
#include "app/settings/GeneralPane.h"

#include "app/settings/GeneralPrefs.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A null hintKey gives a bare check box. Otherwise the hint below it doubles as the box's
// accessible description, so a screen reader gets the same words as the eye.
QCheckBox* toggle(QVBoxLayout* rows, const char* title, const char* hintKey)
{
    auto* box = new QCheckBox(localized(title));
    rows->addWidget(box);
    if (hintKey) {
        QLabel* hint = SettingsForm::hint(localized(hintKey));
        box->setAccessibleDescription(hint->text());
        rows->addWidget(hint);
    }
    return box;
}

// The caller fills the combo box. hintKey is looked up without a null test, so unlike toggle()
// each picker needs a hint.
QComboBox* picker(QGridLayout* rows, const char* title, const char* hintKey)
{
    auto* label = PlainText::label(localized(title));
    auto* combo = new QComboBox;
    label->setBuddy(combo);
    combo->setAccessibleName(label->text());
    QLabel* hint = SettingsForm::hint(localized(hintKey));
    combo->setAccessibleDescription(hint->text());
    SettingsForm::addField(rows, label, combo, hint);
    return combo;
}

} // namespace

GeneralPane::GeneralPane(GeneralPrefs& prefs, bool pillShown, QWidget* parent)
    : QWidget(parent)
    , m_prefs(prefs)
{
    auto* pane = new QVBoxLayout(this);

    QVBoxLayout* login = SettingsForm::section(pane);
    m_launch = toggle(login, "general.launchAtLogin", nullptr);
    m_approvalHint = SettingsForm::hint(localized("general.launchAtLoginApproval"));
    login->addWidget(m_approvalHint);
    m_openLoginItems = new QPushButton(localized("general.openLoginItems"));
    login->addWidget(m_openLoginItems, 0, Qt::AlignLeft);
    m_launchFailed = SettingsForm::notice(
        localized("general.launchAtLoginFailed"),
        SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "red");
    login->addWidget(m_launchFailed);
    // The desktop's autostart needs no approval, so the button has nowhere to go; it shows
    // only should a login-item service ever ask.
    m_openLoginItems->setEnabled(false);

    QVBoxLayout* behaviour = SettingsForm::section(pane);
    m_cleanup = toggle(behaviour, "general.cleanup", "general.cleanupHint");
    m_duck = toggle(behaviour, "general.duck", "general.duckHint");
    m_overlay = toggle(behaviour, "general.overlay",
                       pillShown ? "general.overlayHint" : "general.overlayUnavailable");
    // A disabled box cannot be toggled by the user, so nothing overwrites the stored value, while
    // sync() still shows it.
    m_overlay->setEnabled(pillShown);

    QGridLayout* input = SettingsForm::fields(SettingsForm::section(pane));
    m_language = picker(input, "general.language", "general.languageHint");
    // The item data is the raw form of the language: the activated handler turns it back with
    // fromRaw, and sync() finds it with toRaw. A language without an item here would make findData
    // return -1 and leave the box with nothing selected.
    m_language->addItem(localized("general.languageKo"), QStringLiteral("ko"));
    m_language->addItem(localized("general.languageJa"), QStringLiteral("ja"));
    m_mic = picker(input, "general.mic", "general.micHint");
    pane->addStretch(1);

    connect(m_launch, &QCheckBox::toggled, this,
            [this](bool on) { m_prefs.changeLaunchAtLogin(on); });
    connect(m_cleanup, &QCheckBox::toggled, this, [this](bool on) { m_prefs.setCleanup(on); });
    connect(m_duck, &QCheckBox::toggled, this, [this](bool on) { m_prefs.setDuck(on); });
    connect(m_overlay, &QCheckBox::toggled, this, [this](bool on) { m_prefs.setOverlay(on); });
    // activated comes from a user's choice and not from setCurrentIndex, so refilling the box in
    // sync() stores nothing.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        if (const auto language =
                fromRaw<DictationLanguage>(m_language->itemData(index).toString()))
            m_prefs.setLanguage(*language);
    });
    connect(m_mic, &QComboBox::activated, this,
            [this](int index) { m_prefs.setMicUID(m_mic->itemData(index).toString()); });
    connect(&m_prefs, &GeneralPrefs::changed, this, &GeneralPane::sync);
    sync();
}

void GeneralPane::sync()
{
    // toggled fires on setChecked as well. Without the blockers a refresh would call the setters
    // again, and for m_launch that would be a new attempt to register the login item.
    const QSignalBlocker b0(m_launch), b1(m_cleanup), b2(m_duck), b3(m_overlay), b4(m_language),
        b5(m_mic);
    m_launch->setChecked(m_prefs.launchAtLogin());
    m_approvalHint->setVisible(m_prefs.launchNeedsApproval());
    m_openLoginItems->setVisible(m_prefs.launchNeedsApproval());
    m_launchFailed->setVisible(m_prefs.launchFailed());
    m_cleanup->setChecked(m_prefs.cleanup());
    m_duck->setChecked(m_prefs.duck());
    m_overlay->setChecked(m_prefs.overlay());
    m_language->setCurrentIndex(m_language->findData(toRaw(m_prefs.language())));

    // Rebuilt on each change, since devices come and go. The first item carries an empty string,
    // which is how GeneralPrefs marks the system's default input.
    m_mic->clear();
    m_mic->addItem(
        localized("general.micSystem", m_prefs.systemMic().value_or(QStringLiteral("—"))),
        QString());
    bool found = false;
    for (const InputDevice& device : m_prefs.mics()) {
        m_mic->addItem(device.name, device.uid);
        found = found || device.uid == m_prefs.micUID();
    }
    // A chosen microphone that is unplugged stays chosen, and says so.
    if (!m_prefs.micUID().isEmpty() && !found)
        m_mic->addItem(localized("general.micMissing"), m_prefs.micUID());
    m_mic->setCurrentIndex(m_mic->findData(m_prefs.micUID()));
}
