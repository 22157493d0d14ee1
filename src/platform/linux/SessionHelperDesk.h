#pragma once
// What the helper CLI's desktop is the same for in every session kind: the installed
// applications and their launch through GIO, links handed to xdg-open, and the host's name.
// The windows and the keys are the session's own (X11HelperDesk, KWinHelperDesk).
#include "platform/HelperDesk.h"

class SessionHelperDesk : public HelperDesk
{
public:
    QList<InstalledApp> installedApplications() override;
    std::optional<QString> launch(const InstalledApp& app) override;
    bool openLink(const QUrl& link) override;
    QString hostName() override;
};
