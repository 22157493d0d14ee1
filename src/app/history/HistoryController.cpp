#include "app/history/HistoryController.h"

#include "app/dictation/TextInserter.h"
#include "app/shell/Announce.h"
#include "app/shell/StringsBundle.h"
#include "core/common/Log.h"
#include "core/settings/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QMutex>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A title that shows "&" as it is instead of taking it for a menu accelerator.
QString menuText(const QString& title)
{
    QString escaped = title;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::optional<QUuid> rowId(const QAction* item)
{
    if (!item || !item->data().canConvert<QUuid>())
        return std::nullopt;
    const QUuid id = item->data().value<QUuid>();
    if (id.isNull())
        return std::nullopt;
    return id;
}

// Bytes that decode to the empty list because they hold no rows, not because they are bad.
bool isEmptyArray(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError && document.isArray() &&
           document.array().isEmpty();
}

QString describe(const LastInsertionRule::Decision& decision)
{
    if (const auto* refuse = std::get_if<LastInsertionRule::Decision::Refuse>(&decision.value))
        return LastInsertionRule::name(refuse->reason);
    const auto& replace = std::get<LastInsertionRule::Decision::Replace>(decision.value);
    return QStringLiteral("replace(location: %1, length: %2)")
        .arg(replace.location)
        .arg(replace.length);
}

} // namespace

QString HistoryController::fileURL()
{
    static const QString url = [] {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            base = QDir::homePath() + QLatin1String("/.local/share");
        return base + QLatin1String("/dev.ombrix.mac/history.json");
    }();
    return url;
}

std::optional<AtomicFileError> HistoryController::write(const QByteArray& data, const QString& url)
{
    return AtomicFile::write(url, data);
}

std::optional<AtomicFileError> HistoryController::write(const QJsonDocument& document,
                                                        const QString& url)
{
    return AtomicFile::write(url, document.toJson(QJsonDocument::Compact));
}

HistoryController::HistoryController(Services services, QString filePath, QObject* parent)
    : QObject(parent)
    , services(services)
    , path(std::move(filePath))
    , history_(load())
    , revertShortcut_(Settings::revertShortcut())
{
    if (!history_.keeps()) {
        // Not kept: whatever a previous run left goes now (a link is removed, not followed).
        ::unlink(QFile::encodeName(path).constData());
        unreadablePending = false;
    }
}

struct HistoryController::MonitorLink
{
    QMutex mutex;
    HistoryController* target = nullptr;
};

HistoryController::~HistoryController()
{
    if (monitorLink) {
        QMutexLocker locker(&monitorLink->mutex);
        monitorLink->target = nullptr;
    }
}

InsertionHistory HistoryController::load()
{
    const bool keep = Settings::keepHistory();
    if (!keep)
        return InsertionHistory(false, {});

    const auto read = AtomicFile::read(path, maxFileBytes);
    if (const auto* failure = std::get_if<AtomicFileReadError>(&read)) {
        if (failure->kind == AtomicFileReadError::Kind::missing)
            return InsertionHistory(true, {});
        qCWarning(logHistory, "기록 파일을 읽을 수 없어 빈 기록으로 시작: %s",
                  qUtf8Printable(failure->description()));
    } else {
        const QByteArray& bytes = std::get<QByteArray>(read);
        QList<HistoryEntry> rows = InsertionHistory::entries(bytes);
        if (!rows.isEmpty() || isEmptyArray(bytes))
            return InsertionHistory(true, std::move(rows));
        qCWarning(logHistory, "기록 파일이 손상되어 빈 기록으로 시작: %s", qUtf8Printable(path));
    }
    unreadablePending = !moveAsideUnreadable();
    return InsertionHistory(true, {});
}

bool HistoryController::moveAsideUnreadable()
{
    const auto moved = AtomicFile::moveAside(path);
    if (const auto* failure = std::get_if<AtomicFileError>(&moved)) {
        qCCritical(logHistory, "읽을 수 없는 기록 파일을 옮기지 못함: %s",
                   qUtf8Printable(failure->description()));
        return false;
    }
    if (const auto& aside = std::get<std::optional<QString>>(moved))
        qCWarning(logHistory, "읽을 수 없는 기록 파일을 옮겨 둠: %s", qUtf8Printable(*aside));
    return true;
}

