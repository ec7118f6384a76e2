/*
 * Runs a worker's call later on the owner's thread, either queued through a private QObject or
 * through a custom queue that first checks a shared liveness flag.
 */
#include "foundation/owner_post.h"

#include <QMetaObject>

OwnerPost::OwnerPost(Post custom) : m_custom(std::move(custom)) {}

OwnerPost::~OwnerPost()
{
    *m_alive = false;
}

void OwnerPost::operator()(std::function<void()> call) const
{
    if (!m_custom) {
        QMetaObject::invokeMethod(m_context.get(), std::move(call), Qt::QueuedConnection);
        return;
    }
    m_custom([alive = std::weak_ptr<bool>(m_alive), call = std::move(call)] {
        const auto token = alive.lock();
        if (token && *token)
            call();
    });
}
