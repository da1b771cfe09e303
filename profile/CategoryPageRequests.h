#pragma once

// The page requests of a liked list narrowed by a category (the liked goods,
// a user's liked outfits). Only the newest request counts: when the user
// picks another category while a page is on its way, that page is dropped on
// arrival, so a page asked under one category is never listed, nor cached,
// as another's.

#include <QtGlobal>

class CategoryPageRequests {
public:
    // Numbers a page request sent now.
    quint64 send() { return ++newest_; }
    // Whether the reply to the request numbered `number` still counts.
    bool counts(quint64 number) const { return number == newest_; }
    // Another category was chosen: the request on its way, if any, no
    // longer counts.
    void forgetSent() { ++newest_; }

private:
    quint64 newest_ = 0;
};
