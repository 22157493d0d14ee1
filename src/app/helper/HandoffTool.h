#pragma once
// The coding agent's helper CLI qv, run as `ombrix --handoff-tool ARGS`:
//   qv app "<name>"        brings a running application forward, or opens an installed one
//   qv vocab [path|--current]  hands a folder to the running application's vocabulary import
//   qv workspace ...       moves the front terminal's multiplexer view (WorkspaceTool)
// Each run answers with one line and an exit status: 0 done, 1 refused or failed, 2 usage.
#include "app/helper/PlexoCli.h"
#include "app/helper/ToolOutput.h"
#include "platform/HelperDesk.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HandoffTool
{
public:
    struct Environment
    {
        QString workingDirectory;
        QString plexoConfigFile;
    };

    HandoffTool(HelperDesk& desk, const PlexoCli& plexo, ToolOutput output, Environment env);

    // The arguments after --handoff-tool; the process's exit status.
    int run(const QStringList& arguments);

    // The --handoff-tool mode of the process: the real desktop, the multiplexer on the search
    // path and its configuration file, the process's own folder and standard streams.
    static int main(int& argc, char** argv, const QStringList& arguments,
                    const std::function<std::unique_ptr<HelperDesk>()>& makeDesk);

    static const QString usage;
    static const QString vocabUsage;

private:
    int app(const QString& spoken);
    int vocab(const QStringList& arguments);

    HelperDesk& m_desk;
    const PlexoCli& m_plexo;
    ToolOutput m_output;
    Environment m_env;
};
