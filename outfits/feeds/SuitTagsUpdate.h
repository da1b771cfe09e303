#pragma once

// The outfit tags kept on the device follow the service's tag version: the
// user-defaults key "suitUpdated" holds the service's version (set at start-up),
// "suitLocalUpdated" the version of the local tag list.

// True when the global tag list is empty or older than the service's.
bool suitTagsNeedUpdate();
#include <QList>

#include <functional>
#include <memory>

class QOVASuitTag;

// Downloads every outfit tag when suitTagsNeedUpdate(): the reply rewrites the
// tag cache, replaces the global list, records the version and then hands
// the new tags to `updated`; a failure says why and leaves the version, so
// the next screen tries again.
void updateSuitTagsIfNeeded(std::function<void(const QList<std::shared_ptr<QOVASuitTag>>& tags)> updated = {});
