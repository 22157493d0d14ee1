#pragma once
// One blocking client connection to the PulseAudio server (PipeWire's pulse service
// answers the same protocol). Made on first use, kept, and made anew when the server went
// away; every wait is bounded, so a missing or stuck server costs at most the time-out.
// Not thread-safe: its owner serialises the calls.
#include <QByteArray>

#include <functional>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

class PulseConnection
{
public:
    // `server` empty: the server the environment names (PULSE_SERVER, the session's
    // socket). `timeoutMs` bounds the connection and every operation.
    explicit PulseConnection(QByteArray server = {}, int timeoutMs = 1000);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // A ready context, connecting first when needed; null when no server answers.
    pa_context* context();

    // Runs the loop until `op` is done. Takes ownership of `op` (null counts as failed).
    // False on failure or time-out; after a time-out the connection is dropped, so a
    // stuck server is not waited on twice for the same context.
    bool wait(pa_operation* op);

private:
    bool iterateUntil(const std::function<bool()>& done);
    void drop();

    QByteArray m_server;
    int m_timeoutMs;
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};
