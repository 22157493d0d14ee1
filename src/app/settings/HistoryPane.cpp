/*
 * Lays out the controls for the insertion history and the revert shortcut, and redraws them from
 * the history controller. Clicks change the controller, and for the shortcut its stored setting
 * too; the controller's signals lead back to sync(), which works out what is shown and enabled.
 * The cleared notice hangs on m_cleared, which lives here and not in the controller, so the
 * handlers that alter it call sync() themselves.
 */
#include "app/settings/HistoryPane.h"

#include "app/history/HistoryController.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/Announce.h"
#include "app/shell/KeyCap.h"
#include "app/shell/PlainText.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

HistoryPane::HistoryPane(HistoryController& history, Announcer& announcer, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_announcer(announcer)
{
    auto* pane = new QVBoxLayout(this);

    QVBoxLayout* keeping = SettingsForm::section(pane);
    m_keep = new QCheckBox(localized("hist.keep"));
    keeping->addWidget(m_keep);
    QLabel* keepHint = SettingsForm::hint(localized("hist.keepHint"));
    m_keep->setAccessibleDescription(keepHint->text());
    keeping->addWidget(keepHint);
    auto* clearRow = new QHBoxLayout;
    m_clear = new QPushButton(localized("hist.clear"));
    m_clearedLabel = SettingsForm::notice(
        localized("hist.cleared"),
        SettingsForm::icon("emblem-ok-symbolic", QStyle::SP_DialogApplyButton), "green");
    m_count = PlainText::label();
    m_count->setForegroundRole(QPalette::PlaceholderText);
    clearRow->addWidget(m_clear);
    clearRow->addWidget(m_clearedLabel);
    clearRow->addWidget(m_count);
    clearRow->addStretch(1);
    keeping->addLayout(clearRow);

    QVBoxLayout* shortcut = SettingsForm::section(pane, localized("hist.shortcut"));
    auto* shortcutRow = new QHBoxLayout;
    m_none = PlainText::label(localized("hist.shortcutNone"));
    m_none->setForegroundRole(QPalette::PlaceholderText);
    m_keyCap = new KeyCap;
    m_delete = new QPushButton(SettingsForm::icon("edit-delete", QStyle::SP_TrashIcon), QString());
    m_delete->setFlat(true);
    PlainText::setToolTip(m_delete, localized("settings.delete"));
    shortcutRow->addWidget(m_none);
    shortcutRow->addWidget(m_keyCap);
    shortcutRow->addStretch(1);
    shortcutRow->addWidget(m_delete);
    shortcut->addLayout(shortcutRow);
    auto* buttonRow = new QHBoxLayout;
    m_change = new QPushButton(localized("hist.shortcutChange"));
    m_pressKeys = new QPushButton(SettingsForm::icon("media-record", QStyle::SP_MediaPlay),
                                  localized("settings.pressKeys"));
    m_pressKeys->setDefault(true);
    auto* reset = new QPushButton(localized("settings.reset"));
    buttonRow->addWidget(m_change);
    buttonRow->addWidget(m_pressKeys);
    buttonRow->addStretch(1);
    buttonRow->addWidget(reset);
    shortcut->addLayout(buttonRow);
    m_message = PlainText::label();
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: red;"));
    shortcut->addWidget(m_message);
    shortcut->addWidget(SettingsForm::hint(localized("hist.shortcutHint")));
    pane->addStretch(1);

    // Toggling also ends the cleared notice, so the count can come back if history is kept.
    connect(m_keep, &QCheckBox::toggled, this, [this](bool on) {
        m_history.setKeepHistory(on);
        m_cleared = false;
        sync();
    });
    // No controller signal reports m_cleared, so the notice needs this explicit sync(). The
    // announcement gives the same text to those who cannot see the notice.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_history.clear();
        m_cleared = true;
        sync();
        announce(m_announcer, localized("hist.cleared"));
    });
    // The setting and the controller each hold the shortcut, so both are emptied: the first for
    // later runs, the second for this one. Clearing the message first drops an error that belonged
    // to the old shortcut.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_history.setShortcutMessage(std::nullopt);
        Settings::revertShortcut.set(std::nullopt);
        m_history.setRevertShortcut(std::nullopt);
    });
    // While recording, sync() hides the Change button and shows this other one in its place. Focus
    // moves along with it, or it would be left on a hidden button.
    connect(m_change, &QPushButton::clicked, this, [this] {
        m_history.startRecordingShortcut();
        m_pressKeys->setFocus();
    });
    connect(m_pressKeys, &QPushButton::clicked, this,
            [this] { m_history.stopRecordingShortcut(); });
    // Works like deletion, but puts the default shortcut in both places.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_history.setShortcutMessage(std::nullopt);
        Settings::revertShortcut.set(Settings::defaultRevertShortcut());
        m_history.setRevertShortcut(Settings::defaultRevertShortcut());
    });
    // The loop compiles because the four signals have the same type. One with other parameters
    // needs a connect of its own.
    for (auto signal :
         {&HistoryController::historyChanged, &HistoryController::revertShortcutChanged,
          &HistoryController::recordingShortcutChanged, &HistoryController::shortcutMessageChanged})
        connect(&m_history, signal, this, &HistoryPane::sync);
    // While the Shortcuts pane captures, no capture starts here.
    connect(&m_history.capture(), &ShortcutCapture::runningChanged, this, &HistoryPane::sync);
    sync();
}

// Called whether or not a recording is under way.
void HistoryPane::hideEvent(QHideEvent* event)
{
    m_history.stopRecordingShortcut();
    QWidget::hideEvent(event);
}

void HistoryPane::sync()
{
    const InsertionHistory& history = m_history.history();
    {
        // Without the blocker, setChecked would fire toggled, whose handler sets the history
        // option again, drops m_cleared and calls sync() from within itself.
        const QSignalBlocker blocker(m_keep);
        m_keep->setChecked(history.keeps());
    }
    m_clear->setEnabled(!history.entries().isEmpty());
    m_clearedLabel->setVisible(m_cleared);
    m_count->setText(localizedCount("hist.count", history.entries().size()));
    // The count gives way to the cleared notice beside it, and is left out when no history is
    // kept.
    m_count->setVisible(!m_cleared && history.keeps());

    const std::optional<Shortcut> shortcut = m_history.revertShortcut();
    m_none->setVisible(!shortcut);
    m_keyCap->setVisible(shortcut.has_value());
    m_delete->setVisible(shortcut.has_value());
    if (shortcut) {
        const QString label = shortcut->label(true);
        m_keyCap->setText(label);
        m_keyCap->setAccessibleName(label);
        // The button has only an icon, so its accessible name says which shortcut it deletes. It
        // is renewed here because the shortcut can change.
        m_delete->setAccessibleName(localized("settings.deleteShortcut", label));
    }
    const bool capturing = m_history.recordingShortcut();
    m_change->setVisible(!capturing);
    // One capture at a time in the application, this pane's or the Shortcuts pane's.
    m_change->setEnabled(!m_history.capture().running());
    m_pressKeys->setVisible(capturing);
    const std::optional<QString> message = m_history.shortcutMessage();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}
