#pragma once

#include "platform/views/scroll_view.h"
#include "platform/views/table_view.h"

#include <memory>

namespace ui {
class Button;
}

// Receives the touches a touch-forwarding list takes; every operation is
// optional.
class TouchScrollViewDelegate {
public:
    enum class Op { TouchesBegan, TouchesMoved, TouchesEnded, TouchesCancelled };
    virtual ~TouchScrollViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void touchesBegan(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) {}
    virtual void touchesMoved(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) {}
    virtual void touchesEnded(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) {}
    virtual void touchesCancelled(ui::ScrollView&, const ui::TouchSet&, const ui::Event&) {}
};

// The back-to-top button shared by the touch-forwarding lists: 47 × 47 in the
// list's parent, flush with the list's right edge, its lower edge 52 points
// above the list's; it fades in once the list is scrolled beyond twice its
// height and out again above that.
class BackToTopButtonHolder {
public:
    // `follows`: the button moves with the list at every offset change (the
    // waterfall and grid lists); otherwise it stays where it was made.
    explicit BackToTopButtonHolder(ui::ScrollView& list, bool follows = false) : list_(list), follows_(follows) {}
    ~BackToTopButtonHolder();

    bool showBackToTopButton() const { return show_; }
    void setShowBackToTopButton(bool show);
    // Made on first need while the flag is on.
    std::shared_ptr<ui::Button> backToTopButton();
    // Call after every offset change.
    void offsetChanged(ui::Point offset);
    void alphaChanged(double alpha);
    void hiddenChanged(bool hidden);
    void backToTop();

private:
    ui::ScrollView& list_;
    bool follows_ = false;
    bool show_ = true;
    std::shared_ptr<ui::Button> button_;
};

// Sends what the list takes on to the touch delegate as well.
void forwardTouches(const std::weak_ptr<TouchScrollViewDelegate>& delegate, TouchScrollViewDelegate::Op op,
                    ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event);

// What a touch-forwarding list adds to its base list: the touch delegate,
// which hears every touch the list takes, and the back-to-top button.
// `BaseTakesTouches`: the base list handles touches itself (a table or a grid
// selects the item under the finger); `ButtonFollows`: as for
// BackToTopButtonHolder. The members are defined in ui/TouchAbleBody.h and
// made once for each list in its own source file.
template <class Base, bool BaseTakesTouches, bool ButtonFollows = false>
class TouchAbleList : public Base {
public:
    using Base::Base;
    ~TouchAbleList() override;

    std::weak_ptr<TouchScrollViewDelegate> touchDelegate;

    bool showBackToTopButton() const { return backToTop_.showBackToTopButton(); }
    void setShowBackToTopButton(bool show) { backToTop_.setShowBackToTopButton(show); }
    std::shared_ptr<ui::Button> backToTopButton() { return backToTop_.backToTopButton(); }
    void backToTop() { backToTop_.backToTop(); }

    using Base::setContentOffset;
    void setContentOffset(ui::Point offset) override;
    void setAlpha(double alpha) override;
    void setHidden(bool hidden) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    BackToTopButtonHolder backToTop_{*this, ButtonFollows};
};

extern template class TouchAbleList<ui::TableView, true>;
extern template class TouchAbleList<ui::ScrollView, false>;

class TouchAbleTableView : public TouchAbleList<ui::TableView, true> {
public:
    explicit TouchAbleTableView(const ui::Rect& frame = {}, ui::TableViewStyle style = ui::TableViewStyle::Plain);
};

class TouchAbleScrollView : public TouchAbleList<ui::ScrollView, false> {
public:
    explicit TouchAbleScrollView(const ui::Rect& frame = {});
};
