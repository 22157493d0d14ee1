/*
 * Builds the pane's widgets once and afterwards redraws their state from the store in sync(). A
 * click or choice calls the store, the store emits changed(), and sync() rebuilds the binding
 * rows, shows or hides buttons and messages, and refills the limit list; handlers therefore don't
 * update the shortcut widgets themselves. The Enter and hand-off switches bypass the store and
 * write their settings directly. The bypass switch has its own state in m_bypassOn, which turns
 * true only after the alert is confirmed. Because sync() sets widgets that also have handlers, it
 * blocks their signals while doing so.
 */
#include "app/settings/ShortcutsPane.h"

#include "app/settings/FnKeySetting.h"
#include "app/settings/SegmentedPicker.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/ShortcutStore.h"
#include "app/shell/KeyCap.h"
#include "app/shell/PlainText.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int pickerWidth = 190;
// In seconds and ascending; choices() returns them in this order when the limit is one of them.
constexpr double fixedChoices[] = {30, 60, 120, 300, 600};

QCheckBox* toggle(QVBoxLayout* rows, const char* title, const char* hintKey, QLabel** hintOut)
{
    auto* box = new QCheckBox(localized(title));
    QLabel* hint = SettingsForm::hint(localized(hintKey));
    // Ties the explanation to the switch for a screen reader, which would otherwise meet the hint
    // as an unrelated label.
    box->setAccessibleDescription(hint->text());
    rows->addWidget(box);
    rows->addWidget(hint);
    // Null when the caller has no later use for the hint; the bypass hint is asked for because
    // sync() hides and recolours it.
    if (hintOut)
        *hintOut = hint;
    return box;
}

// A refusal line: red, with its icon.
QWidget* refusal(QLabel** text)
{
    // The notice starts without text; the caller gets its label to fill in later. This relies on
    // the text label being the last QLabel found in the notice, after the one with the icon.
    QWidget* line = SettingsForm::notice(
        QString(), SettingsForm::icon("dialog-error", QStyle::SP_MessageBoxCritical), "red");
    *text = line->findChildren<QLabel*>().last();
    return line;
}

// The store has one message for both sections, and shown picks the section. After a refused
// command capture, sync() passes false for the dictation line and true for the command line, so
// the text appears once. Without a message the line is hidden whatever shown says.
void setRefusal(QWidget* line, QLabel* text, const std::optional<QString>& message, bool shown)
{
    text->setText(message.value_or(QString()));
    line->setAccessibleName(text->text());
    line->setVisible(shown && message.has_value());
}

QPushButton* stopButton()
{
    auto* stop = new QPushButton(SettingsForm::icon("media-record", QStyle::SP_MediaStop),
                                 localized("settings.pressKeys"));
    stop->setDefault(true);
    return stop;
}

// One shortcut's row: its key cap, then at the far end its mode and its delete button.
QWidget* bindingRow(const ShortcutBinding& binding, const std::function<void(TriggerMode)>& setMode,
                    const std::function<void()>& remove)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString label = binding.shortcut.label(true);
    auto* cap = new KeyCap(label);
    cap->setAccessibleName(label);
    auto* mode = new SegmentedPicker(localized("settings.modeOf", label),
                                     {localized("settings.hold"), localized("settings.toggle")});
    // Segment 0 is hold and 1 is toggle; the handler below maps the index back the same way, so
    // the order of the two labels must not change alone. Set before the connection is made, so
    // showing the mode cannot save it.
    mode->setCurrent(binding.mode == TriggerMode::hold ? 0 : 1);
    mode->setFixedWidth(pickerWidth);
    auto* trash =
        new QPushButton(SettingsForm::icon("edit-delete", QStyle::SP_TrashIcon), QString());
    trash->setFlat(true);
    PlainText::setToolTip(trash, localized("settings.delete"));
    trash->setAccessibleName(localized("settings.deleteShortcut", label));
    layout->addWidget(cap);
    layout->addStretch(1);
    layout->addWidget(mode);
    layout->addWidget(trash);
    // The callback is captured by value, because the parameter refers to a temporary that is gone
    // once the row is built. With the row as context, the connection ends when the row is deleted.
    QObject::connect(mode, &SegmentedPicker::chosen, row, [setMode](int index) {
        setMode(index == 0 ? TriggerMode::hold : TriggerMode::toggle);
    });
    QObject::connect(trash, &QPushButton::clicked, row, remove);
    return row;
}

