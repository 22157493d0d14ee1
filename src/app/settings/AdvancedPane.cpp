/*
 * Builds the pane's three sections and wires their widgets straight to the settings and to the
 * services handed in. Values flow from the settings to the widgets through reload(), which the
 * constructor runs last, once the widgets exist. In the other direction only the recording box
 * writes a setting; the buttons act on the clipboard and the recordings folder.
 */
#include "app/settings/AdvancedPane.h"

#include "app/diagnostics/DiagnosticRecorder.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/Announce.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "platform/Pasteboard.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

AdvancedPane::AdvancedPane(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    auto* pane = new QVBoxLayout(this);

    QVBoxLayout* server = SettingsForm::section(pane, localized("advanced.server"));
    m_address = new QLineEdit;
    m_address->setReadOnly(true);
    m_address->setFrame(false);
    m_address->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The section's title doubles as the field's accessible name, as the bare line edit carries no
    // label text of its own.
    m_address->setAccessibleName(localized("advanced.server"));
    server->addWidget(m_address);
    m_defaultMarker = PlainText::label(localized("advanced.serverDefault"));
    m_defaultMarker->setForegroundRole(QPalette::PlaceholderText);
    server->addWidget(m_defaultMarker);
    server->addWidget(SettingsForm::hint(localized("advanced.serverHint")));

    QVBoxLayout* report = SettingsForm::section(pane, localized("advanced.diagnostics"));
    auto* copyRow = new QHBoxLayout;
    auto* copy = new QPushButton(localized("advanced.copyDiagnostics"));
    m_copied = SettingsForm::notice(
        localized("advanced.copied"),
        SettingsForm::icon("emblem-ok-symbolic", QStyle::SP_DialogApplyButton), "green");
    // Hidden until copyDiagnostics() has put a report on the clipboard.
    m_copied->hide();
    copyRow->addWidget(copy);
    copyRow->addWidget(m_copied);
    copyRow->addStretch(1);
    report->addLayout(copyRow);
    report->addWidget(SettingsForm::hint(localized("advanced.diagnosticsHint")));

    QVBoxLayout* recording = SettingsForm::section(pane);
    m_recording = new QCheckBox(localized("advanced.diagRecording"));
    recording->addWidget(m_recording);
    QLabel* recordingHint = SettingsForm::hint(localized("advanced.diagRecordingHint"));
    // The hint is a separate label that keyboard focus does not reach, so its text is also
    // attached to the box for screen readers.
    m_recording->setAccessibleDescription(recordingHint->text());
    recording->addWidget(recordingHint);
    auto* folderRow = new QHBoxLayout;
    auto* show = new QPushButton(localized("advanced.showInFinder"));
    auto* deleteAll = new QPushButton(localized("advanced.deleteAll"));
    folderRow->addWidget(show);
    folderRow->addWidget(deleteAll);
    folderRow->addStretch(1);
    recording->addLayout(folderRow);
    pane->addStretch(1);

    connect(copy, &QPushButton::clicked, this, &AdvancedPane::copyDiagnostics);
    // toggled also fires when code changes the box, not just on a click, which is why reload() has
    // to block it.
    connect(m_recording, &QCheckBox::toggled, this,
            [](bool on) { Settings::diagnosticRecording.set(on); });
    connect(show, &QPushButton::clicked, this, [this] { m_services.folder.showInFinder(); });
    connect(deleteAll, &QPushButton::clicked, this, [this] { m_services.folder.deleteAll(); });
    reload();
}

void AdvancedPane::reload()
{
    // The address as a user may see it: credentials in a custom address stay out of sight.
    m_address->setText(Settings::serverURL.get().toString(QUrl::RemoveUserInfo));
    m_defaultMarker->setVisible(Settings::usesDefaultServer());
    // Without the blocker, setChecked() would emit toggled and write the value just read back into
    // the settings. It unblocks the box when the function returns.
    const QSignalBlocker blocker(m_recording);
    m_recording->setChecked(Settings::diagnosticRecording.get());
}

void AdvancedPane::copyDiagnostics()
{
    // Calling an empty std::function would throw, so without a report source an empty text is
    // copied instead.
    m_services.clipboard.setText(m_services.diagnostics ? m_services.diagnostics() : QString());
    m_copied->show();
    // The notice that appears is a visual sign only; the announcement gives the same words to
    // users of assistive technology.
    announce(m_services.announcer, localized("advanced.copied"));
}
