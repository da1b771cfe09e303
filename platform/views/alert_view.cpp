/*
 * Builds the centered alert box and the bottom action sheet as full-screen dimming views that own
 * their buttons, lay them out by hand in layoutSubviews, and report taps to a weakly held
 * delegate. Both kinds follow the same path: the constructor fixes the titles and the special
 * indexes; show or showInView calls build to make the buttons, adds the view over a host and
 * animates it in. A tap calls clicked, which tells the delegate and then calls
 * dismissWithClickedButtonIndex, whose finish step removes the view and sends did-dismiss.
 * Per-type static lists of weak pointers let visibleAlert and visibleSheet find the newest view
 * still up. The visible_ and dismissing_ flags stop a second show or a second dismissal.
 */
#include "platform/views/alert_view.h"

#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/image.h"
#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "platform/views/text_measure.h"
#include "platform/views/window.h"

#include <QtDebug>

#include <algorithm>

namespace ui {

namespace {

constexpr double kFadeDuration = 0.2;
constexpr double kSlideDuration = 0.3;
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
const Color kButtonBlue = Color::rgb255(0, 122, 255);

// There is one list per view type, held as a function-local static. Entries are weak, so the list
// never keeps a dismissed view alive.
template <class T>
std::vector<std::weak_ptr<T>>& shownList()
{
    static std::vector<std::weak_ptr<T>> list;
    return list;
}

template <class T>
std::shared_ptr<T> lastShown()
{
    auto& list = shownList<T>();
    // The scan runs newest first, from the back, and skips expired entries and views that are
    // alive but no longer visible.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (auto alive = it->lock(); alive && alive->isVisible())
            return alive;
    }
    return nullptr;
}

template <class T>
void remember(const std::shared_ptr<T>& shown)
{
    auto& list = shownList<T>();
    // Expired entries are pruned on each remember, so the list holds only views that are still
    // alive plus the new one.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(shown);
}

std::shared_ptr<Button> sheetButton(const QString& title, const Color& color, bool bold)
{
    auto button = std::make_shared<Button>();
    button->setTitle(title, ControlStates::Normal);
    button->setTitleColor(color, ControlStates::Normal);
    // A 1×1 black image at 0.1 alpha serves as the highlighted background, giving the pressed
    // tint.
    button->setBackgroundImage(Image::fromColor(Color::white(0, 0.1), {1, 1}), ControlStates::Highlighted);
    button->titleLabel()->setFont(bold ? Font::boldSystemFont(17) : Font::systemFont(17));
    return button;
}

std::shared_ptr<View> hairline()
{
    auto line = std::make_shared<View>();
    line->setBackgroundColor(Color::white(0, 0.15));
    return line;
}

bool validIndex(int index, const QStringList& titles)
{
    // -1 is accepted as meaning no such button. An index at or past the title count is rejected,
    // and the setters then keep their old value.
    return index >= -1 && index < titles.size();
}

} // namespace

// AlertView ------------------------------------------------------------------------

