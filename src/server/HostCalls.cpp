/*
 * Defers work until no host call is waiting for its answer. Each HostCallScope raises and lowers
 * g_depth. Post queues work on the application's event loop, and while the depth is above zero the
 * work is parked in Held(). When the outermost scope ends, the parked work is queued again.
 */
#include "server/HostCalls.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>
#include <vector>

namespace korvel {

namespace {

int g_depth = 0;

std::vector<std::function<void()>> &Held()
{
    static std::vector<std::function<void()>> held;
    return held;
}

void Post(std::function<void()> work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        work();
        return;
    }
    QMetaObject::invokeMethod(
        application,
        [work = std::move(work)]() mutable {
            if (g_depth > 0) {
                Held().push_back(std::move(work));
                return;
            }
            work();
        },
        Qt::QueuedConnection);
}

} // namespace

HostCallScope::HostCallScope()
{
    ++g_depth;
}

HostCallScope::~HostCallScope()
{
    if (--g_depth > 0)
        return;
    std::vector<std::function<void()>> held;
    // Swapped out first, so the shared list is empty before the work is queued again.
    held.swap(Held());
    for (auto &work : held)
        Post(std::move(work));
}

int HostCallsInFlight()
{
    return g_depth;
}

void RunWhenNoHostCall(std::function<void()> work)
{
    Post(std::move(work));
}

} // namespace korvel
