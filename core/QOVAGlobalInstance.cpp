#include "core/QOVAGlobalInstance.h"

#include "core/CommonUtils.h"
#include "platform/base/timer.h"
#include "platform/device/device_info.h"

QOVAGlobalInstance* QOVAGlobalInstance::sharedInstance()
{
    static QOVAGlobalInstance* instance = new QOVAGlobalInstance; // lives for the whole process
    return instance;
}

QOVAGlobalInstance::QOVAGlobalInstance()
{
    isInitProcessEnd = true;
    adaptiveRatio = device::info().screenWidth / 320.0;
}

QList<base::ObjectPtr>& QOVAGlobalInstance::categoryArray()
{
    if (!categoryArray_)
        categoryArray_.emplace();
    return *categoryArray_;
}

void QOVAGlobalInstance::startTimer()
{
    ++timerCount_;
    if (globalTimer_ && globalTimer_->isValid())
        return;
    globalTimer_ = base::Timer::scheduled(1.0, true, [this](base::Timer&) { timerFire(); });
}

void QOVAGlobalInstance::stopTimer()
{
    timerCount_ = std::max(0, timerCount_ - 1);
    if (timerCount_ > 0)
        return;
    if (globalTimer_ && globalTimer_->isValid())
        globalTimer_->invalidate();
    globalTimer_.reset();
}

void QOVAGlobalInstance::timerFire()
{
    CommonUtils::postNotifyCenterName(kCounterFireNotification);
}