// Empties a row layout before sync() fills it again. Deletion is deferred, so the old rows are
// hidden at once or they would show beside the new ones until the event loop runs. takeAt() gives
// up the layout item, which is deleted here separately from its widget.
void clearRows(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A row may go while its own button's click is still being delivered.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// The toggle-limit choices: the fixed five, and the limit itself when it is none of them,
// in ascending order.
QList<double> choices(double current)
{
    // A limit of 90 gives 30, 60, 90, 120, 300, 600, while 120 gives just the fixed five. The
    // current limit is thus in the list for sync() to select.
    QList<double> list(std::begin(fixedChoices), std::end(fixedChoices));
    if (!list.contains(current)) {
        list.append(current);
        std::sort(list.begin(), list.end());
    }
    return list;
}

QString durationLabel(double seconds)
{
    // A limit edited by hand into something that is no whole number of seconds still reads.
    if (!std::isfinite(seconds) || std::abs(seconds) > std::numeric_limits<int>::max())
        return localized("settings.seconds", QString::number(seconds));
    // The check above keeps this conversion within int's range; outside it the result would be
    // undefined. Whole minutes are shown as such: 120 reads as 2 minutes, while 90 leaves a
    // remainder of 30 and stays 90 seconds, as does anything under 60.
    const int n = int(std::trunc(seconds));
    if (n < 60 || n % 60 != 0)
        return localized("settings.seconds", n);
    return localized("settings.minutes", n / 60);
}

} // namespace

