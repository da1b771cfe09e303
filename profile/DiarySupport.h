#pragma once

// What the files of a user's page share (DiaryViewController.cpp,
// DiaryHeader.cpp, DiaryOutfits.cpp): the end-of-list text, the signed-in
// user's id and the outfit at a place of the list. For those files only.

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVASuitData.h"
#include "core/QOVAUserData.h"

#include <QString>

#include <memory>

namespace diary {

inline const QString kNoMore = QStringLiteral("没有更多数据啦～");

inline qint64 signedInUserId()
{
    auto me = QOVAGlobalInstance::sharedInstance()->userData();
    return me ? me->userId : 0;
}

inline std::shared_ptr<QOVASuitData> suitIn(const QOVAStyleDataSource& list, int index)
{
    if (index < 0 || index >= list.listArray().size())
        return nullptr;
    return std::dynamic_pointer_cast<QOVASuitData>(list.listArray().at(index));
}

} // namespace diary
