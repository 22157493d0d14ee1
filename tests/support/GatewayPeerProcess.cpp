/*
 * Launches the peer program with a fixed script, takes its port from the first line of its
 * standard output, and later rebuilds event times from the log of one JSON object per line.
 * start() has to succeed before url() gives a usable address. times() reads the whole log again on
 * each call, so it can be asked repeatedly while the peer runs. The testenv functions give the
 * test its own clock readings and a one-line summary of the durations worked out from them.
 */
#include "GatewayPeerProcess.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

bool GatewayPeerProcess::start(const QString& logPath)
{
    m_log = logPath;
    m_process.start(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/support/gateway-peer/gateway-peer"),
                    {QStringLiteral("--log"), logPath, QStringLiteral("--script-json"),
                     QStringLiteral(R"({"steps":[{"awaitType":"stop"},)"
                                    R"({"json":{"type":"final","text":"Hello."}},)"
                                    R"({"close":1000}]})")});
    // A started process has not yet printed its port, so this also waits for a complete line;
    // canReadLine keeps a half-written port from being taken.
    if (!m_process.waitForStarted() || !testenv::waitFor([&] { return m_process.canReadLine(); }))
        return false;
    m_port = QString::fromLatin1(m_process.readLine().trimmed());
    return !m_port.isEmpty();
}

GatewayPeerProcess::~GatewayPeerProcess()
{
    m_process.kill();
    m_process.waitForFinished();
}

QString GatewayPeerProcess::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1/v1/dictate").arg(m_port);
}

QList<qint64> GatewayPeerProcess::times(int connection, Event event) const
{
    const auto matches = [event](const QJsonObject& o) {
        switch (event) {
        case Event::open:
            return o.value("event") == "open";
        case Event::audio:
            return o.value("event") == "frame" && o.value("kind") == "binary";
        // The client's frame is JSON held as a string inside the log line's JSON, so it is parsed
        // a second time to reach its type.
        case Event::stop:
            return o.value("event") == "frame" && o.value("kind") == "text" &&
                   QJsonDocument::fromJson(o.value("text").toString().toUtf8())
                           .object()
                           .value("type") == "stop";
        }
        return false;
    };
    QList<qint64> times;
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return times;
    // An empty or partly written line parses to an empty object, which has no event and so matches
    // nothing.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("connection").toInt() == connection && matches(o))
            times << qint64(o.value("clockUs").toDouble());
    }
    return times;
}

namespace testenv {

qint64 monotonicUs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, so the product cannot overflow a narrower time_t; 2 s and
    // 500,000 ns give 2,000,500.
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void reportTiming(const char* what, QList<double> ms)
{
    if (ms.isEmpty())
        return;
    std::sort(ms.begin(), ms.end());
    const qsizetype n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    // Nearest rank, counted from 1 and then shifted to an index: 5 values give ceil(4.5) = 5,
    // index 4, the largest; a single value gives index 0.
    const double p90 = ms[qsizetype(std::ceil(0.9 * double(n))) - 1];
    QStringList all;
    for (double v : ms)
        all << QString::number(v, 'f', 1);
    std::printf("[ timing ] %s over %lld: median %.1f ms, min %.1f, p90 %.1f, max %.1f; all: %s\n",
                what, qlonglong(n), median, ms.first(), p90, ms.last(), qPrintable(all.join(u' ')));
}

} // namespace testenv
