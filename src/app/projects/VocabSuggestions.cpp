/*
 * Keeps the suggestion state and its file in step and derives the shown items from that state. The
 * constructor loads the file, and record(), dismiss() and setEnabled() each change the state, then
 * call save() and then refresh(). Signals from the project context lead to refresh() alone, since
 * they change what is excluded and not the state.
 */
#include "app/projects/VocabSuggestions.h"

#include "app/history/HistoryFile.h"
#include "app/projects/ProjectContext.h"
#include "core/common/Log.h"
#include "core/settings/Settings.h"

#include <QFileInfo>

QString VocabSuggestions::fileURL()
{
    static const QString url =
        QFileInfo(HistoryFile::fileURL()).absolutePath() + QStringLiteral("/vocab-suggest.json");
    return url;
}

VocabSuggestions::VocabSuggestions(ProjectContext& projects, QString filePath,
                                   std::function<QDateTime()> now, QObject* parent)
    : QObject(parent)
    , m_projects(projects)
    , m_now(std::move(now))
    , m_file(std::move(filePath), logVocab)
    , m_enabled(Settings::vocabSuggestEnabled.get())
{
    // With the feature off the file is neither read nor removed.
    if (m_enabled) {
        // A blank file counts as no state yet; other bytes that fail to decode are reported
        // through m_file, and the state stays empty.
        if (const auto bytes = m_file.read()) {
            if (auto state = VocabSuggest::decode(*bytes))
                m_state = std::move(*state);
            else if (!bytes->trimmed().isEmpty())
                m_file.undecodable(QStringLiteral("no suggestion state"));
        }
    }
    for (auto signal : {&ProjectContext::storeChanged, &ProjectContext::activeRootChanged,
                        &ProjectContext::autoEnabledChanged, &ProjectContext::pinnedChanged})
        connect(&m_projects, signal, this, &VocabSuggestions::refresh);
    refresh();
}

QDateTime VocabSuggestions::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

void VocabSuggestions::refresh()
{
    QList<UserVocabEntry> excluding = Settings::userVocab.get();
    if (const auto record = m_projects.active())
        excluding.append(record->entries);
    m_items =
        m_enabled ? VocabSuggest::suggestions(m_state, excluding, now()) : QList<VocabSuggestion>{};
    Q_EMIT itemsChanged();
}

void VocabSuggestions::record(const QString& text)
{
    if (!m_enabled)
        return;
    VocabSuggest::record(text, now(), m_state);
    save();
    refresh();
}

void VocabSuggestions::dismiss(const QString& word)
{
    VocabSuggest::dismiss(word, m_state);
    save();
    refresh();
}

void VocabSuggestions::setEnabled(bool on)
{
    Settings::vocabSuggestEnabled.set(on);
    m_enabled = on;
    Q_EMIT enabledChanged();
    // The state is emptied before save() and refresh(), which both read m_enabled: save() then
    // removes the file and refresh() publishes an empty list. Switching on again starts without
    // the old samples and dismissed words.
    if (!on)
        m_state = {};
    save();
    refresh();
}

void VocabSuggestions::save()
{
    const auto error = m_enabled ? m_file.write(VocabSuggest::fileData(m_state)) : m_file.remove();
    if (error)
        qCCritical(logVocab, "사전 제안 저장 실패: %s", qUtf8Printable(*error));
    // Signals only when the outcome flips, so two failed saves in a row emit once and the next
    // good one emits again.
    if (error.has_value() != m_unsaved) {
        m_unsaved = error.has_value();
        Q_EMIT unsavedChanged();
    }
}
