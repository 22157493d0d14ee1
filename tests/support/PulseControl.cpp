/*
 * Runs pactl once per request and reads its text output. Module ties a loaded module to an object
 * through the index pactl printed, while recordingSources() joins two listings by source index.
 */
#include "PulseControl.h"

#include <QMap>
#include <QProcess>

namespace pulsetest {

std::optional<QString> pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    // waitForFinished() also fails when pactl could not be started, so a missing program gives
    // nothing, just like an error exit or a run over ten seconds.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

Module::Module(const QStringList& loadArgs)
{
    const auto out = pactl(QStringList{QStringLiteral("load-module")} + loadArgs);
    bool ok = false;
    // load-module prints the new module's index. If there is no number to read, m_index stays -1
    // and loaded() is false.
    const int index = out ? out->toInt(&ok) : -1;
    if (ok)
        m_index = index;
}

Module::~Module()
{
    unload();
}

void Module::unload()
{
    if (m_index < 0)
        return;
    pactl({QStringLiteral("unload-module"), QString::number(m_index)});
    // Forgetting the index keeps the destructor from unloading a second time.
    m_index = -1;
}

QStringList extraMicrophone(const QString& name, const QString& description, const QString& bus)
{
    // The inner quotes keep a description with spaces together, as in device.description="Desk
    // Mic" device.bus=usb.
    return {QStringLiteral("module-remap-source"), QStringLiteral("source_name=") + name,
            QStringLiteral("master=ombrix_signal.monitor"),
            QStringLiteral("source_properties='device.description=\"%1\" device.bus=%2'")
                .arg(description, bus)};
}

QStringList recordingSources()
{
    QMap<QString, QString> sourceNames; // index -> name
    const auto sources =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    if (!sources)
        return {};
    for (const QString& line : sources->split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() > 1)
            sourceNames.insert(f[0], f[1]);
    }
    QStringList result;
    const auto outputs =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    if (!outputs)
        return {};
    // Columns: index, source index, client index (or "-" for a module's own stream), ...
    for (const QString& line : outputs->split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        // A stream whose source is not in the first listing adds an empty name, so the count of
        // streams still holds.
        if (f.size() > 2 && f[2] != u"-")
            result.append(sourceNames.value(f[1]));
    }
    return result;
}

} // namespace pulsetest
