/*
 * Builds the region tree, provinces holding cities holding counties, from a flat table keyed by
 * id, and keeps a downloaded copy of that table current. loadFromDataDict walks the table once in
 * key order, where a child can come before its parent, so provinceFor and the county branch create
 * a missing parent from its own table entry. sharedLibrary chooses and loads its source once per
 * process. isUsableTable judges a table by building it in a scratch library and comparing its
 * province count with the built-in file's. AddressLibraryUpdate only downloads and stores the
 * table, for a later process to load.
 */
#include "storage/QOVAAddressLibrary.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/ZNExtended.h"
#include "platform/base/paths.h"
#include "platform/base/user_defaults.h"
#include "storage/QOVALocalDataManager.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <mutex>

namespace {
namespace addresslibrary {

const QString kSyncedVersionKey = QStringLiteral("AddressSyncedVersion");

enum Level { Province = 2, City = 3, County = 4 };

// The table's entry for an id, when it names a region.
std::optional<QVariantMap> entryFor(const QVariantMap& table, int id)
{
    const QVariant value = table.value(QString::number(id));
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap entry = value.toMap();
    if (safeStringForKey(entry, "0").isEmpty())
        return std::nullopt;
    return entry;
}

QList<std::shared_ptr<AddressItemData>> sortedBySortKey(const QHash<int, std::shared_ptr<AddressItemData>>& items)
{
    QList<std::shared_ptr<AddressItemData>> out = items.values();
    // Equal sort keys keep the QHash iteration order they arrived in, which is unspecified, so
    // ties have no fixed order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->sort < b->sort; });
    return out;
}

AddressLibraryUpdate& sharedUpdate()
{
    // This is one object for the whole process, so its checked_ flag is what limits the update
    // check to one per run.
    static auto* update = new AddressLibraryUpdate; // never destroyed: its fetch holds a callback
    return *update;
}

} // namespace addresslibrary
} // namespace

AddressItemData::AddressItemData(const QVariantMap& dict, int id)
    : addressId(id),
      addressName(safeStringForKey(dict, "0")),
      parentId(safeIntForKey(dict, "1")),
      type(safeIntForKey(dict, "2")),
      sort(safeIntForKey(dict, "3"))
{
}

QList<std::shared_ptr<AddressItemData>> AddressItemData::sortedSubItemsArray() const
{
    return addresslibrary::sortedBySortKey(subItemsDictionary);
}

QOVAAddressLibrary& QOVAAddressLibrary::sharedLibrary()
{
    // A function-local static is initialised once, and concurrent first callers wait for it, so
    // the source is loaded before any caller sees the library. A table stored later is used only
    // by a later process.
    static QOVAAddressLibrary* library = [] {
        auto* made = new QOVAAddressLibrary;
        made->loadFromChosenSource();
        return made;
    }();
    return *library;
}

namespace {
namespace addresslibrary {

int provincesBuilt(const QVariantMap& table)
{
    QOVAAddressLibrary library;
    library.loadFromDataDict(table);
    return int(library.addressDictionary.size());
}

int builtInProvinces()
{
    // The built-in file is parsed once per process and only its count is kept. If the file cannot
    // be read the count is 0, and then any table that builds at least one province is usable.
    static const int count = [] {
        QOVAAddressLibrary library;
        library.loadFromInitialFile();
        return int(library.addressDictionary.size());
    }();
    return count;
}

} // namespace addresslibrary
} // namespace

bool QOVAAddressLibrary::isUsableTable(const QVariantMap& table)
{
    const int provinces = addresslibrary::provincesBuilt(table);
    // Example: with 34 provinces in the built-in file, a table building 34 or 35 passes, and one
    // building 33 or 0 fails.
    return provinces > 0 && provinces >= addresslibrary::builtInProvinces();
}

void QOVAAddressLibrary::loadFromChosenSource()
{
    if (base::UserDefaults::standard().integerForKey(addresslibrary::kSyncedVersionKey) < 2 || !loadFromLocalUpdated())
        loadFromInitialFile();
}

void QOVAAddressLibrary::syncAddressInfoWithVersion(int version)
{
    addresslibrary::sharedUpdate().sync(version);
}

void QOVAAddressLibrary::install()
{
    setRegionNameLookup([](int provinceId, int cityId, int countyId) {
        return sharedLibrary().regionNames(provinceId, cityId, countyId);
    });
    QOVADotNetAPIManager::setAddressLibrarySync([](int version) { syncAddressInfoWithVersion(version); });
}

QList<std::shared_ptr<AddressItemData>> QOVAAddressLibrary::sortedProvinceItemsArray() const
{
    return addresslibrary::sortedBySortKey(addressDictionary);
}

RegionNames QOVAAddressLibrary::regionNames(int provinceId, int cityId, int countyId) const
{
    RegionNames names;
    // Each level is searched only among the children of the level above, so a real city id given
    // with the wrong province yields the province's name alone.
    const auto province = addressDictionary.value(provinceId);
    if (!province)
        return names;
    names.province = province->addressName;
    const auto city = province->subItemsDictionary.value(cityId);
    if (!city)
        return names;
    names.city = city->addressName;
    if (const auto county = city->subItemsDictionary.value(countyId))
        names.county = county->addressName;
    return names;
}

