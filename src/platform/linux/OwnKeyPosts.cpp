#include "platform/linux/OwnKeyPosts.h"

void OwnKeyPosts::expect(quint8 keyCode, bool press, double now)
{
    QMutexLocker locker(&m_lock);
    expire(now);
    m_posts.push_back({keyCode, press, now});
}

bool OwnKeyPosts::take(quint8 keyCode, bool press, double now)
{
    QMutexLocker locker(&m_lock);
    expire(now);
    // The first matching post, not only the oldest: a post the server dropped must not make
    // the later ones look foreign.
    for (auto it = m_posts.begin(); it != m_posts.end(); ++it) {
        if (it->keyCode == keyCode && it->press == press) {
            m_posts.erase(it);
            return true;
        }
    }
    return false;
}

bool OwnKeyPosts::inFlight(double now)
{
    QMutexLocker locker(&m_lock);
    expire(now);
    return !m_posts.empty();
}

void OwnKeyPosts::expire(double now)
{
    while (!m_posts.empty() && now - m_posts.front().at > lifetimeSeconds)
        m_posts.pop_front();
}
