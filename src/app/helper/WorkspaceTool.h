#pragma once
// `qv workspace [--machine <label|local>] <workspace> [--dry-run]`: moves the front terminal's
// multiplexer view to a workspace, by the multiplexer's own focus command when the terminal
// shows this computer's multiplexer and the target is local, else by typing its picker keys
// and watching the window title. Before every key sequence the front window is checked to be
// a terminal again: a window that came to the front meanwhile gets no keys.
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
    // The terminal test; prints the refusal when the front application is none.
    bool frontIsTerminal(bool report);
    void send(const QList<KeyStroke>& keys);
    int finish(const QString& line, int status);

    HelperDesk& m_desk;
    const PlexoCli& m_plexo;
    ToolOutput m_output;
    QString m_configFile;
};
