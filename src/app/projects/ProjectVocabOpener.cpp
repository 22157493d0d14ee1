/*
 * Turns a request for a project's vocabulary into a pinned project and, when needed, a scan.
 * Spoken commands and plain paths reach open() once their root is found; links pass through
 * openAsked() first, which refuses broad roots and asks about unregistered ones. Lookups answer
 * through callbacks, which hold a QPointer to the opener and do nothing once it is gone. Outcomes
 * are reported through notice(), on screen and to the announcer.
 */
#include "app/projects/ProjectVocabOpener.h"

#include "app/projects/ProjectContext.h"
#include "app/projects/VocabImport.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/common/Log.h"
#include "core/vocab/ProjectVocab.h"
#include "core/vocab/ProjectVocabLink.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

ProjectVocabOpener::ProjectVocabOpener(Ports ports, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
{}

QDateTime ProjectVocabOpener::now() const
{
    return m_ports.now ? m_ports.now() : QDateTime::currentDateTimeUtc();
}

void ProjectVocabOpener::notice(const QString& text, bool ok)
{
    m_ports.overlay.showNotice(text, ok, noticeSeconds);
    m_ports.announcer.post(text);
}

void ProjectVocabOpener::importCurrent()
{
    notice(localized("cmdx.projectFinding"), true);
    QPointer<ProjectVocabOpener> self(this);
    // The frontmost application is read now, at the time of the request, not when the lookup
    // answers.
    m_ports.context.findProject(m_ports.frontApp.frontmostApplication(),
                                [self](const std::optional<QString>& root) {
                                    if (self)
                                        self->open(root);
                                });
}

void ProjectVocabOpener::importPath(const QString& path)
{
    QPointer<ProjectVocabOpener> self(this);
    m_ports.context.resolveRoot(path, [self](const QString& root) {
        if (self)
            self->open(root);
    });
}

// A usable root ends in one of two ways: a fresh record is pinned as it is, anything else is
// registered, pinned and scanned. A missing or too broad root falls through to the folder picker.
void ProjectVocabOpener::open(const std::optional<QString>& root)
{
    ProjectContext& context = m_ports.context;
    if (root && !ProjectVocab::isTooBroad(*root, m_ports.home)) {
        const auto record = context.store().record(*root);
        // A record that is registered but not fresh is scanned again like a new one.
        if (record && ProjectVocab::isFresh(*record, now())) {
            context.pin(*root);
            notice(localized("cmdx.projectVocabOn", record->name, record->entries.size()), true);
            return;
        }
        const QString chosen = *root;
        // Registered before it is pinned and scanned: the import reads and updates the record of
        // this root in the same store.
        context.update([&chosen](ProjectVocabStore& store) { store.add(chosen); });
        context.pin(chosen);
        m_ports.import.scan(chosen, VocabImport::Target::project(chosen));
        // The Dictionary tab, where the candidates are picked, shows the published scan.
        if (m_ports.showDictionary)
            m_ports.showDictionary();
        return;
    }
    // No picker and a cancelled picker are treated alike: the request ends without a notice.
    const std::optional<QString> picked = m_ports.pickFolder ? m_ports.pickFolder() : std::nullopt;
    if (!picked)
        return;
    QPointer<ProjectVocabOpener> self(this);
    context.registerFolder(*picked, [self](const std::optional<QString>& registered) {
        if (!self)
            return;
        // Goes round through open() with the registered root, so a picked folder with a fresh
        // record is turned on without a scan.
        if (registered)
            self->open(registered);
        else
            self->notice(localized("modes.projectTooBroad"), false);
    });
}

void ProjectVocabOpener::openLink(const QString& rawURL)
{
    if (!ProjectVocabLink::isLink(rawURL))
        return;
    QPointer<ProjectVocabOpener> self(this);
    const std::optional<QString> path = ProjectVocabLink::path(rawURL);
    if (!path) {
        // The project in front, but as the link asked for it: asked about when new.
        notice(localized("cmdx.projectFinding"), true);
        m_ports.context.findProject(m_ports.frontApp.frontmostApplication(),
                                    [self](const std::optional<QString>& root) {
                                        if (!self)
                                            return;
                                        // Without a project in front there is nothing to confirm,
                                        // so open() asks for a folder, and picking one is the
                                        // user's consent.
                                        if (root)
                                            self->openAsked(*root);
                                        else
                                            self->open(std::nullopt);
                                    });
        return;
    }
    // Resolved before anything else: a link to "/" or the home folder through a symbolic
    // link is as broad as its target.
    const QString real = QFileInfo(*path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, a dangling link included. A
    // plain file is refused with the same notice.
    if (real.isEmpty() || !QFileInfo(real).isDir()) {
        qCInfo(logProject) << "링크의 폴더가 없습니다";
        notice(localized("cmdx.projectMissing"), false);
        return;
    }
    if (ProjectVocab::isTooBroad(real, m_ports.home)) {
        notice(localized("modes.projectTooBroad"), false);
        return;
    }
    // The root may lie above the folder just tested, so openAsked() tests again: with a repository
    // at the home folder /home/u, a link to /home/u/app passes here, but its root /home/u is
    // refused there.
    m_ports.context.resolveRoot(real, [self](const QString& root) {
        if (self)
            self->openAsked(root);
    });
}

void ProjectVocabOpener::openAsked(const QString& root)
{
    if (ProjectVocab::isTooBroad(root, m_ports.home)) {
        notice(localized("modes.projectTooBroad"), false);
        return;
    }
    // Registered earlier, so no question is asked, even if the record is stale and open() scans it
    // again.
    if (m_ports.context.store().record(root)) {
        open(root);
        return;
    }
    // With no way to ask, an unregistered folder is not imported.
    if (!m_ports.confirmImport)
        return;
    QPointer<ProjectVocabOpener> self(this);
    m_ports.confirmImport(root, [self, root](bool yes) {
        if (self && yes)
            self->open(root);
    });
}

void ProjectVocabOpener::askToImport(const QString& root, std::function<void(bool)> answer)
{
    // The folder's name comes from the link: shown as written.
    QMessageBox* box =
        PlainText::messageBox(QMessageBox::Question, localized("cmdx.projectAskTitle"),
                              localized("cmdx.projectAsk", root));
    // The box is shown without blocking and deletes itself when closed; the answer comes later
    // through the signal.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(localized("cmdx.projectAskTitle"));
    QPushButton* import =
        box->addButton(localized("cmdx.projectAskImport"), QMessageBox::AcceptRole);
    import->setAccessibleName(localized("cmdx.projectAskImport"));
    QPushButton* cancel =
        box->addButton(localized("cmdx.projectAskCancel"), QMessageBox::RejectRole);
    cancel->setAccessibleName(localized("cmdx.projectAskCancel"));
    // Cancel is the default and the escape button, so a stray Enter or Escape does not import a
    // folder some link named.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Any button but the import one answers false. The box is the context, so the connection goes
    // away with it.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [import, answer](QAbstractButton* clicked) { answer(clicked == import); });
    box->show();
    box->raise();
    box->activateWindow();
}
