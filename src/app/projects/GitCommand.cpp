#include "app/projects/GitCommand.h"

namespace GitCommand {

QStringList arguments(const QString& folder, const QStringList& command)
{
    // Each pinned setting is one that a read of the index or the work tree can reach, or
    // that would let git go out to another program for anything: the fsmonitor hook (run
    // whenever the index is read), hooks, the pager, askpass and credential helpers, any
    // transport (ssh, a proxy, a remote helper) and recursion into submodules, whose
    // configuration is as foreign as the project's. An empty helper or askpass turns it off;
    // /dev/null as the hooks folder holds no hook. The command line outranks includes,
    // conditional includes and every file they read.
    static const QStringList pinned = {
        QStringLiteral("core.fsmonitor=false"), QStringLiteral("core.hooksPath=/dev/null"),
        QStringLiteral("core.askPass="),        QStringLiteral("credential.helper="),
        QStringLiteral("protocol.allow=never"), QStringLiteral("submodule.recurse=false"),
    };
    QStringList result{QStringLiteral("--no-pager")};
    for (const QString& setting : pinned)
        result << QStringLiteral("-c") << setting;
    result << QStringLiteral("-C") << folder;
    return result + command;
}

QMap<QString, QString> environment(const QProcessEnvironment& inherited)
{
    QMap<QString, QString> result;
    for (const QString& key : inherited.keys()) {
        // GIT_* holds GIT_DIR, GIT_CONFIG_*, GIT_EXEC_PATH, GIT_PAGER, GIT_EXTERNAL_DIFF,
        // GIT_ASKPASS, GIT_SSH*, GIT_EDITOR...: none of them is ours to pass on.
        if (key.startsWith(QLatin1String("GIT_")))
            continue;
        if (key == u"SSH_ASKPASS" || key == u"PAGER" || key == u"EDITOR" || key == u"VISUAL")
            continue;
        result.insert(key, inherited.value(key));
    }
    result.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    result.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    return result;
}

} // namespace GitCommand