AlertView::AlertView(const QString& title, const QString& message, std::weak_ptr<AlertViewDelegate> delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : title_(title), message_(message), delegate_(std::move(delegate))
{
    setBackgroundColor(Color::white(0, 0.4));
    // A null title means no cancel button, while an empty but non-null string still makes one.
    // With a cancel title, the other titles start at index 1.
    if (!cancelButtonTitle.isNull()) {
        titles_ << cancelButtonTitle;
        cancelIndex_ = 0;
    }
    titles_ << otherButtonTitles;
}

AlertView::~AlertView() = default;

void AlertView::setTitle(const QString& title)
{
    title_ = title;
    if (titleLabel_)
        titleLabel_->setText(title);
    setNeedsLayout();
}

void AlertView::setMessage(const QString& message)
{
    message_ = message;
    if (messageLabel_)
        messageLabel_->setText(message);
    setNeedsLayout();
}

int AlertView::addButtonWithTitle(const QString& title)
{
    titles_ << title;
    // Once shown, the buttons are rebuilt at once so the new one appears. Before show, the build
    // inside show picks it up.
    if (visible_)
        build();
    return int(titles_.size()) - 1;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < titles_.size() ? titles_[index] : QString();
}

void AlertView::setCancelButtonIndex(int index)
{
    if (validIndex(index, titles_))
        cancelIndex_ = index;
}

int AlertView::firstOtherButtonIndex() const
{
    for (int i = 0; i < titles_.size(); ++i) {
        // With titles [Cancel, OK] and the cancel index 0 this returns 1; with only a cancel
        // button it returns -1.
        if (i != cancelIndex_)
            return i;
    }
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    style_ = style;
    // Earlier fields are dropped, along with any text typed in them; each style change makes new
    // fields.
    fields_.clear();
    if (style == AlertViewStyle::Default)
        return;
    auto field = [](bool secure) {
        auto f = std::make_shared<TextField>();
        f->setBorderStyle(TextBorderStyle::Line);
        f->setFont(Font::systemFont(13));
        f->setSecureTextEntry(secure);
        f->setBackgroundColor(Color::white());
        return f;
    };
    if (style == AlertViewStyle::LoginAndPasswordInput) {
        fields_.push_back(field(false));
        fields_.push_back(field(true));
    } else {
        // PlainTextInput and SecureTextInput both get one field, and only SecureTextInput makes it
        // secure.
        fields_.push_back(field(style == AlertViewStyle::SecureTextInput));
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const
{
    return index >= 0 && index < int(fields_.size()) ? fields_[size_t(index)] : nullptr;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const
{
    // While hidden this returns null, even though buttons_ still holds the buttons from an earlier
    // showing.
    return visible_ && index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

std::shared_ptr<AlertView> AlertView::visibleAlert()
{
    return lastShown<AlertView>();
}

void AlertView::build()
{
    // The box and labels are made once and reused across showings. Later builds only refresh the
    // texts, fields and buttons.
    if (!box_) {
        box_ = std::make_shared<View>();
        box_->setBackgroundColor(Color::white(0.97));
        box_->layer().setCornerRadius(7);
        box_->setClipsToBounds(true);
        addSubview(box_);
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::boldSystemFont(17));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
        messageLabel_ = std::make_shared<Label>();
        messageLabel_->setFont(Font::systemFont(13));
        messageLabel_->setTextAlignment(TextAlignment::Center);
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setLineBreakMode(LineBreakMode::WordWrap);
        box_->addSubview(titleLabel_);
        box_->addSubview(messageLabel_);
    }
    titleLabel_->setText(title_);
    messageLabel_->setText(message_);
    for (const auto& f : fields_)
        box_->addSubview(f);
    // Old buttons are taken off before new ones are made, so a rebuild after addButtonWithTitle
    // shows no duplicates.
    for (const auto& b : buttons_)
        b->removeFromSuperview();
    buttons_.clear();
    std::weak_ptr<View> weak = weak_from_this();
    for (int i = 0; i < titles_.size(); ++i) {
        auto button = sheetButton(titles_[i], kButtonBlue, i == cancelIndex_);
        // The action holds the alert weakly and the index by value, so a button does not keep its
        // alert alive and each button reports its own position in titles_.
        button->addAction(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                self->clicked(i);
        });
        box_->addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

void AlertView::layoutSubviews()
{
    if (!box_)
        return;
    // Labels and fields are inset 16 on each side of the 270-wide box, leaving 238 for text.
    const double inner = kAlertWidth - 32;
    double y = 20;
    auto place = [&](const std::shared_ptr<Label>& label) {
        // An empty label gets zero height and adds no gap, so an alert with no message closes up.
        if (label->text().isEmpty()) {
            label->setFrame({{16, y}, {inner, 0}});
            return;
        }
        const double h = measureText(label->text(), label->font(), inner).height;
        label->setFrame({{16, y}, {inner, h}});
        // For example, a title measured 21 high puts the message at 20 + 21 + 6 = 47.
        y += h + 6;
    };
    place(titleLabel_);
    place(messageLabel_);
    for (const auto& f : fields_) {
        // Each field is 28 high with 4 above and 4 below it, hence the step of 36.
        f->setFrame({{16, y + 4}, {inner, 28}});
        y += 36;
    }
    y += 14;
    // Separators are the box's own thin views, made anew with the buttons.
    for (const auto& v : std::vector<std::shared_ptr<View>>(box_->subviews())) {
        // Separators carry tag -77, so each layout pass can find and remove the previous pass's
        // separators before adding new ones.
        if (v->tag() == -77)
            v->removeFromSuperview();
    }
    auto line = [&](const Rect& r) {
        auto l = hairline();
        l->setTag(-77);
        l->setFrame(r);
        box_->addSubview(l);
    };
    // Exactly two buttons sit side by side in index order, so with a cancel title the cancel
    // button is on the left. Any other count is stacked.
    if (buttons_.size() == 2) {
        line({{0, y}, {kAlertWidth, 0.5}});
        line({{kAlertWidth / 2, y}, {0.5, kButtonHeight}});
        buttons_[0]->setFrame({{0, y}, {kAlertWidth / 2, kButtonHeight}});
        buttons_[1]->setFrame({{kAlertWidth / 2, y}, {kAlertWidth / 2, kButtonHeight}});
        y += kButtonHeight;
    } else {
        std::vector<int> order;
        for (int i = 0; i < int(buttons_.size()); ++i) {
            if (i != cancelIndex_)
                order.push_back(i);
        }
        // The cancel button is placed last only when its index names an existing button, so a
        // cancel index of -1 adds nothing.
        if (cancelIndex_ >= 0 && cancelIndex_ < int(buttons_.size()))
            order.push_back(cancelIndex_);
        for (int i : order) {
            line({{0, y}, {kAlertWidth, 0.5}});
            buttons_[size_t(i)]->setFrame({{0, y}, {kAlertWidth, kButtonHeight}});
            y += kButtonHeight;
        }
    }
    const Rect b = bounds();
    // The box height is the final y, and the box is centered in the dimming view: y = 200 in a
    // 568-high view puts its top at 184.
    box_->setFrame({{(b.size.width - kAlertWidth) / 2, (b.size.height - y) / 2}, {kAlertWidth, y}});
}

void AlertView::show()
{
    // The alert must be owned by a shared_ptr; otherwise weak_from_this yields nothing and show
    // only logs the warning.
    auto self = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    auto window = Window::keyWindow();
    if (!self || !window) {
        qWarning("ui::AlertView: no key window to show the alert in");
        return;
    }
    if (visible_)
        return;
    build();
    // Frame and alpha are set outside any animation, so the fade starts from 0 at full size
    // instead of being captured by an enclosing animate block.
    performWithoutAnimation([&] {
        setFrame(window->bounds());
        setAlpha(0);
    });
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The window's ownership keeps the alert alive while shown, so the caller may drop its
    // pointer.
    window->addSubview(self);
    visible_ = true;
    remember(self);
    // Layout is forced before the fade so the box appears already in place.
    layoutIfNeeded();
    animate(kFadeDuration, [self] { self->setAlpha(1); });
    // The first text field takes focus as the alert appears.
    if (!fields_.empty())
        fields_.front()->becomeFirstResponder();
}

void AlertView::clicked(int index)
{
    if (!visible_ || dismissing_)
        return;
    // A strong reference keeps the alert alive if the delegate drops its last pointer during the
    // callback.
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, AlertViewDelegate::Op::ClickedButtonAtIndex))
        d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!visible_ || dismissing_)
        return;
    auto self = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    // The flag is set before the delegate calls, so a click or dismiss made from inside them
    // returns early.
    dismissing_ = true;
    if (auto d = answering(delegate_, AlertViewDelegate::Op::WillDismissWithButtonIndex))
        d->willDismissWithButtonIndex(*this, index);
    endEditing(true);
    // finish captures self, which keeps the sheet of state alive until the fade ends. It clears
    // both flags, so the same alert can be shown again.
    auto finish = [self, index](bool) {
        self->removeFromSuperview();
        self->visible_ = false;
        self->dismissing_ = false;
        if (auto d = answering(self->delegate_, AlertViewDelegate::Op::DidDismissWithButtonIndex))
            d->didDismissWithButtonIndex(*self, index);
    };
    if (animated)
        animate(kFadeDuration, [self] { self->setAlpha(0); }, finish);
    else
        finish(true);
}

// ActionSheet -------------------------------------------------------------------------

ActionSheet::ActionSheet(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate,
                         const QString& cancelButtonTitle, const QString& destructiveButtonTitle,
                         const QStringList& otherButtonTitles)
    : title_(title), delegate_(std::move(delegate))
{
    // Indexes follow construction order: with destructive "Delete", others ["Copy"] and cancel
    // "Cancel", the indexes are 0, 1 and 2.
    setBackgroundColor(Color::white(0, 0.4));
    if (!destructiveButtonTitle.isNull()) {
        destructiveIndex_ = 0;
        titles_ << destructiveButtonTitle;
    }
    titles_ << otherButtonTitles;
    if (!cancelButtonTitle.isNull()) {
        // The cancel index is the count before appending, so the cancel button is last among the
        // constructor's titles. Buttons added later come after it.
        cancelIndex_ = int(titles_.size());
        titles_ << cancelButtonTitle;
    }
}

ActionSheet::~ActionSheet() = default;

int ActionSheet::addButtonWithTitle(const QString& title)
{
    titles_ << title;
    if (visible_)
        build();
    return int(titles_.size()) - 1;
}

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < titles_.size() ? titles_[index] : QString();
}

void ActionSheet::setCancelButtonIndex(int index)
{
    if (validIndex(index, titles_))
        cancelIndex_ = index;
}

void ActionSheet::setDestructiveButtonIndex(int index)
{
    if (validIndex(index, titles_))
        destructiveIndex_ = index;
}

int ActionSheet::firstOtherButtonIndex() const
{
    for (int i = 0; i < titles_.size(); ++i) {
        // Both special buttons are skipped, so a sheet with only destructive and cancel buttons
        // returns -1.
        if (i != cancelIndex_ && i != destructiveIndex_)
            return i;
    }
    return -1;
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const
{
    return visible_ && index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

std::shared_ptr<ActionSheet> ActionSheet::visibleSheet()
{
    return lastShown<ActionSheet>();
}

void ActionSheet::build()
{
    if (!panel_) {
        panel_ = std::make_shared<View>();
        addSubview(panel_);
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::systemFont(13));
        titleLabel_->setTextColor(Color::white(0.56));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    }
    // The panel is emptied here and layoutSubviews adds the groups and buttons back, so build only
    // makes the button objects.
    for (const auto& v : std::vector<std::shared_ptr<View>>(panel_->subviews()))
        v->removeFromSuperview();
    buttons_.clear();
    titleLabel_->setText(title_);
    std::weak_ptr<View> weak = weak_from_this();
    for (int i = 0; i < titles_.size(); ++i) {
        // The destructive button's title is red; all the others use the blue.
        const Color color = i == destructiveIndex_ ? Color::rgb255(255, 59, 48) : kButtonBlue;
        auto button = sheetButton(titles_[i], color, i == cancelIndex_);
        button->addAction(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto self = std::static_pointer_cast<ActionSheet>(weak.lock()))
                self->clicked(i);
        });
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

void ActionSheet::layoutSubviews()
{
    if (!panel_)
        return;
    // Each layout pass rebuilds the group and the cancel container from scratch, dropping those
    // made by the previous pass.
    for (const auto& v : std::vector<std::shared_ptr<View>>(panel_->subviews()))
        v->removeFromSuperview();
    const Rect b = bounds();
    constexpr double margin = 8;
    const double width = b.size.width - 2 * margin;
    // The main group: title and every button but the cancel button.
    auto group = std::make_shared<View>();
    group->setBackgroundColor(Color::white(0.97));
    group->layer().setCornerRadius(4);
    group->setClipsToBounds(true);
    panel_->addSubview(group);
    double y = 0;
    if (!title_.isEmpty()) {
        const double h = measureText(title_, titleLabel_->font(), width - 32).height;
        titleLabel_->setFrame({{16, 14}, {width - 32, h}});
        group->addSubview(titleLabel_);
        // The title has 14 of padding above and below, so a title 16 high starts the buttons at y
        // = 44.
        y = h + 28;
    }
    for (int i = 0; i < int(buttons_.size()); ++i) {
        if (i == cancelIndex_)
            continue;
        // A separator goes above every button except a first one with no title above it.
        if (y > 0) {
            auto line = hairline();
            line->setFrame({{0, y}, {width, 0.5}});
            group->addSubview(line);
        }
        buttons_[size_t(i)]->setFrame({{0, y}, {width, kButtonHeight}});
        group->addSubview(buttons_[size_t(i)]);
        y += kButtonHeight;
    }
    group->setFrame({{0, 0}, {width, y}});
    double total = y;
    if (cancelIndex_ >= 0 && cancelIndex_ < int(buttons_.size())) {
        auto cancel = std::make_shared<View>();
        cancel->setBackgroundColor(Color::white());
        cancel->layer().setCornerRadius(4);
        cancel->setClipsToBounds(true);
        // The cancel button sits in its own rounded white box 8 below the group, or at the top
        // when the group is empty.
        cancel->setFrame({{0, (y > 0 ? y + margin : 0)}, {width, kButtonHeight}});
        buttons_[size_t(cancelIndex_)]->setFrame({{0, 0}, {width, kButtonHeight}});
        cancel->addSubview(buttons_[size_t(cancelIndex_)]);
        panel_->addSubview(cancel);
        total = cancel->frame().maxY();
    }
    total += margin;
    // The origin is set only when the size changes, so a layout while the panel is offset for its
    // slide keeps that offset.
    if (!(panel_->frame().size.height == total && panel_->frame().size.width == width))
        panel_->setFrame({{margin, b.size.height - total}, {width, total}});
}

void ActionSheet::showInView(View& view)
{
    auto self = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    // The sheet is hosted over the window when the view has one, otherwise over its root view.
    std::shared_ptr<View> host = view.window();
    if (!host)
        host = view.rootView();
    // Nothing happens without shared ownership, without a host, or when the sheet is already
    // shown; unlike AlertView::show, this path logs nothing.
    if (!self || !host || visible_)
        return;
    build();
    performWithoutAnimation([&] { setFrame(host->bounds()); });
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    host->addSubview(self);
    visible_ = true;
    remember(self);
    layoutIfNeeded();
    auto panel = panel_;
    // The laid-out frame is the slide's target. The panel's bottom sits at the host's bottom, so
    // shifting it down by its own height starts it just off the bottom edge.
    const Rect shown = panel->frame();
    performWithoutAnimation([&] {
        panel->setFrame(shown.offsetBy(0, shown.size.height));
        setAlpha(0);
    });
    animate(kSlideDuration, 0, AnimationOption::CurveEaseOut, [self, panel, shown] {
        panel->setFrame(shown);
        self->setAlpha(1);
    });
}

void ActionSheet::closeForNewScreen()
{
    // The sheet closes at once and reports the cancel index, which is -1 when the sheet has no
    // cancel button.
    dismissWithClickedButtonIndex(cancelIndex_, false);
}

void ActionSheet::clicked(int index)
{
    if (!visible_ || dismissing_)
        return;
    auto keep = weak_from_this().lock();
    if (auto d = answering(delegate_, ActionSheetDelegate::Op::ClickedButtonAtIndex))
        d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!visible_ || dismissing_)
        return;
    auto self = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    dismissing_ = true;
    if (auto d = answering(delegate_, ActionSheetDelegate::Op::WillDismissWithButtonIndex))
        d->willDismissWithButtonIndex(*this, index);
    auto finish = [self, index](bool) {
        self->removeFromSuperview();
        self->visible_ = false;
        self->dismissing_ = false;
        if (auto d = answering(self->delegate_, ActionSheetDelegate::Op::DidDismissWithButtonIndex))
            d->didDismissWithButtonIndex(*self, index);
    };
    if (!animated) {
        finish(true);
        return;
    }
    auto panel = panel_;
    // The panel slides out by its own height, back below the bottom edge, while the dimming fades.
    const Rect gone = panel->frame().offsetBy(0, panel->frame().size.height);
    animate(kSlideDuration, 0, AnimationOption::CurveEaseIn, [self, panel, gone] {
        panel->setFrame(gone);
        self->setAlpha(0);
    }, finish);
}

} // namespace ui
