/*
 * Shared helpers of the service operations. They send a GET through the shared client with the
 * common parameters and hide data from a block on error. They also recognise the service's session
 * refusal and step the signed-in user's like counts without letting them go below zero.
 */
#include "api/QOVAServiceSupport.h"

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"

namespace servicesupport {

void sendGet(const QString& method, const QVariantMap& own, DotNetBlock handler)
{
    QOVADotNetClient::sharedClient()->getWithParam(QOVADotNetAPIManager::constructParamWithMethod(method, own),
                                                   std::move(handler));
}

DotNetBlock dataOnSuccess(DotNetBlock block)
{
    return [block = std::move(block)](const QVariantMap& data, const DotNetError& error) {
        if (block)
            block(error ? QVariantMap() : data, error);
    };
}

bool isSessionRejected(const DotNetError& error)
{
    return error && error->domain == kDotNetErrorDomain && error->code >= 2 && error->code <= 5;
}

namespace {

    // Clamps at 0. A count of 0 stepped by -1 gives 0; a count of 3 stepped by -1 gives 2.
    int stepped(int count, int step) { return std::max(0, count + step); }

} // namespace

void countOutfitLike(int step)
{
    if (const auto user = QOVAGlobalInstance::sharedInstance()->userData()) {
        user->collentSuitCount = stepped(user->collentSuitCount, step);
        user->allCollectCount = stepped(user->allCollectCount, step);
    }
}

void countGoodsLike(int step)
{
    if (const auto user = QOVAGlobalInstance::sharedInstance()->userData()) {
        user->collectGoodsCount = stepped(user->collectGoodsCount, step);
        user->allCollectCount = stepped(user->allCollectCount, step);
    }
}

} // namespace servicesupport
