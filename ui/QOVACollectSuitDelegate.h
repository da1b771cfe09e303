#pragma once

#include <QtGlobal>

// What an outfit detail pager tells the list it was opened from: a like
// changed there, or the user deleted the outfit.
class QOVACollectSuitDelegate {
public:
    virtual ~QOVACollectSuitDelegate() = default;
    virtual void updateCollectSuitWithSuitId(qint64 suitId, qint64 userId, bool newCollectStatus) = 0;
    virtual void didDeleteSuit() = 0;
};
