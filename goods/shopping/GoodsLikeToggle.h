#pragma once

#include <functional>
#include <memory>

class QOVAGoodsData;

// Likes or unlikes a goods record at once (state and count; a count never
// goes below 0) and asks the service. When the service answers, `done` runs;
// on a refusal the record gets back the state and count it held before the
// tap, `redraw` gets the record and the service's text shows as a tip. The
// request holds the record weakly: a record gone by then is left alone.
void toggleGoodsLike(const std::shared_ptr<QOVAGoodsData>& goods,
                     std::function<void(const std::shared_ptr<QOVAGoodsData>& goods)> redraw,
                     std::function<void()> done);
