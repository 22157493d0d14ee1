/*
 * Shows one row per action and keeps it matched to the keybinding the desktop holds. Bindings are
 * not cached: sync() reads them again and redraws each row from them, from the row's chosen chord
 * and refusal, and from whether a capture runs. The buttons change one of these and then call
 * sync(). A captured chord only becomes the row's choice; create() is what writes it to the
 * desktop. The shared ShortcutCapture feeds one row at a time, named by m_capturing.
 */
#include "app/settings/DesktopKeybindingsSection.h"

#include "app/settings/SettingsForm.h"
#include "app/shell/KeyCap.h"
#include "app/shell/PlainText.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/shortcuts/Accelerator.h"
#include "core/shortcuts/KeyNames.h"
#include "platform/DesktopKeybindings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// These codes share the numbering of the capture's keyCode, which goes unchanged into a Shortcut.
constexpr quint16 keyD = 2, keyC = 8, keyR = 15;
constexpr quint16 capsLockKey = 57;
const ModifierKeys superAlt{ModifierKeys::leftCommand, ModifierKeys::leftOption};

QString titleOf(const DesktopKeybindingsSection::Action& action)
{
    return localized(action.titleKey);
}

} // namespace

const std::array<DesktopKeybindingsSection::Action, 3>& DesktopKeybindingsSection::actions()
{
    // The order matters: m_rows[i] belongs to entry i here, and both arrays hold three. The id is
    // the key by which a binding is read, written and removed, so changing one would leave
    // bindings already made under the old id unfound.
    static const std::array<Action, 3> list{{
        {"toggle", "--toggle", "gnomeKeys.toggle", Shortcut(keyD, superAlt)},
        {"command-toggle", "--command-toggle", "gnomeKeys.command", Shortcut(keyC, superAlt)},
        {"revert-last", "--revert-last", "gnomeKeys.revert", Shortcut(keyR, superAlt)},
    }};
    return list;
}

QString DesktopKeybindingsSection::commandLine(const QString& executable, const char* flag)
{
    // GNOME splits the command as a shell would; a path of plain characters goes as it is.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    QString path = executable;
    // Within single quotes a shell takes everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and opens it again: /opt/it's/app becomes
    // '/opt/it'\''s/app'. A path with a space is just wrapped in quotes.
    if (!plain.match(path).hasMatch())
        path = u'\'' + path.replace(u'\'', QLatin1String("'\\''")) + u'\'';
    // The flag is appended without quoting, so it has to be a plain word like those in actions().
    return path + u' ' + QLatin1String(flag);
}

DesktopKeybindingsSection::DesktopKeybindingsSection(DesktopKeybindings& keybindings,
                                                     ShortcutCapture& capture, QString executable,
                                                     QWidget* parent)
    : QGroupBox(localized("gnomeKeys.header"), parent)
    , m_keybindings(keybindings)
    , m_capture(capture)
    , m_executable(std::move(executable))
{
    setObjectName(QStringLiteral("gnomeKeybindings"));
    auto* rows = new QVBoxLayout(this);
    rows->setSpacing(4);
    QLabel* needs = PlainText::label(localized("gnomeKeys.needs"));
    needs->setWordWrap(true);
    rows->addWidget(needs);
    QWidget* limits = SettingsForm::notice(
        localized("gnomeKeys.limits"),
        SettingsForm::icon("dialog-information", QStyle::SP_MessageBoxInformation), "");
    limits->setAccessibleName(localized("gnomeKeys.limits"));
    for (QLabel* label : limits->findChildren<QLabel*>())
        label->setStyleSheet(QString()); // the window's colour: it informs, it does not warn
    rows->addWidget(limits);
    m_unavailable = SettingsForm::hint(localized("gnomeKeys.unavailable"));
    rows->addWidget(m_unavailable);

    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Action& action = actions()[i];
        Row& row = m_rows[i];
        // The proposal stands until a capture replaces it. The choice lives in this widget only,
        // so a new section starts from the proposals again.
        row.chosen = action.proposal;
        auto* line = new QHBoxLayout;
        QLabel* title = PlainText::label(titleOf(action));
        row.cap = new KeyCap;
        row.change = new QPushButton(localized("gnomeKeys.change"));
        row.change->setAccessibleName(localized("gnomeKeys.changeOf", titleOf(action)));
        row.stop = new QPushButton(SettingsForm::icon("media-record", QStyle::SP_MediaStop),
                                   localized("settings.pressKeys"));
        row.create = new QPushButton(localized("gnomeKeys.create"));
        row.create->setAccessibleName(localized("gnomeKeys.createOf", titleOf(action)));
        row.remove = new QPushButton(localized("gnomeKeys.remove"));
        row.remove->setAccessibleName(localized("gnomeKeys.removeOf", titleOf(action)));
        line->addWidget(title);
        line->addStretch(1);
        line->addWidget(row.cap);
        line->addWidget(row.change);
        line->addWidget(row.stop);
        line->addWidget(row.create);
        line->addWidget(row.remove);
        rows->addLayout(line);
        row.message = SettingsForm::notice(
            QString(), SettingsForm::icon("dialog-error", QStyle::SP_MessageBoxCritical), "red");
        // Relies on notice() placing its text label after any icon label; sync() later writes the
        // refusal into this one.
        row.messageText = row.message->findChildren<QLabel*>().last();
        rows->addWidget(row.message);

        connect(row.change, &QPushButton::clicked, this, [this, i] { startCapture(i); });
        connect(row.stop, &QPushButton::clicked, this, [this] { stopCapture(); });
        connect(row.create, &QPushButton::clicked, this, [this, i] { create(i); });
        connect(row.remove, &QPushButton::clicked, this, [this, i] { remove(i); });
    }
    // The capture is shared, so it can start or stop for another user of it; the rows' buttons
    // must follow then too.
    connect(&m_capture, &ShortcutCapture::runningChanged, this, &DesktopKeybindingsSection::sync);
    sync();
}

