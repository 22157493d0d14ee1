#pragma once
// Opening a project's vocabulary from the spoken import command or a project link: finds the
// folder (off the GUI thread), turns on a freshly scanned vocabulary, or registers and pins
// the project and starts a scan, asking for a folder when none is usable. A link comes from
// anywhere (any application or page can open it), so its folder is resolved first, must
// exist, may not be too broad, and an unregistered one is imported only once the user said
// yes. GUI thread.
#include "app/dictation/OverlayPort.h"
#include "platform/Announcer.h"
#include "platform/FrontApp.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ProjectContext;
class VocabImport;

class ProjectVocabOpener : public QObject
{
    Q_OBJECT
public:
    struct Ports
    {
        ProjectContext& context;
        VocabImport& import;
        FrontAppMonitor& frontApp;
        OverlayPort& overlay;
        Announcer& announcer;
        QString home;
        // Asks for a folder (after bringing the application forward); none when cancelled.
        std::function<std::optional<QString>()> pickFolder;
        // Asks whether to import the vocabulary of a folder that is not registered; the
        // answer may come later.
        std::function<void(const QString& root, std::function<void(bool)> answer)> confirmImport;
        std::function<QDateTime()> now = {};
        // Brings up the Dictionary tab, where the candidates of a started scan are picked.
        std::function<void()> showDictionary = {};
    };

    static constexpr double noticeSeconds = 2.0;

    explicit ProjectVocabOpener(Ports ports, QObject* parent = nullptr);

    // The project in front ("import this project's vocabulary").
    void importCurrent();
    // A given folder, raised to its repository root.
    void importPath(const QString& path);
    // Turns on the project's vocabulary, scanning it first unless its scan is fresh; without
    // a usable root, asks for a folder.
    void open(const std::optional<QString>& root);
    // A "parlora://project-vocab" link as it arrived; without a path, the project in front.
    void openLink(const QString& rawURL);

    // The question before a linked folder is imported, answered when the user closes it.
    static void askToImport(const QString& root, std::function<void(bool)> answer);

private:
    // A root a link asked for: a registered one opens, a new one only after a yes.
    void openAsked(const QString& root);
    void notice(const QString& text, bool ok);
    QDateTime now() const;

    Ports m_ports;
};
