#!/usr/bin/env python3
"""Builds resources/ProvincesAndCities.plist, the province and city wheels of
the region picker, from the region table resources/addressLibrary.json.

    python3 tools/make_provinces_and_cities.py resources/addressLibrary.json resources/ProvincesAndCities.plist

The root is an array of provinces in wheel order, each a dictionary with
"State" (its name) and "Cities" (an array of dictionaries with "city", "lat"
and "lon"). The four municipalities stand together under "直辖市", each as
one city; the provinces follow in the table's order, each with its cities
(a province's group of counties under its own administration contributes
those counties); "特别行政区" and "其他" close the list. Nothing reads the
coordinates: "lat" and "lon" are 0.
"""
import json
import plistlib
import sys

MUNICIPALITIES = ["北京市", "天津市", "上海市", "重庆市"]
SPECIAL_REGIONS = ["香港", "澳门"]
OTHERS = ["台湾", "海外"]
# City-level entries of the table that are groups of counties, not cities.
COUNTY_GROUPS = {"省直辖县级行政区划", "自治区直辖县级行政区划", "市辖区", "县"}


def city(name):
    return {"city": name, "lat": 0, "lon": 0}


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        table = json.load(f)

    def children(parent, level):
        found = [(v["3"], v["0"], int(k)) for k, v in table.items() if v["1"] == parent and v["2"] == level]
        return sorted(found)

    provinces = [{"State": "直辖市", "Cities": [city(name) for name in MUNICIPALITIES]}]
    for _, name, code in children(0, 2):
        if name in MUNICIPALITIES:
            continue
        cities = []
        for _, city_name, city_code in children(code, 3):
            if city_name in COUNTY_GROUPS:
                cities.extend(city(county) for _, county, _ in children(city_code, 4))
            else:
                cities.append(city(city_name))
        provinces.append({"State": name, "Cities": cities})
    provinces.append({"State": "特别行政区", "Cities": [city(name) for name in SPECIAL_REGIONS]})
    provinces.append({"State": "其他", "Cities": [city(name) for name in OTHERS]})

    with open(argv[2], "wb") as f:
        plistlib.dump(provinces, f, fmt=plistlib.FMT_XML, sort_keys=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
