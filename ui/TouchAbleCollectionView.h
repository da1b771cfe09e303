#pragma once

#include "ui/TouchAbleTableView.h"
#include "ui/WFCollectionView.h"

#include "platform/views/collection_view.h"

#include <memory>

// A detail pager tells the list it was opened from which item it now shows.
class QOVAScrollPositionDelegate {
public:
    virtual ~QOVAScrollPositionDelegate() = default;
    virtual void didSlideToPosition(int index) = 0;
};

extern template class TouchAbleList<WFCollectionView, false, true>;
extern template class TouchAbleList<ui::CollectionView, true, true>;

// The waterfall every waterfall screen places: 2 columns on a phone, 3 on a
// tablet, touches forwarded, the back-to-top button.
class TouchAbleCollectionView : public TouchAbleList<WFCollectionView, false, true>, public QOVAScrollPositionDelegate {
public:
    explicit TouchAbleCollectionView(const ui::Rect& frame);

    // Brings the item to the middle of the list, within the content.
    void didSlideToPosition(int index) override;
};

// The same for a grid collection view with exchangeable layouts.
class QOVACollectionView : public TouchAbleList<ui::CollectionView, true, true>, public QOVAScrollPositionDelegate {
public:
    QOVACollectionView(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);

    void didSlideToPosition(int index) override;
};

// Keeps the touches on its buttons and hands every other touch to a target
// view (a header layer above a list, so a drag on it scrolls the list).
class QOVAPassEventView : public ui::View {
public:
    using View::View;
    std::weak_ptr<ui::View> targetView;
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
};
