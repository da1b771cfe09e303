// Cache files as the app loads them at start: the first byte picks a cache,
// the rest is that file's content.

#include "storage/CacheFile.h"
#include "storage/CacheFileNames.h"
#include "storage/QOVALocalDataManager.h"
#include "platform/base/paths.h"
#include "tests/fuzz/fuzz_support.h"

#include <QFile>

#include <functional>
#include <utility>

namespace {

using Load = std::function<void()>;
namespace names = localcache::names;
using M = QOVALocalDataManager;

// The first input byte selects an entry from this table; each entry names a cache file and the
// loader that reads it. The broadcast entry loads category 0, and the media entry loads media id
// 1.
const std::pair<QString, Load> loads[] = {
    {names::activity, [] { M::loadActivityListDataFromLocal(); }},
    {names::tagTypes, [] { M::loadTagsTypeDataFromLocal(); }},
    {names::suitTags, [] { M::loadSuitTagsDataFromLocal(); }},
    {names::myDiary, [] { M::loadMyDiaryDataFromLocal(); }},
    {names::myCollect, [] { M::loadMyCollectDataFromLocal(); }},
    {names::notices, [] { M::loadNotifyDataFromLocal(); }},
    {names::broadcastCategories, [] { M::loadBroadcastCategoryListFromLocal(); }},
    {names::broadcastPrefix + QStringLiteral("0"), [] { M::loadBroadcastListFromLocalCategoryId(0); }},
    {names::feedback, [] { M::loadFeedBackDataFromLocal(); }},
    {names::tStage, [] { M::loadAllTStageCacheFromLocal(); }},
    {names::tStageBrands, [] { M::loadAllTStageBrandUserListFromLocal(); }},
    {names::dailyGoods, [] { M::loadDailyGoodsDataFromLocal(); }},
    {names::offlineList, [] { M::loadOfflineListDataFromLocal(); }},
    {names::howToDressSearches, [] { M::loadHowToDressSearchHistory(); }},
    {names::platformServiceInfo, [] { M::loadPlatformServiceInfoFromLocal(); }},
    {names::startupImages, [] { M::loadStartupImageArrayFromLocal(); }},
    {names::iconList, [] { M::loadIconListCacheDictFromLocal(); }},
    {names::shake, [] { M::loadShakeShakeData(); }},
    {names::media, [] { M::loadCacheMediaDataWithMediaId(1); }},
    {names::styleStrings, [] { M::loadStyleStringsFromLocal(); }},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Setup runs for every input, before the size check.
    fuzzsupport::setUp();
    // Empty input has no selector byte.
    if (size < 1)
        return 0;
    // With 20 entries, a first byte of 45 gives 45 % 20 = 5, the notices entry.
    const auto& [name, load] = loads[data[0] % std::size(loads)];
    QFile file(localcache::filePath(name));
    // An input is skipped if the cache file can't be written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    // The remaining bytes are written unchanged and may be empty.
    file.write(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    file.close();
    load();
    // The file is removed so the next input starts without it.
    localcache::removeFile(name);
    return 0;
}
