/*
 * Keeps one paged list's items and merges each received page into them, treating items as
 * duplicates when isEqual says so. addArrayData is the merge point: on a refresh it counts the new
 * items and replaces the list, otherwise it appends only items not already held. cleanData resets
 * everything a list accumulates. Scroll offsets are clamped when stored, and needRefresh compares
 * base::now() with lastRefreshTime, which this code only resets to 0 and never sets otherwise.
 */
#include "core/QOVAStyleDataSource.h"

#include "platform/base/run_loop.h"

#include <cmath>

namespace {
double nonNegative(double v)
{
    // The isnan test is needed because NaN < 0 is false and would otherwise pass through.
    return (std::isnan(v) || v < 0) ? 0.0 : v;
}

bool equalItems(const base::ObjectPtr& a, const base::ObjectPtr& b)
{
    // Two nulls are equal; a null and a non-null item never are.
    if (!a || !b)
        return a == b;
    return a->isEqual(*b);
}
} // namespace

QOVAStyleDataSource::QOVAStyleDataSource(const QString& name)
    : styleName(name)
{
}

void QOVAStyleDataSource::setLastListOffset(ui::Point offset)
{
    lastListOffset_ = {nonNegative(offset.x), nonNegative(offset.y)};
}

void QOVAStyleDataSource::setLastGridOffset(ui::Point offset)
{
    lastGridOffset_ = {nonNegative(offset.x), nonNegative(offset.y)};
}

bool QOVAStyleDataSource::needRefresh() const
{
    return base::now() - lastRefreshTime > 1800.0;
}

void QOVAStyleDataSource::cleanData()
{
    isLoading = false;
    isRefreshing = false;
    noMoreData = false;
    page = 0;
    lastListOffset_ = {};
    lastGridOffset_ = {};
    listArray_.clear();
    isRequested = false;
    lastRefreshTime = 0;
    refreshCount = 0;
}

void QOVAStyleDataSource::addArrayData(const QList<base::ObjectPtr>& received)
{
    refreshCount = 0;
    // An empty page marks the end of data, on a refresh as well as on a load-more.
    noMoreData = received.isEmpty();

    if (isRefreshing) {
        // refreshCount is the page size minus the received items already shown. With [A, B] shown
        // and [B, C, D] received it is 2; with nothing shown it is the full page size.
        refreshCount = int(received.size());
        if (!listArray_.isEmpty()) {
            for (const auto& item : received) {
                for (const auto& shown : listArray_) {
                    if (equalItems(item, shown)) {
                        --refreshCount;
                        break;
                    }
                }
            }
            // Clearing makes the dedup step below a no-op, so the whole refreshed page is kept.
            listArray_.clear();
        }
    }

    // Items are checked only against the list already held, not against each other. Any page item
    // equal to one that matched the list is removed.
    QList<base::ObjectPtr> working = received;
    if (!listArray_.isEmpty()) {
        QList<base::ObjectPtr> drop;
        for (const auto& item : working) {
            for (auto it = listArray_.crbegin(); it != listArray_.crend(); ++it) {
                if (equalItems(item, *it)) {
                    drop.append(item);
                    break;
                }
            }
        }
        working.removeIf([&](const base::ObjectPtr& item) {
            for (const auto& d : drop)
                if (equalItems(item, d))
                    return true;
            return false;
        });
        // If every received item was already held, the list is left unchanged.
        if (working.isEmpty())
            return;
    }
    listArray_.append(working);
}

bool QOVAStyleDataSource::isDataExistWithData(const base::Object& data) const
{
    // Null entries are skipped, and the comparison runs as data.isEqual(item), so data's class
    // decides what counts as equal.
    for (const auto& item : listArray_)
        if (item && data.isEqual(*item))
            return true;
    return false;
}
