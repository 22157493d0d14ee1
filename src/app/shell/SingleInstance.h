#pragma once
// One running application per user session: the first start owns a name on the session
// D-Bus; a later start hands its arguments (a link among them) to that owner and exits.
#include <QObject>
#include <QStringList>

#include <functional>

class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.ombrix.mac.Application")
public:
    static constexpr const char* serviceName = "dev.ombrix.mac";
    static constexpr const char* objectPath = "/dev/ombrix/mac";

    enum class Role {
        primary,   // this process runs the application
        forwarded, // the running one took the arguments; this process should exit
        alone,     // no session bus: run without the single-instance guard
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or hands `arguments` to its owner.
    Role claim(const QStringList& arguments);

    // Arguments handed over by later starts, on the GUI thread.
    std::function<void(const QStringList& arguments)> onArguments;

public Q_SLOTS:
    Q_SCRIPTABLE void HandArguments(const QStringList& arguments);

private:
    bool m_registered = false;
};
