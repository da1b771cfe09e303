/*
 * Answers each request from a FIFO of recorded replies, or else from a responder function, or else
 * with a 404, and records every request it was sent. send answers at once or, while holding, parks
 * the request and its callback until release answers it. One mutex guards all state, and each
 * answer is delivered on the main loop.
 */
#include "platform/net/scripted_transport.h"

#include "platform/base/dispatch.h"

namespace net {

ScriptedTransport::Reply ScriptedTransport::Reply::withBody(const QByteArray& body, int status, const QByteArray& contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

ScriptedTransport::Reply ScriptedTransport::Reply::failing(const Error& failure)
{
    Reply reply;
    reply.status = 0;
    reply.contentType.clear();
    reply.failure = failure;
    return reply;
}

void ScriptedTransport::enqueue(const Reply& reply)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(reply);
}

void ScriptedTransport::setResponder(Responder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void ScriptedTransport::setHolding(bool holding)
{
    std::lock_guard lock(mutex_);
    holding_ = holding;
}

int ScriptedTransport::heldCount() const
{
    std::lock_guard lock(mutex_);
    return int(held_.size());
}

void ScriptedTransport::release(int index)
{
    Held held;
    {
        std::lock_guard lock(mutex_);
        // An out-of-range index does nothing. takeAt shifts the later entries down, so calling
        // release(0) twice lets the two oldest go.
        if (index < 0 || index >= held_.size())
            return;
        held = held_.takeAt(index);
    }
    answer(held.request, std::move(held.done));
}

void ScriptedTransport::releaseAll()
{
    // The count is re-read on each pass, so this releases in held order, oldest first.
    while (heldCount() > 0)
        release(0);
}

QList<HttpRequest> ScriptedTransport::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedTransport::requestCount() const
{
    std::lock_guard lock(mutex_);
    return int(requests_.size());
}

void ScriptedTransport::clearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void ScriptedTransport::send(const HttpRequest& request, Done done)
{
    {
        std::lock_guard lock(mutex_);
        requests_.append(request);
        // The request is recorded even while held. Turning holding off later releases nothing that
        // is already held.
        if (holding_) {
            held_.append({request, std::move(done)});
            return;
        }
    }
    answer(request, std::move(done));
}

void ScriptedTransport::answer(const HttpRequest& request, Done done)
{
    std::optional<Reply> reply;
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        // A queued reply is used when the request is answered, not when it is sent, so held
        // requests take replies in release order. The responder is copied under the lock and
        // called outside it.
        if (!queue_.empty()) {
            reply = queue_.front();
            queue_.pop_front();
        } else {
            responder = responder_;
        }
    }
    if (!reply && responder)
        reply = responder(request);
    // A responder that returns nullopt also ends in this 404.
    if (!reply)
        reply = Reply::withBody(QByteArray(), 404);

    HttpResponse response;
    response.status = reply->status;
    if (!reply->contentType.isEmpty())
        response.headers.append({QByteArray("Content-Type"), reply->contentType});
    response.headers += reply->headers;
    response.body = reply->body;
    response.failure = reply->failure;
    base::onMain([done = std::move(done), response = std::move(response), steps = reply->progress,
                  progress = request.progress]() mutable {
        if (progress)
            for (const auto& [received, expected] : steps)
                progress(received, expected);
        done(std::move(response));
    });
}

} // namespace net
