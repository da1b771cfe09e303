#pragma once

// The region library: provinces, their cities and the cities' counties, from
// the region file "addressLibrary.json" among the app's resources or from the
// newer table the service hands out ("location.get"), which is kept in the
// list cache store and takes effect at the next launch.
//
// Table format (the file and the reply's "data" alike): one JSON object whose
// member names are region ids in decimal; each value holds "0" the name, "1"
// the parent's id (a city's province, a county's city), "2" the level
// (2 province, 3 city, 4 county) and "3" the sort key among siblings.
//
// The shared library is built once, on first use from any thread, and is
// only read afterwards.

#include "api/QOVADotNetClient.h"
#include "core/RegionNames.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class AddressItemData {
public:
    AddressItemData(const QVariantMap& dict, int addressId);

    int addressId = 0;
    QString addressName;
    int parentId = 0;
    int type = 0;
    int sort = 0;
    // Child id -> child.
    QHash<int, std::shared_ptr<AddressItemData>> subItemsDictionary;

    // The children, ascending by sort key.
    QList<std::shared_ptr<AddressItemData>> sortedSubItemsArray() const;
    QString description() const { return addressName; }
};

class QOVAAddressLibrary {
public:
    // An empty library; the loading steps fill it.
    QOVAAddressLibrary() = default;

    // The shared library, loaded on the first call: the built-in file while
    // the stored "AddressSyncedVersion" is below 2, else the downloaded table
    // when one is stored and not empty.
    static QOVAAddressLibrary& sharedLibrary();

    // The update check against the version the start-up reply announces;
    // acts on the first call of the process run only.
    static void syncAddressInfoWithVersion(int version);

    // Installs the library behind core's region-name look-up and the
    // service client's update check.
    static void install();

    // Province id -> province.
    QHash<int, std::shared_ptr<AddressItemData>> addressDictionary;

    QList<std::shared_ptr<AddressItemData>> sortedProvinceItemsArray() const;
    // The names of the province, of that city under it and of that county
    // under the city, joined with nothing between; a region not found adds
    // nothing, nor do the ones below it.
    QString getPCCStringWithProvinceId(int provinceId, int cityId, int countyId) const;
    RegionNames regionNames(int provinceId, int cityId, int countyId) const;

    // What the shared library loads: the built-in file while the stored
    // version is below 2, else the downloaded table, else the built-in file.
    void loadFromChosenSource();
    // Loading steps. Each adds to what is loaded; a region already present is
    // never replaced.
    void loadFromInitialFile();
    // False when no downloaded table is stored, or one that is no usable
    // table (which is then dropped, with the stored version).
    bool loadFromLocalUpdated();
    // Whether a downloaded table may replace the built-in file: it builds at
    // least as many provinces (and at least one).
    static bool isUsableTable(const QVariantMap& table);
    void loadFromDataDict(const QVariantMap& table);

private:
    std::shared_ptr<AddressItemData> provinceFor(const QVariantMap& table, int provinceId);
};

// The update of the region table: at most one check per object, which the
// shared library keeps for the process run. When the stored
// "AddressSyncedVersion" is below the announced version it asks the service
// for the table, stores it and then the version; a failure stores nothing.
class AddressLibraryUpdate {
public:
    using Fetch = std::function<void(DotNetBlock block)>;
    // The default fetch asks the service ("location.get").
    explicit AddressLibraryUpdate(Fetch fetch = {});

    void sync(int version);

private:
    Fetch fetch_;
    bool checked_ = false;
};