// Lays out the sections from top to bottom, then connects the handlers, then calls sync() for the
// first fill. The Enter and hand-off switches get their stored state before they are connected, so
// opening the pane writes no setting.
ShortcutsPane::ShortcutsPane(ShortcutStore& store, SystemPermissions* permissions, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_permissions(permissions)
    , m_bypassOn(Settings::handoffBypass.get())
{
    QVBoxLayout* pane = SettingsForm::scrollingPane(this);
    m_pane = pane;

    // The dictation shortcuts.
    QVBoxLayout* dictation = SettingsForm::section(pane);
    m_empty = PlainText::label(localized("settings.empty"));
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    dictation->addWidget(m_empty);
    // A container of its own for the binding rows, so that sync() can replace them all without
    // touching the widgets around them.
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    dictation->addWidget(m_rows);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(localized("settings.add"));
    // Shares its place with the add button: sync() shows one of the two, depending on whether a
    // dictation shortcut is being captured.
    m_stop = stopButton();
    auto* reset = new QPushButton(localized("settings.reset"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    buttons->addWidget(reset);
    dictation->addLayout(buttons);
    m_message = refusal(&m_messageText);
    dictation->addWidget(m_message);
    m_refused = refusal(&m_refusedText);
    m_refused->setObjectName(QStringLiteral("shortcutsRefused"));
    dictation->addWidget(m_refused);
    dictation->addWidget(SettingsForm::hint(localized("settings.keyHint")));

    // The command shortcut.
    QVBoxLayout* command = SettingsForm::section(pane, localized("settings.command"));
    m_commandNone = PlainText::label(localized("settings.commandNone"));
    m_commandNone->setForegroundRole(QPalette::PlaceholderText);
    command->addWidget(m_commandNone);
    m_commandRow = new QWidget;
    m_commandRowLayout = new QVBoxLayout(m_commandRow);
    m_commandRowLayout->setContentsMargins(0, 0, 0, 0);
    command->addWidget(m_commandRow);
    auto* commandButtons = new QHBoxLayout;
    m_commandChange = new QPushButton(localized("settings.commandChange"));
    m_commandStop = stopButton();
    auto* commandReset = new QPushButton(localized("settings.reset"));
    // Two reset buttons are in sight at once; a screen reader tells them apart.
    commandReset->setAccessibleName(localized("settings.resetCommand"));
    commandButtons->addWidget(m_commandChange);
    commandButtons->addWidget(m_commandStop);
    commandButtons->addStretch(1);
    commandButtons->addWidget(commandReset);
    command->addLayout(commandButtons);
    m_commandMessage = refusal(&m_commandMessageText);
    command->addWidget(m_commandMessage);
    command->addWidget(SettingsForm::hint(localized("settings.commandHint")));

    // The spoken Enter command.
    QVBoxLayout* enter = SettingsForm::section(pane);
    QCheckBox* enterOn = toggle(enter, "cmdx.enterSetting", "cmdx.enterSettingHint", nullptr);
    enterOn->setChecked(Settings::enterCommandEnabled.get());

    // The hand-off.
    QVBoxLayout* handoff = SettingsForm::section(pane);
    m_handoff = toggle(handoff, "handoff.setting", "handoff.settingHint", nullptr);
    m_handoff->setChecked(Settings::handoffEnabled.get());
    m_bypass = toggle(handoff, "handoff.bypass", "handoff.bypassHint", &m_bypassHint);

    // The toggle limit.
    QVBoxLayout* limit = SettingsForm::section(pane);
    auto* limitLine = new QHBoxLayout;
    auto* limitLabel = PlainText::label(localized("settings.maxToggle"));
    m_limit = new QComboBox;
    limitLabel->setBuddy(m_limit);
    m_limit->setAccessibleName(limitLabel->text());
    limitLine->addWidget(limitLabel);
    limitLine->addWidget(m_limit, 1);
    limit->addLayout(limitLine);
    limit->addWidget(SettingsForm::hint(localized("settings.modeHint")));

    // The Fn-key warning.
    QVBoxLayout* fn = SettingsForm::section(pane);
    // The widget that holds the section's layout, kept so that sync() can hide the warning
    // together with its button.
    m_fnSection = fn->parentWidget();
    QWidget* warning = SettingsForm::notice(
        QString(), SettingsForm::icon("dialog-warning", QStyle::SP_MessageBoxWarning), "orange");
    m_fnText = warning->findChildren<QLabel*>().last();
    m_fnText->setStyleSheet(QString()); // the text in the window's colour, the icon orange
    fn->addWidget(warning);
    auto* openKeyboard = new QPushButton(localized("settings.openKeyboard"));
    fn->addWidget(openKeyboard, 0, Qt::AlignLeft);
    // Hidden where the keyboard settings cannot be opened; the warning text itself still shows.
    if (!m_permissions || !FnKeySetting::canOpenKeyboardSettings(*m_permissions))
        openKeyboard->hide();
    pane->addStretch(1);

    connect(m_add, &QPushButton::clicked, this, [this] {
        m_store.startRecording(false);
        // A started capture has already run sync() through changed(), so the stop button is in
        // sight and the add button, which had the click, is hidden.
        m_stop->setFocus();
    });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_store.stopRecording(); });
    connect(reset, &QPushButton::clicked, this, [this] { m_store.resetDefaults(); });
    connect(m_commandChange, &QPushButton::clicked, this, [this] {
        m_store.startRecording(true);
        m_commandStop->setFocus();
    });
    connect(m_commandStop, &QPushButton::clicked, this, [this] { m_store.stopRecording(); });
    connect(commandReset, &QPushButton::clicked, this, [this] { m_store.resetCommand(); });
    connect(enterOn, &QCheckBox::toggled, this,
            [](bool on) { Settings::enterCommandEnabled.set(on); });
    connect(m_handoff, &QCheckBox::toggled, this, [this](bool on) {
        Settings::handoffEnabled.set(on);
        // Shows or hides the bypass switch and its hint, which depend on this one.
        sync();
    });
    // Toggled, not clicked: a screen reader's toggle action flips the switch without a click.
    connect(m_bypass, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            // The switch stays off until the alert is confirmed.
            const QSignalBlocker blocker(m_bypass);
            // Unblocked, this would run the handler again with false and write the setting before
            // the user has answered.
            m_bypass->setChecked(false);
            askBypass();
            return;
        }
        // Turning the bypass off takes effect at once; only turning it on asks.
        m_bypassOn = false;
        Settings::handoffBypass.set(false);
        sync();
    });
    // activated comes from the user's choice alone, so refilling the list in sync() never saves a
    // limit. The seconds are read from the item's data, not from its translated label.
    connect(m_limit, &QComboBox::activated, this, [this](int index) {
        m_store.setMaxToggleSeconds(m_limit->itemData(index).toDouble());
    });
    connect(openKeyboard, &QPushButton::clicked, this, [this] {
        if (m_permissions)
            FnKeySetting::openKeyboardSettings(*m_permissions);
    });
    connect(&m_store, &ShortcutStore::changed, this, &ShortcutsPane::sync);
    // While the History pane captures, no capture starts here.
    connect(&m_store.capture(), &ShortcutCapture::runningChanged, this, &ShortcutsPane::sync);
    sync();
}

void ShortcutsPane::addLeadingSection(QWidget* section)
{
    // Inserted at the top, so of two sections added this way the later one comes first.
    m_pane->insertWidget(0, section);
}

void ShortcutsPane::askBypass()
{
    QMessageBox* alert =
        PlainText::messageBox(QMessageBox::Warning, localized("handoff.bypassTitle"),
                              localized("handoff.bypassMessage"), this);
    // The alert is opened without waiting, so no caller is left to delete it; it deletes itself on
    // closing.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* on = alert->addButton(localized("handoff.bypassOn"), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        alert->addButton(localized("handoff.bypassCancel"), QMessageBox::RejectRole);
    // Enter and Escape both lead to cancel, so a key pressed by reflex cannot turn the bypass on.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // Buttons are told apart by pointer. Any answer but the confirming one changes nothing, as the
    // switch was already set back to off before the alert opened.
    connect(alert, &QMessageBox::buttonClicked, this, [this, on](QAbstractButton* button) {
        if (button != on)
            return;
        // Set before sync(), which copies it to the switch.
        m_bypassOn = true;
        Settings::handoffBypass.set(true);
        sync();
    });
    // Not exec(): the window's event loop, and a screen reader's calls, go on meanwhile.
    alert->open();
}

