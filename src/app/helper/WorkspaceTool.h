#pragma once
// `qv workspace [--machine <label|local>] <workspace> [--dry-run]`: moves the front terminal's
// multiplexer view to a workspace, by the multiplexer's own focus command when the terminal
// shows this computer's multiplexer and the target is local, else by typing its picker keys
// and watching the window title. Before every key the front window is checked to be the very
// window found in front, a terminal, at the start: the run stops at the first key that would
// go to another window.
#include "app/helper/PlexoCli.h"
#include "app/helper/ToolOutput.h"
#include "core/handoff/PlexoKeys.h"
#include "platform/HelperDesk.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class WorkspaceTool
{
public:
    // configFile: the multiplexer's configuration file (PlexoKeys::configPath).
    WorkspaceTool(HelperDesk& desk, const PlexoCli& plexo, ToolOutput output, QString configFile);

    // The arguments after "workspace"; the process's exit status.
    int run(QStringList arguments);

private:
    std::optional<QString> readTitle();
    QString waitTitle(const QString& old);
    // Sends the keys while the window checked at the start stays in front; false, with the
    // line that says so, at the first key that would go to another window.
    bool send(const QList<KeyStroke>& keys);
    int finish(const QString& line, int status);

    HelperDesk& m_desk;
    const PlexoCli& m_plexo;
    ToolOutput m_output;
    QString m_configFile;
    std::optional<quint64> m_window; // the terminal's window, as checked at the start
    int m_sent = 0;                  // keys sent so far
};
