/*
 * Holds the state of one vocabulary import, from the scan to the terms the user adds. scan()
 * resets that state and starts a new scanner; its result goes to show() directly or by way of the
 * agent, and addPicked() writes the ticked candidates to the user's list or the project's record.
 * m_scanner names the current scan, and results from another scanner are ignored. Changes of state
 * are announced through changed(), from which a view can read them again.
 */
#include "app/projects/VocabImport.h"

#include "app/projects/ProjectContext.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

VocabImport::VocabImport(ProjectContext& projects, ScannerFactory makeScanner, QObject* parent)
    : QObject(parent)
    , m_projects(projects)
    , m_makeScanner(std::move(makeScanner))
{}

VocabImport::~VocabImport()
{
    // The scanner's running job owns it too, so letting go of m_scanner would not stop it; the
    // flag has to be set.
    cancelScanner();
}

void VocabImport::cancelScanner()
{
    if (m_scanner)
        m_scanner->cancel();
}

void VocabImport::setPicked(const QSet<QString>& picked)
{
    m_picked = picked;
    Q_EMIT changed();
}

void VocabImport::setAlias(const QString& term, const QString& text)
{
    m_aliases.insert(term, text);
    Q_EMIT changed();
}

// Starting over is allowed at any time: the running scan is cancelled, and ticks, aliases and
// errors of the previous one are dropped.
void VocabImport::scan(const QString& folder, const Target& target)
{
    cancelScanner();
    m_target = target;
    m_picked.clear();
    m_aliases.clear();
    m_importError.reset();
    m_partial = m_agentRunning = m_agentFailed = m_codeOnly = false;
    m_scannedFiles = 0;
    m_candidates.reset();
    m_scanning = true;

    // Terms already known are left out of the scan: the user's own list and, for a project, its
    // entries and hidden terms. Both sets stay in members because agentDone() filters the agent's
    // picks by them again.
    m_excluding = Settings::userVocab.get();
    m_hidden.clear();
    if (target.kind == Target::Kind::project) {
        if (const auto record = m_projects.store().record(target.root)) {
            m_excluding.append(record->entries);
            for (const QString& term : record->hidden)
                m_hidden.insert(term);
        }
    }
    const std::shared_ptr<ProjectScanner> scanner = m_makeScanner();
    // Stored before start(), so that scanDone() can compare the scanner it was called for with the
    // current one.
    m_scanner = scanner;
    Q_EMIT changed();
    scanner->start(
        folder, m_excluding, m_hidden, this,
        [this](qint64 count) {
            m_scannedFiles = count;
            Q_EMIT changed();
        },
        [this, scanner, folder](const ProjectScanResult& result, bool codeOnly,
                                const QList<ProjectTerm>& pool) {
            scanDone(scanner, folder, result, codeOnly, pool);
        });
}

void VocabImport::scanDone(const std::shared_ptr<ProjectScanner>& scanner, const QString& folder,
                           const ProjectScanResult& result, bool codeOnly,
                           const QList<ProjectTerm>& pool)
{
    // A later scan() or close() has replaced the scanner, and this result would overwrite newer
    // state.
    if (m_scanner != scanner)
        return;
    m_codeOnly = codeOnly;
    // m_scanning stays true through the agent's run, since the candidates appear only in show().
    if (Settings::projectVocabAgent.get()) {
        m_agentRunning = true;
        Q_EMIT changed();
        scanner->startAgent(folder, pool, this,
                            [this, scanner, result, pool](
                                const std::optional<QList<ProjectVocabAgent::Suggestion>>& picks) {
                                agentDone(scanner, result, picks, pool);
                            });
        return;
    }
    show(result.terms, result.partial);
}

void VocabImport::agentDone(const std::shared_ptr<ProjectScanner>& scanner,
                            const ProjectScanResult& result,
                            const std::optional<QList<ProjectVocabAgent::Suggestion>>& picks,
                            const QList<ProjectTerm>& pool)
{
    if (m_scanner != scanner)
        return;
    m_agentRunning = false;
    // A failed run counts as one without picks, so both end in the fallback below.
    const QList<ProjectVocabAgent::Suggestion> filtered = ProjectVocabAgent::filter(
        picks.value_or(QList<ProjectVocabAgent::Suggestion>{}), m_excluding, m_hidden);
    const QList<ProjectTerm> terms = ProjectVocabAgent::terms(filtered, pool);
    // The scan's own terms are shown instead, and m_agentFailed records that the agent added
    // nothing.
    if (terms.isEmpty()) {
        m_agentFailed = true;
        show(result.terms, result.partial);
        return;
    }
    m_codeOnly = false;
    for (const ProjectTerm& term : terms) {
        // Compared without regard to case, as the agent may write a term differently: a pick
        // "qtcore" gives its aliases to the term "QtCore".
        const QString lower = term.term.toLower();
        for (const ProjectVocabAgent::Suggestion& pick : filtered) {
            if (pick.term.toLower() != lower)
                continue;
            // Stored under the candidate's spelling, which addPicked() looks up. Two aliases "a"
            // and "b" become the single text "a, b".
            if (!pick.aliases.isEmpty())
                m_aliases.insert(term.term, pick.aliases.join(QStringLiteral(", ")));
            break; // the first pick of a term counts
        }
    }
    show(terms, false);
}