// Brings every changing widget in line with the store, m_bypassOn and the hand-off switch. It can
// run at any time and repeatedly, even from inside a click on a row it is about to replace, so it
// must not change the store or write settings.
void ShortcutsPane::sync()
{
    const bool recording = m_store.recording();
    const bool command = m_store.recordingCommand();

    clearRows(m_rowsLayout);
    for (const ShortcutBinding& binding : m_store.bindings()) {
        // Copied for the callbacks, which run long after this loop; the binding is a reference
        // into the store's list, which edits change. An id also stays right when rows before it
        // are removed, unlike a position.
        const QUuid id = binding.id;
        m_rowsLayout->addWidget(bindingRow(
            binding, [this, id](TriggerMode mode) { m_store.setMode(id, mode); },
            [this, id] { m_store.remove(id); }));
    }
    m_empty->setVisible(m_store.bindings().isEmpty());
    m_rows->setVisible(!m_store.bindings().isEmpty());
    // During a dictation capture stop replaces add. During a command capture add stays in sight
    // but is disabled below, and the command section swaps its own pair in the same way.
    m_stop->setVisible(recording && !command);
    m_add->setVisible(!(recording && !command));
    // One capture at a time in the application, this pane's or the History pane's.
    const bool capturing = m_store.capture().running();
    m_add->setEnabled(!capturing);
    setRefusal(m_message, m_messageText, m_store.message(), !command);
    // Independent of captures, so this line is shown whenever the list has entries, whichever
    // section captured last. The labels are joined into one message.
    std::optional<QString> refused;
    if (!m_store.refused().isEmpty()) {
        QStringList labels;
        for (const Shortcut& shortcut : m_store.refused())
            labels.append(shortcut.label(true));
        refused = localized("settings.desktopRefused", labels.join(QStringLiteral(", ")));
    }
    setRefusal(m_refused, m_refusedText, refused, true);

    clearRows(m_commandRowLayout);
    if (const std::optional<ShortcutBinding>& binding = m_store.commandBinding()) {
        m_commandRowLayout->addWidget(bindingRow(
            *binding,
            [this](TriggerMode mode) {
                // Takes the store's present binding rather than a copy from when the row was
                // built, so only the mode changes. The store's setter does not save, hence the
                // save() that follows.
                std::optional<ShortcutBinding> changed = m_store.commandBinding();
                if (!changed)
                    return;
                changed->mode = mode;
                m_store.setCommandBinding(changed);
                m_store.save();
            },
            [this] {
                // An empty binding means no command shortcut; once saved, the row gives way to the
                // placeholder text.
                m_store.setCommandBinding(std::nullopt);
                m_store.save();
            }));
    }
    m_commandNone->setVisible(!m_store.commandBinding());
    m_commandRow->setVisible(m_store.commandBinding().has_value());
    m_commandStop->setVisible(recording && command);
    m_commandChange->setVisible(!(recording && command));
    m_commandChange->setEnabled(!capturing);
    setRefusal(m_commandMessage, m_commandMessageText, m_store.message(), command);

    // Follows the switch on screen, which the handler has just stored when it was flipped.
    m_bypass->setVisible(m_handoff->isChecked());
    m_bypassHint->setVisible(m_handoff->isChecked());
    {
        // Unblocked, showing a confirmed bypass would count as switching it on and open the alert
        // again.
        const QSignalBlocker blocker(m_bypass);
        m_bypass->setChecked(m_bypassOn);
    }
    // Once the bypass is on, its hint turns from muted grey text into a red warning.
    m_bypassHint->setForegroundRole(m_bypassOn ? QPalette::NoRole : QPalette::PlaceholderText);
    m_bypassHint->setStyleSheet(m_bypassOn ? QStringLiteral("color: red;") : QString());

    {
        // Keeps clearing and refilling the box from sending out index changes that no user made.
        const QSignalBlocker blocker(m_limit);
        m_limit->clear();
        for (double seconds : choices(m_store.maxToggleSeconds()))
            m_limit->addItem(durationLabel(seconds), seconds);
        // Found by the exact stored value, which choices() has made sure is in the list, even for
        // an unusual limit such as 90.
        m_limit->setCurrentIndex(m_limit->findData(m_store.maxToggleSeconds()));
    }

    m_fnSection->setVisible(m_store.fnWarning());
    // Fetched anew each time, since the description can change along with the system's setting.
    m_fnText->setText(localized("settings.fnWarning", FnKeySetting::describe()));
    m_fnText->parentWidget()->setAccessibleName(m_fnText->text());
}
