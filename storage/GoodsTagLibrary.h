#pragma once

// The goods tag library kept on the device follows the service's version:
// the user-defaults key "tagsUpdated" holds the service's version (from the
// start-up reply), "tagsLocalUpdated" the version of the cached copy. Both
// read as integers; a missing key reads 0.

#include <QList>

#include <functional>
#include <memory>

class QOVATagTypeData;

namespace goodstags {

// True when the cached library is empty or older than the service's.
bool libraryNeedsFetch(bool cachedLibraryEmpty);

// Asks the service for the whole library. On success the cache is rewritten,
// the service's version becomes the local one and `fetched` gets the types;
// on a failure the error's text shows as a tip, `failed` is called and
// nothing is changed, so the next screen that shows the library asks again.
void fetchLibrary(std::function<void(const QList<std::shared_ptr<QOVATagTypeData>>& types)> fetched = {},
                  std::function<void()> failed = {});

} // namespace goodstags
