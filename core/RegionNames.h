#pragma once

#include <QString>

#include <functional>

// Names of a province, its city and the city's county, as the region library
// knows them. A name is null where its id is not found, and so are the names
// below it.
struct RegionNames {
    QString province;
    QString city;
    QString county;
};

// The region library (the province, city and county tree, kept up to date
// from the service) belongs to the local storage layer, which lives above
// core; it installs its look-up here at start-up, and records ask through
// lookUpRegionNames(). Without one, every name is null.
using RegionNameLookup = std::function<RegionNames(int provinceId, int cityId, int countyId)>;

// Installs the look-up (an empty one removes it). Safe from any thread.
void setRegionNameLookup(RegionNameLookup lookup);

RegionNames lookUpRegionNames(int provinceId, int cityId, int countyId);
