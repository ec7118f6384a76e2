#pragma once
// Hands a call back to the thread that owns an object (the GUI thread of a
// window or session, the main thread of a headless program): the worker
// posts, the owner's event loop runs the call. Calls still queued when the
// OwnerPost goes are dropped, so nothing reaches an owner that has gone.
//
// Threads: construct and destroy on the owner's thread; call from any
// thread, but never after the destructor has begun (join the workers
// first).

#include <QObject>
#include <functional>
#include <memory>

class OwnerPost
{
public:
    // Runs `call` on the owner's thread some time later. The default is a
    // queued call through the owner's event loop; tests give their own queue.
    using Post = std::function<void(std::function<void()> call)>;

    explicit OwnerPost(Post custom = {});
    ~OwnerPost();
    OwnerPost(const OwnerPost&) = delete;
    OwnerPost& operator=(const OwnerPost&) = delete;

    void operator()(std::function<void()> call) const;

private:
    Post m_custom;
    // A custom queue may run a call after this object went: the call checks.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Queued calls go through this object and are dropped with it.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};
