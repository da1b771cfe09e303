#pragma once

// Where the user is and what the weather is there: the record the
// dress-planning screen hands to every "recommend.get". It has no JSON form
// and is never cached.

#include "platform/base/object.h"

#include <QString>

class QOVALocationData : public base::Object {
public:
    // Where the place comes from (locationType).
    enum LocationType : int {
        LocationByCoordinate = 0, // the device position
        LocationByString = 1, // a place text picked by the user
    };

    struct Coordinate {
        double latitude = 0; // degrees
        double longitude = 0; // degrees
    };

    // A location change waits to be sent: the next "recommend.get" is a
    // relocation. Cleared when a reply arrives.
    bool isLocationLocal = false;
    // The record holds a usable place (a position or a picked place text);
    // false lets the service choose a default city.
    bool isLocationReliable = false;
    int locationType = LocationByCoordinate;
    Coordinate coordinate;
    QString locationString; // the place text picked in the city picker

    // From the reply.
    int weather = 0; // weather code
    QString temperature; // temperature text
    QString city; // place name
};
