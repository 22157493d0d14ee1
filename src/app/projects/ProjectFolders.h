#pragma once
// Finding the working folder of a running application, by its process id: for a terminal,
// the multiplexer's focused pane when its CLI answers, else the folder of the terminal's
// newest descendant process; for any other application, the folder of the document its
// focused window shows. Every probe blocks its caller (never the GUI thread), gives up on
// any failure with none, and answers none for a folder too broad to be a project. A folder
// found is answered resolved.
#include "platform/Accessibility.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class ProjectFolders
{
public:
    struct Config
    {
        // Resolved (HomeFolder): the folders it is compared with are.
        QString home;
        // Where the multiplexer's CLI is looked for, in order; the search path is not used.
        QStringList plexoPaths;
        std::chrono::milliseconds plexoLimit{1000};
        // The process table (tests point it elsewhere).
        QString procRoot = QStringLiteral("/proc");
        // The document probe; null: no document is ever found.
        Accessibility* accessibility = nullptr;
        std::chrono::milliseconds documentLimit{300};

        // This user's resolved home and the multiplexer's fixed places.
        static Config system();
    };

    explicit ProjectFolders(Config config);

    std::optional<QString> findFolder(qint64 pid, bool terminal) const;

    std::optional<QString> plexoCwd() const;
    std::optional<QString> shellCwd(qint64 appPid) const;
    std::optional<QString> documentFolder(qint64 pid) const;

    // The folder a document URL stands for: a folder without an extension is itself, a file
    // or a folder with an extension (a bundle) gives its parent; none for anything that is
    // no file URL of an existing path.
    static std::optional<QString> folderOfDocument(const QString& url);

private:
    Config m_config;
};
