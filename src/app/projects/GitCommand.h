#pragma once
// How every git command of ours runs. The folder's repository is outside input (a cloned
// project, an unpacked archive): its own configuration, its .gitattributes and the
// environment we inherited can name programs that git starts on its own (an fsmonitor hook
// when the index is read, a pager, an external diff, hooks, filter drivers, askpass, ssh and
// credential helpers) or make it wait for an answer on a terminal. Settings given on git's
// command line outrank every configuration file, so each such setting is pinned there; the
// environment keeps none of git's own variables. git's check of the repository's owner
// ("safe.directory") is left on: a repository it refuses is walked as a plain folder.
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace GitCommand {

// The whole argument vector for running `command` (e.g. {"ls-files", "-z"}) on `folder`.
QStringList arguments(const QString& folder, const QStringList& command);

// `inherited` without any variable git reads for a program to start, a configuration to add,
// or another repository to use, plus the ones that forbid prompts and optional index writes.
QMap<QString, QString>
environment(const QProcessEnvironment& inherited = QProcessEnvironment::systemEnvironment());

} // namespace GitCommand