void HistoryController::save()
{
    const std::optional<QByteArray> data = history_.fileData();
    if (unreadablePending && data) {
        // The unreadable file is the user's only copy of older rows: never write over it.
        if (!moveAsideUnreadable()) {
            qCCritical(logHistory, "기록 저장 실패: %s",
                       "the unreadable history file could not be moved aside");
            return;
        }
        unreadablePending = false;
    }
    if (data) {
        if (const auto error = write(*data, path))
            qCCritical(logHistory, "기록 저장 실패: %s", qUtf8Printable(error->description()));
        return;
    }
    const QByteArray encoded = QFile::encodeName(path);
    if (::unlink(encoded.constData()) != 0 && errno != ENOENT) {
        qCCritical(logHistory, "기록 저장 실패: %s: %s", qUtf8Printable(path),
                   std::strerror(errno));
        return;
    }
    unreadablePending = false;
}

void HistoryController::setRevertShortcut(const std::optional<Shortcut>& shortcut)
{
    if (revertShortcut_ == shortcut)
        return;
    revertShortcut_ = shortcut;
    Q_EMIT revertShortcutChanged();
}

void HistoryController::setShortcutMessage(const std::optional<QString>& message)
{
    if (shortcutMessage_ == message)
        return;
    shortcutMessage_ = message;
    Q_EMIT shortcutMessageChanged();
}

void HistoryController::attach(TextInserter* textInserter, OverlayPort* pill)
{
    inserter = textInserter;
    overlay = pill;
    startKeyMonitor();
}

void HistoryController::record(const FinalResult& result, bool inserted)
{
    const QDateTime at = now();
    history_.add(
        HistoryEntry{QUuid::createUuid(), result.text, result.raw, result.polished, at, inserted});
    // A new result ends the editing of the previous one.
    last.reset();
    undo.reset();
    if (inserted && inserter) {
        if (const auto pid = frontPID())
            last = LastInsertion{inserter->lastPrefix, result.text, result.raw, *pid, at};
    }
    save();
    Q_EMIT historyChanged();
}

void HistoryController::clear()
{
    history_.clear();
    last.reset();
    undo.reset();
    save();
    Q_EMIT historyChanged();
}

void HistoryController::setKeepHistory(bool on)
{
    Settings::setKeepHistory(on);
    history_.setKeeps(on);
    save();
    Q_EMIT historyChanged();
}

// ---- menu

void HistoryController::addMenuItems(QMenu* menu)
{
    auto* item = new QAction(localized("hist.menu"), menu);
    auto* submenu = new QMenu;
    submenu->setToolTipsVisible(true);
    item->setMenu(submenu);
    // The shell clears its menu before each rebuild, which deletes the item; the submenu
    // has no parent and goes with it.
    connect(item, &QObject::destroyed, submenu, [submenu] { delete submenu; });

    const QList<HistoryEntry>& rows = history_.entries();
    if (rows.isEmpty()) {
        submenu->addAction(localized("menu.copyEmpty"))->setEnabled(false);
    } else {
        submenu->addAction(localized("hist.menuHint"))->setEnabled(false);
        submenu->addSeparator();
        for (const HistoryEntry& row : rows) {
            QString title = InsertionHistory::menuTitle(row.text, menuTitleLength);
            if (!row.inserted)
                title = localized("hist.notInserted", title);
            QAction* main = submenu->addAction(menuText(title));
            main->setData(QVariant::fromValue(row.id));
            main->setToolTip(row.text);
            connect(main, &QAction::triggered, this, [this, main] { reinsertText(main); });
            // The raw transcript as a second item; where it equals the text it would only
            // repeat the item above.
            if (row.raw != row.text) {
                QAction* raw = submenu->addAction(menuText(localized(
                    "hist.rawItem", InsertionHistory::menuTitle(row.raw, menuTitleLength))));
                raw->setData(QVariant::fromValue(row.id));
                raw->setToolTip(row.raw);
                connect(raw, &QAction::triggered, this, [this, raw] { reinsertRaw(raw); });
            }
        }
    }
    menu->addAction(item);

    const QString revertTitle = revertShortcut_
                                    ? localized("hist.revertWithKey", revertShortcut_->label(true))
                                    : localized("hist.revert");
    auto* revert = new QAction(revertTitle, menu);
    // The editing window is not consulted: past it, the revert leaves the raw text on the
    // clipboard.
    revert->setEnabled(last && last->body != last->raw);
    connect(revert, &QAction::triggered, this, &HistoryController::revertFromMenu);
    menu->addAction(revert);
}

