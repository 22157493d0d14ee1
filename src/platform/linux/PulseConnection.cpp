/*
 * Runs a PulseAudio main loop by hand in the caller's thread, so that asynchronous calls behave as
 * blocking ones with a time limit. The caller gets a context, starts an operation on it and passes
 * that to wait(), which turns the loop until the operation ends. Failed connections and unfinished
 * waits go through drop(), so the next context() starts afresh.
 */
#include "platform/linux/PulseConnection.h"

#include "core/common/Log.h"

#include <QDeadlineTimer>

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

PulseConnection::PulseConnection(QByteArray server, int timeoutMs)
    : m_server(std::move(server))
    , m_timeoutMs(timeoutMs)
{}

PulseConnection::~PulseConnection()
{
    drop();
}

void PulseConnection::drop()
{
    // The context goes before the loop it runs on. Nulling both pointers lets drop() be called
    // again.
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

bool PulseConnection::iterateUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(m_timeoutMs);
    while (!done()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        // Prepare takes microseconds: 250 ms left becomes 250000. The remainder is worked out anew
        // each round, so many small events cannot stretch the limit.
        if (pa_mainloop_prepare(m_loop, static_cast<int>(left * 1000)) < 0 ||
            pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
            return false;
    }
    return true;
}

pa_context* PulseConnection::context()
{
    if (m_context) {
        // Take in whatever the server said meanwhile (a closed socket shows up here).
        while (pa_mainloop_iterate(m_loop, 0, nullptr) > 0) {
        }
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
            return m_context;
        drop();
    }
    m_loop = pa_mainloop_new();
    if (!m_loop)
        return nullptr;
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Parlora");
    if (!m_context) {
        drop();
        return nullptr;
    }
    const char* server = m_server.isEmpty() ? nullptr : m_server.constData();
    if (pa_context_connect(m_context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        drop();
        return nullptr;
    }
    // Failed and terminated states end the wait too, so a refused connection does not use up the
    // time-out.
    const bool settled = iterateUntil([this] {
        const pa_context_state_t s = pa_context_get_state(m_context);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    if (!settled || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        qCInfo(logApp, "PulseAudio 서버에 연결할 수 없습니다");
        drop();
        return nullptr;
    }
    return m_context;
}

bool PulseConnection::wait(pa_operation* op)
{
    if (!op)
        return false;
    // After a time-out the operation is cancelled, since its callback may point to a local of the
    // caller that is about to go.
    const bool finished =
        iterateUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    const bool ok = finished && pa_operation_get_state(op) == PA_OPERATION_DONE;
    if (!finished)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!finished)
        drop();
    return ok;
}