QString QOVAAddressLibrary::getPCCStringWithProvinceId(int provinceId, int cityId, int countyId) const
{
    const RegionNames names = regionNames(provinceId, cityId, countyId);
    return names.province + names.city + names.county;
}

void QOVAAddressLibrary::loadFromInitialFile()
{
    QFile file(base::resourcePath(QStringLiteral("addressLibrary.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "QOVAAddressLibrary: no region file at" << file.fileName();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A document whose top level is not an object (an array, or a parse error) is refused like a
    // missing file, and the library keeps what it had.
    if (!document.isObject()) {
        qWarning().noquote() << "QOVAAddressLibrary: unreadable region file:" << error.errorString();
        return;
    }
    loadFromDataDict(document.toVariant().toMap());
}

bool QOVAAddressLibrary::loadFromLocalUpdated()
{
    const std::optional<QVariantMap> table = QOVALocalDataManager::loadAddressUpdatedDictionary();
    if (!table)
        return false;
    if (!isUsableTable(*table)) {
        // A stored table that builds no country (left by an earlier run) is
        // dropped, and with it the version, so that the next announcement
        // fetches the table again.
        QOVALocalDataManager::saveAddressInfoToLocal({});
        auto& defaults = base::UserDefaults::standard();
        defaults.removeObjectForKey(addresslibrary::kSyncedVersionKey);
        defaults.synchronize();
        return false;
    }
    loadFromDataDict(*table);
    return true;
}

std::shared_ptr<AddressItemData> QOVAAddressLibrary::provinceFor(const QVariantMap& table, int provinceId)
{
    // A province already filed, from its own entry or for an earlier child, is reused, so children
    // met in any order end up under one object.
    if (auto found = addressDictionary.value(provinceId))
        return found;
    const auto entry = addresslibrary::entryFor(table, provinceId);
    if (!entry)
        return nullptr;
    auto made = std::make_shared<AddressItemData>(*entry, provinceId);
    addressDictionary.insert(provinceId, made);
    return made;
}

void QOVAAddressLibrary::loadFromDataDict(const QVariantMap& table)
{
    using namespace addresslibrary;
    // QVariantMap iterates in string order of its keys, so "110100" comes before "12". That is why
    // a parent may have to be made before its own entry is reached.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = it.value().toMap();
        if (safeStringForKey(entry, "0").isEmpty())
            continue;
        bool isNumber = false;
        const int id = it.key().toInt(&isNumber);
        if (!isNumber)
            continue;
        auto item = std::make_shared<AddressItemData>(entry, id);
        switch (item->type) {
        case Province:
            if (!addressDictionary.contains(id))
                addressDictionary.insert(id, item);
            break;
        case City: {
            const auto province = provinceFor(table, item->parentId);
            if (province && !province->subItemsDictionary.contains(id))
                province->subItemsDictionary.insert(id, item);
            break;
        }
        case County: {
            // The city's entry is read from the table to get its parent id, the province, because
            // the city itself may not be filed yet.
            const auto cityEntry = entryFor(table, item->parentId);
            if (!cityEntry)
                break;
            const auto province = provinceFor(table, safeIntForKey(*cityEntry, "1"));
            if (!province)
                break;
            auto city = province->subItemsDictionary.value(item->parentId);
            if (!city) {
                city = std::make_shared<AddressItemData>(*cityEntry, item->parentId);
                province->subItemsDictionary.insert(item->parentId, city);
            }
            if (!city->subItemsDictionary.contains(id))
                city->subItemsDictionary.insert(id, item);
            break;
        }
        default:
            break;
        }
    }
}

AddressLibraryUpdate::AddressLibraryUpdate(Fetch fetch) : fetch_(std::move(fetch))
{
    if (!fetch_)
        fetch_ = [](DotNetBlock block) { QOVADotNetAPIManager::getAddressInfoForUpdateWithBlock(std::move(block)); };
}

void AddressLibraryUpdate::sync(int version)
{
    if (checked_)
        return;
    // The flag is set before the version test, so a check that finds the stored version current,
    // or whose fetch later fails, still uses up the run's one check.
    checked_ = true;
    // Example: stored 3 with 3 announced ends here, while 4 announced fetches. An unset key reads
    // 0, so any positive announced version fetches.
    if (base::UserDefaults::standard().integerForKey(addresslibrary::kSyncedVersionKey) >= version)
        return;
    fetch_([version](const QVariantMap& data, const std::optional<net::Error>& error) {
        // A table that builds fewer provinces than the built-in file (none at
        // all, say) would leave the region picker short or empty: nothing is
        // stored, the built-in file stays, the next announcement asks again.
        if (error || !QOVAAddressLibrary::isUsableTable(data))
            return;
        // The table is stored before the version, so an interruption between the two leaves the
        // old version and the next run fetches again. The shared library is not reloaded here.
        QOVALocalDataManager::saveAddressInfoToLocal(data);
        auto& defaults = base::UserDefaults::standard();
        defaults.setInteger(addresslibrary::kSyncedVersionKey, version);
        defaults.synchronize();
    });
}