void HistoryController::reinsertText(const QAction* item)
{
    reinsert(rowId(item), false);
}

void HistoryController::reinsertRaw(const QAction* item)
{
    reinsert(rowId(item), true);
}

void HistoryController::reinsert(std::optional<QUuid> id, bool raw)
{
    if (!id)
        return;
    const QList<HistoryEntry>& rows = history_.entries();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const HistoryEntry& e) { return e.id == *id; });
    if (row == rows.end())
        return;
    const QString text = raw ? row->raw : row->text;
    const QString rowRaw = row->raw;
    QTimer::singleShot(menuActionDelayMs, this, [this, text, rowRaw] {
        if (!inserter)
            return;
        switch (inserter->insert(text)) {
        case TextInserter::Result::inserted:
            undo.reset();
            if (const auto pid = frontPID())
                last = LastInsertion{inserter->lastPrefix, text, rowRaw, *pid, now()};
            else
                last.reset();
            break;
        case TextInserter::Result::secureInput:
            error("hist.secureSkipped");
            break;
        case TextInserter::Result::noAccessibility:
            error("fail.axOff"); // the text is on the clipboard
            break;
        case TextInserter::Result::empty:
            break;
        }
    });
}

void HistoryController::revertFromMenu()
{
    QTimer::singleShot(menuActionDelayMs, this, [this] { revertLast(); });
}

// ---- notices

void HistoryController::notice(const char* key, bool ok)
{
    const QString text = localized(key);
    if (overlay)
        overlay->showNotice(text, ok, noticeSeconds);
    announce(services.announcer, text);
}

void HistoryController::error(const char* key)
{
    const QString text = localized(key);
    if (overlay)
        overlay->showError(text);
    announce(services.announcer, text);
}

// ---- the focused text

std::optional<qint32> HistoryController::frontPID() const
{
    const std::optional<RunningApp> front = services.frontApp.frontmostApplication();
    // A window that does not tell its process is no application to tie an edit to.
    if (!front || front->pid == 0)
        return std::nullopt;
    return qint32(front->pid);
}

std::optional<HistoryController::FocusedText> HistoryController::focusedText()
{
    Accessibility& a11y = services.accessibility;
    const QDeadlineTimer deadline(accessibilityBudgetMs);
    if (!a11y.isTrusted(deadline))
        return std::nullopt;
    const auto element = a11y.focusedElement(deadline);
    if (!element)
        return std::nullopt;
    const auto pid = a11y.processId(*element, deadline);
    if (!pid)
        return std::nullopt;
    const auto range = a11y.selectedRange(*element, deadline);
    if (!range)
        return std::nullopt;
    return FocusedText{*element, *pid, *range};
}

HistoryController::Situation HistoryController::situation()
{
    Situation s;
    const std::optional<qint32> front = frontPID();
    s.focus = focusedText();
    if (s.focus) {
        s.selection = LastInsertionRule::Selection{s.focus->range.location, s.focus->range.length};
        // Only an element of the front application counts; anything else is another app.
        if (front && *front == s.focus->pid)
            s.frontPID = front;
    }
    return s;
}

bool HistoryController::select(const FocusedText& focus, qsizetype location, qsizetype length)
{
    Accessibility& a11y = services.accessibility;
    const TextRange wanted{location, length};
    if (!a11y.setSelection(focus.element, wanted, QDeadlineTimer(accessibilityBudgetMs)))
        return false;
    // An application may take the request and select something else: that refuses the edit.
    return a11y.selectedRange(focus.element, QDeadlineTimer(accessibilityBudgetMs)) == wanted;
}

// ---- editing

bool HistoryController::edit(const std::optional<QString>& to)
{
    if (!inserter || !last)
        return false;
    const Situation s = situation();
    const QDateTime at = now();
    const LastInsertionRule::Decision decision = LastInsertionRule::decide(
        last, at, s.frontPID, s.selection,
        [&](qsizetype location, qsizetype length) -> std::optional<QString> {
            if (!s.focus)
                return std::nullopt;
            return services.accessibility.text(s.focus->element, {location, length},
                                               QDeadlineTimer(accessibilityBudgetMs));
        });

    const auto* replace = std::get_if<LastInsertionRule::Decision::Replace>(&decision.value);
    if (s.focus && replace && select(*s.focus, replace->location, replace->length)) {
        const QString replacement = to ? last->prefix + *to : QString();
        if (!replacement.isEmpty()) {
            inserter->paste(replacement);
            undo = EditUndo{EditUndo::Replaced{last->body}};
            last->body = *to;
            last->at = at;
        } else {
            inserter->sendKey(keyDelete, 0);
            LastInsertion deleted = *last;
            deleted.at = at;
            undo = EditUndo{EditUndo::Deleted{deleted, replace->location}};
            last.reset();
        }
        return true;
    }
    qCInfo(logHistory, "방금 넣은 글을 바꾸지 않음: %s", qUtf8Printable(describe(decision)));
    return false;
}