void VocabImport::show(const QList<ProjectTerm>& terms, bool partial)
{
    m_scanning = false;
    m_partial = partial;
    m_candidates = terms;
    // The scan time is stamped once there is something to show, with or without the agent's help.
    // A cancelled scan does not get here and leaves the old time in place.
    if (m_target.kind == Target::Kind::project) {
        const QString root = m_target.root;
        m_projects.update([&root](ProjectVocabStore& store) {
            store.update(root, [](ProjectVocabRecord& record) {
                record.lastScan = QDateTime::currentDateTimeUtc();
            });
        });
    }
    Q_EMIT changed();
}

QList<UserVocabEntry> VocabImport::list() const
{
    if (m_target.kind == Target::Kind::common)
        return Settings::userVocab.get();
    if (const auto record = m_projects.store().record(m_target.root))
        return record->entries;
    // The project's record is gone from the store.
    return {};
}

void VocabImport::hide(const QString& term)
{
    // For a project the term is also stored as hidden, so later scans skip it. For the common list
    // it just leaves the current candidates.
    if (m_target.kind == Target::Kind::project) {
        const QString root = m_target.root;
        m_projects.update([&](ProjectVocabStore& store) { store.hide(term, root); });
    }
    m_picked.remove(term);
    if (m_candidates) {
        m_candidates->removeIf([&term](const ProjectTerm& t) { return t.term == term; });
    }
    Q_EMIT changed();
}

void VocabImport::addPicked()
{
    // A copy that collects the additions and is written back once, after the loop.
    QList<UserVocabEntry> working = list();
    QSet<QString> added;
    std::optional<UserVocab::AddError> refusal;
    for (const ProjectTerm& candidate : m_candidates.value_or(QList<ProjectTerm>{})) {
        if (!m_picked.contains(candidate.term))
            continue;
        const auto error = UserVocab::add(candidate.term, m_aliases.value(candidate.term), working);
        // A duplicate counts as added: the list already holds it, so it need not stay on screen.
        // With room for one more and A, B and C ticked, A is added, B is refused as full, and B
        // and C remain ticked.
        if (!error || *error == UserVocab::AddError::duplicate) {
            added.insert(candidate.term);
        } else if (*error == UserVocab::AddError::full) {
            // The list filled up since the sheet counted its room: the rest stays ticked and
            // on screen with the error, never dropped silently.
            if (!refusal)
                refusal = error;
            break;
        } else if (!refusal) {
            // The first refusal is the one reported; the loop goes on, as another term may still
            // be accepted.
            refusal = error;
        }
    }
    // Saved even after a refusal, so the terms that did fit are kept.
    if (m_target.kind == Target::Kind::project) {
        const QString root = m_target.root;
        m_projects.update([&](ProjectVocabStore& store) {
            store.update(root, [&](ProjectVocabRecord& record) { record.entries = working; });
        });
    } else {
        Settings::userVocab.set(working);
    }
    if (onAdded)
        onAdded();
    // The import closes only when nothing was refused; otherwise the terms already added are
    // removed below, and a second try handles just the rest.
    if (!refusal) {
        close();
        return;
    }
    m_importError = refusal;
    if (m_candidates)
        m_candidates->removeIf([&added](const ProjectTerm& t) { return added.contains(t.term); });
    for (const QString& term : added)
        m_picked.remove(term);
    Q_EMIT changed();
}

void VocabImport::close()
{
    cancelScanner();
    // With m_scanner empty, a late result no longer matches and is ignored.
    m_scanner.reset();
    m_scanning = false;
    m_candidates.reset();
    Q_EMIT changed();
}

void VocabImport::prepareFolderDialog(QFileDialog& dialog)
{
    dialog.setWindowTitle(localized("dict.importPanel"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, localized("dict.importChoose"));
    dialog.setAccessibleName(localized("dict.importPanel"));
    // Qt's dialog sizes its columns for English headings. Of folders it lists only folders:
    // the size column stays empty and the type column says "Folder" on every row (a text
    // Qt's catalogues leave in English), so the name and the date share the width, the date
    // as wide as its heading and contents.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // The order must match the columns of Qt's file system model, as the values serve as
        // section numbers.
        enum Column { name, size, type, modified };
        header->setStretchLastSection(false);
        header->setSectionHidden(size, true);
        header->setSectionHidden(type, true);
        header->setSectionResizeMode(name, QHeaderView::Stretch);
        header->setSectionResizeMode(modified, QHeaderView::ResizeToContents);
    }
}

std::optional<QString> VocabImport::pickFolder()
{
    QFileDialog dialog;
    prepareFolderDialog(dialog);
    // exec() blocks in its own event loop until the dialog closes.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void VocabImport::chooseFolderForCommon()
{
    // A cancelled dialog leaves the current import untouched.
    if (const auto folder = pickFolder())
        scan(*folder, Target::common());
}
