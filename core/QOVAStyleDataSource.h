#pragma once

#include "platform/base/object.h"
#include "platform/views/geometry.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// One paged list as a screen shows it: the records loaded so far, the page
// last asked for, the loading flags, the remembered scroll positions and the
// time of the last refresh.
class QOVAStyleDataSource : public base::Object {
public:
    QOVAStyleDataSource() = default;
    explicit QOVAStyleDataSource(const QString& styleName);

    // The items in display order.
    const QList<base::ObjectPtr>& listArray() const { return listArray_; }
    QList<base::ObjectPtr>& mutableListArray() { return listArray_; }

    QString styleName;
    int page = 0;
    int refreshCount = 0;
    int categoryId = 0;
    bool isLoading = false;
    bool isRefreshing = false;
    bool noMoreData = false;
    bool isRequested = false;
    double lastRefreshTime = 0; // seconds since 1970
    // A free-form tag a screen may attach: a dictionary, a text, or a record
    // (QVariant::fromValue(base::ObjectPtr)).
    QVariant anyIdentify;

    ui::Point lastListOffset() const { return lastListOffset_; }
    ui::Point lastGridOffset() const { return lastGridOffset_; }
    // Negative or not-a-number coordinates become 0.
    void setLastListOffset(ui::Point offset);
    void setLastGridOffset(ui::Point offset);

    // More than 1800 seconds since the last refresh.
    bool needRefresh() const;

    // Back to the state after construction, keeping styleName, categoryId and anyIdentify.
    void cleanData();

    // Merges one received page: a refresh (isRefreshing) replaces the list and
    // counts in refreshCount the items that were not in it; a load-more
    // appends only the items the list does not hold yet.
    void addArrayData(const QList<base::ObjectPtr>& page);

    template <class T>
    void addArrayData(const QList<std::shared_ptr<T>>& page)
    {
        QList<base::ObjectPtr> items;
        items.reserve(page.size());
        for (const auto& item : page)
            items.append(item);
        addArrayData(items);
    }

    bool isDataExistWithData(const base::Object& data) const;

private:
    QList<base::ObjectPtr> listArray_;
    ui::Point lastListOffset_;
    ui::Point lastGridOffset_;
};
