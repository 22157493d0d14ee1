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
        // Another process owns the name but did not take the arguments (it hangs, or is not
        // the application): this start is lost, which the caller must say, and exit.
        unanswered,
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or hands `arguments` to its owner. The owner's error, when it did not
    // take them, is kept in failure().
    Role claim(const QStringList& arguments);
    const QString& failure() const { return m_failure; }

    // Arguments handed over by later starts, on the GUI thread.
    std::function<void(const QStringList& arguments)> onArguments;

    // What `ombrix --toggle`, `--command-toggle` and `--revert-last` ask of the running
    // instance: the desktop's own keybindings run them where no global shortcut reaches us.
    enum class Request { toggle, commandToggle, revertLast };
    std::function<void(Request request)> onRequest;

    // The command-line side: hands `request` to the running instance. Only this user's
    // session bus carries it.
    enum class Reach {
        done,
        notRunning, // no instance owns the name (or there is no session bus)
        failed,     // the owner did not answer; the error name is in `failure`
    };
    static Reach send(Request request, QString& failure);

public Q_SLOTS:
    Q_SCRIPTABLE void HandArguments(const QStringList& arguments);
    Q_SCRIPTABLE void Toggle();
    Q_SCRIPTABLE void CommandToggle();
    Q_SCRIPTABLE void RevertLast();

private:
    bool m_registered = false;
    QString m_failure;
};
