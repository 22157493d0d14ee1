#pragma once
// The login item of an XDG desktop: a desktop entry in $XDG_CONFIG_HOME/autostart/<id>.desktop
// that starts this executable.
#include "platform/LoginItem.h"

#include <QString>

class XdgAutostart : public LoginItem
{
public:
    // configHome empty: $XDG_CONFIG_HOME, or ~/.config when it is unset.
    explicit XdgAutostart(QString entryId = QStringLiteral("dev.ombrix.mac"),
                          QString executable = {}, QString configHome = {});

    std::optional<QString> setRegistered(bool registered) override;
    // Enabled while the entry exists; the desktop asks for no approval.
    Status status() override;

    QString entryPath() const;

    // The Exec value that runs the program with no arguments: quoted as the freedesktop
    // desktop-entry standard asks when the path holds a reserved character, "%" doubled, and then
    // escaped as a string value.
    static QString execValue(const QString& program);
    // The whole file written on registration.
    static QByteArray entryText(const QString& program);

private:
    QString m_entryId;
    QString m_executable;
    QString m_configHome;
};