DesktopKeybindingsSection::~DesktopKeybindingsSection()
{
    // The client given to begin() holds a pointer to this section, so the capture must let go of
    // it before the section is gone.
    m_capture.end(this);
}

void DesktopKeybindingsSection::sync()
{
    const bool available = m_keybindings.available();
    m_unavailable->setVisible(!available);
    const bool capturing = m_capture.running();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const std::optional<DesktopKeybindings::Binding> ours =
            m_keybindings.read(QLatin1String(actions()[i].id));
        // Ours as GNOME holds it; one edited there into something we cannot read shows as
        // written.
        const std::optional<Shortcut> bound =
            ours ? Accelerator::toShortcut(ours->accelerator) : std::nullopt;
        const QString label =
            ours ? (bound ? bound->label(false) : ours->accelerator) : row.chosen.label(false);
        row.cap->setText(label);
        row.cap->setAccessibleName(label);
        // An empty m_capturing equals no index, so without a capture this is false for each row.
        const bool here = m_capturing == i;
        // An unbound row offers Change and Create, a bound one Remove. While a row captures, Stop
        // takes the place of Change, and Create stays visible but disabled.
        row.change->setVisible(!ours && !here);
        row.change->setEnabled(available && !capturing);
        row.stop->setVisible(here);
        row.create->setVisible(!ours);
        row.create->setEnabled(available && !capturing);
        row.remove->setVisible(ours.has_value());
        row.remove->setEnabled(!capturing);
        row.messageText->setText(row.refusal.value_or(QString()));
        row.message->setAccessibleName(row.messageText->text());
        row.message->setVisible(row.refusal.has_value());
    }
}

void DesktopKeybindingsSection::create(size_t index)
{
    Row& row = m_rows[index];
    const Action& action = actions()[index];
    const std::optional<QString> accelerator = Accelerator::fromShortcut(row.chosen);
    // Cleared before the attempt, so a message from an earlier try does not outlive a success.
    row.refusal.reset();
    if (!accelerator)
        row.refusal = localized("gnomeKeys.needsModifier");
    else if (!m_keybindings.write(QLatin1String(action.id),
                                  {localized("gnomeKeys.entryName", titleOf(action)),
                                   commandLine(m_executable, action.flag), *accelerator}))
        row.refusal = localized("gnomeKeys.notWritten");
    // sync() goes first because it decides which buttons are visible. On success it hides the
    // Create button just clicked, so focus moves to Remove; after a refusal it goes to Change,
    // where another chord can be picked.
    sync();
    (row.refusal ? row.change : row.remove)->setFocus();
}

void DesktopKeybindingsSection::remove(size_t index)
{
    Row& row = m_rows[index];
    row.refusal.reset();
    if (!m_keybindings.remove(QLatin1String(actions()[index].id)))
        row.refusal = localized("gnomeKeys.notWritten");
    sync();
    // Once the binding is gone, the clicked Remove button is hidden and Create is back. The key
    // cap then shows the row's chosen chord again, which may differ from the removed one if that
    // was edited in GNOME.
    row.create->setFocus();
}

void DesktopKeybindingsSection::startCapture(size_t index)
{
    const bool started = m_capture.begin(
        this, ShortcutCapture::Client{
                  .keyPressed =
                      [this](quint16 keyCode, ModifierKeys modifiers, bool isRepeat) {
                          // Caps Lock and auto-repeat never count as a choice. The last test
                          // guards the dereference below, as m_capturing is set only after begin()
                          // has returned.
                          if (isRepeat || keyCode == capsLockKey || !m_capturing)
                              return;
                          Row& row = m_rows[*m_capturing];
                          // Left and right are dropped because a GNOME accelerator such as
                          // <Super><Alt>d does not tell the sides apart.
                          const ModifierKeys mods = modifiers.sideless();
                          // Escape alone cancels and leaves the chosen chord as it was; Escape
                          // with a modifier goes on as a possible chord.
                          if (keyCode == KeyNames::escape && mods.isEmpty()) {
                              stopCapture();
                              return;
                          }
                          const Shortcut shortcut(keyCode, mods);
                          // A chord that has no accelerator form is refused but the capture keeps
                          // running, so the user can press another at once.
                          if (!Accelerator::fromShortcut(shortcut)) {
                              row.refusal = localized("gnomeKeys.needsModifier");
                              sync();
                              return;
                          }
                          row.chosen = shortcut;
                          row.refusal.reset();
                          stopCapture();
                      },
                  .modifiersReleased = {},
              });
    // When the capture is refused, no row is marked as capturing and the earlier choice and
    // message stay.
    if (!started)
        return;
    m_capturing = index;
    m_rows[index].refusal.reset();
    // Needed even if begin() already led to a sync() through runningChanged, since m_capturing was
    // not set at that point and the row would lack its Stop button.
    sync();
    m_rows[index].stop->setFocus();
}

void DesktopKeybindingsSection::stopCapture()
{
    // The index is kept for the focus move and cleared before end(), so a sync() set off by
    // runningChanged already draws the row as idle. With no row capturing, focus is left alone.
    const std::optional<size_t> was = m_capturing;
    m_capturing.reset();
    m_capture.end(this);
    sync();
    if (was)
        m_rows[*was].create->setFocus();
}