bool HistoryController::restore(const LastInsertion& deleted, qsizetype location)
{
    if (!inserter)
        return false;
    const Situation s = situation();
    const QDateTime at = now();
    const auto refusal =
        LastInsertionRule::canRestore(deleted, location, at, s.frontPID, s.selection);
    if (refusal) {
        qCInfo(logHistory, "지운 글을 되살리지 않음: %s",
               qUtf8Printable(LastInsertionRule::name(*refusal)));
        return false;
    }
    inserter->paste(deleted.inserted());
    last = deleted;
    last->at = at;
    return true;
}

std::optional<QString> HistoryController::lastText() const
{
    if (LastInsertionRule::usable(last, now(), frontPID()))
        return std::nullopt;
    return last->body;
}

bool HistoryController::deleteLast()
{
    return edit(std::nullopt);
}

bool HistoryController::replaceLast(const QString& text)
{
    return edit(text);
}

bool HistoryController::revertLast()
{
    if (!last) {
        notice("hist.nothing", false);
        return false;
    }
    if (last->body == last->raw) {
        notice("hist.alreadyRaw", true);
        return false;
    }
    const QString raw = last->raw;
    if (edit(raw)) {
        notice("hist.reverted", true);
        return true;
    }
    services.clipboard.setText(raw);
    notice("hist.revertCopied", false);
    return false;
}

bool HistoryController::undoEdit()
{
    if (!undo) {
        notice("cmdx.undoNothing", false);
        return false;
    }
    const EditUndo step = *undo;
    bool ok = false;
    QString fallback;
    if (const auto* deleted = std::get_if<EditUndo::Deleted>(&step.value)) {
        ok = restore(deleted->insertion, deleted->location);
        fallback = deleted->insertion.body;
    } else {
        const auto& replaced = std::get<EditUndo::Replaced>(step.value);
        ok = edit(replaced.previousBody);
        fallback = replaced.previousBody;
    }
    // Also drops the step that the edit above stored: an undo is never undone, and a failed
    // one is not tried again.
    undo.reset();
    if (ok) {
        notice("cmdx.undone", true);
        return true;
    }
    services.clipboard.setText(fallback);
    notice("cmdx.undoCopied", false);
    return false;
}

// ---- the revert shortcut

void HistoryController::startKeyMonitor()
{
    if (keyMonitorRunning)
        return;
    // The shortcut needs the desktop's accessibility switched on, as the revert does, and a
    // session whose keyboard can be watched.
    const bool started = services.accessibility.isTrusted(Accessibility::callDeadline()) &&
                         services.keyMonitor.start([this](const KeyMonitor::Event& event) {
                             if (event.kind != KeyMonitor::Event::Kind::keyDown || event.isRepeat)
                                 return;
                             // From the monitor's thread to the GUI thread, in order.
                             QMetaObject::invokeMethod(
                                 this, [this, event] { keyDown(event); }, Qt::QueuedConnection);
                         });
    if (started) {
        keyMonitorRunning = true;
        if (monitorRetry) {
            monitorRetry->stop();
            monitorRetry->deleteLater();
            monitorRetry = nullptr;
        }
        return;
    }
    if (monitorRetry)
        return;
    monitorRetry = new QTimer(this);
    monitorRetry->setInterval(monitorRetryMs);
    connect(monitorRetry, &QTimer::timeout, this, &HistoryController::startKeyMonitor);
    monitorRetry->start();
}

void HistoryController::keyDown(const KeyMonitor::Event& event)
{
    if (recordingShortcut_ || !revertShortcut_ || !revertShortcut_->keyCode)
        return;
    // Either side of a modifier counts; Fn never takes part.
    ModifierKeys mods = event.modifiers.sideless();
    mods.remove(ModifierKeys::fn);
    if (event.keyCode == *revertShortcut_->keyCode && mods == revertShortcut_->modifiers)
        revertLast();
}
