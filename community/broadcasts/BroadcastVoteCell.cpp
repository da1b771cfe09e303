/*
 * Builds the vote card on a broadcast's timeline. Before the reader has voted it shows tappable
 * options and a pink vote button; afterwards it shows result bars with counts and percentages,
 * plus a line naming the reader's choice. Each list view has two methods that must agree: a layout
 * method that positions real rows, and a static height method that computes the same height from
 * data alone, so the table can size rows before any cell exists. A tapped option's id is written
 * into the shared vote record. Pressing vote sends that id, applies the reply to the same record,
 * flags it for the bar animation and calls the delegate's voteDone.
 */
#include "community/broadcasts/BroadcastVoteCell.h"

#include "community/CommunityMetrics.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QSet>

#include <algorithm>

namespace broadcasts {

namespace {

// Used for the selected option's text, the result captions, the bars and the vote button.
const ui::Color kVotePink = ui::Color::rgb255(255, 121, 168);
const ui::Color kVoteGrey = ui::Color::rgb255(153, 153, 153);

std::shared_ptr<ui::Label> voteLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// The votes whose request is on its way (a second press waits for the answer).
QSet<const BroadcastVoteData*>& votesSending()
{
    // Heap-allocated and never freed, so the set stays usable at any point in the process. The
    // pointers serve only as identities; each is removed when its reply arrives.
    static auto* sending = new QSet<const BroadcastVoteData*>(); // kept to the end of the process
    return *sending;
}

// The result bars' scale: 200 points for 100 % on a 320-point screen.
double barRatio()
{
    // On a 375-point screen the ratio is 1.171875, so a 50 % option gets a bar of 50 * 2 *
    // 1.171875 ≈ 117 points.
    return community::screenWidth() / 320;
}

} // namespace

// Option ------------------------------------------------------------------------------

VoteOptionView::VoteOptionView(const ui::Rect& frame, int index)
    : ui::View(frame)
{
    selectImage = std::make_shared<ui::ImageView>(ui::Image::named(QStringLiteral("paySelect.png")));
    selectImage->setContentMode(ui::ContentMode::Center);
    selectImage->setCenter({20, 20});
    addSubview(selectImage);
    // The label's width, screenWidth - 92, is the same width heightWithVoteOption measures with,
    // so both give the same height.
    optionLabel = voteLabel({{39, 6}, {community::screenWidth() - 92, 30}}, 12, kVoteGrey);
    optionLabel->setNumberOfLines(0);
    addSubview(optionLabel);
    // Each option after the first gets a dotted rule along its top edge, separating it from the
    // one above.
    if (index != 0) {
        auto dotted = std::make_shared<ui::ImageView>(ui::Rect{{39, 0}, {frame.size.width - 39, community::hairline()}});
        dotted->setImage(ui::Image::named(QStringLiteral("dotted line.png")).resizable({}, ui::ResizingMode::Stretch));
        addSubview(dotted);
    }
}

double VoteOptionView::layoutWithVoteOption(const std::shared_ptr<VoteOptionData>& option)
{
    optionData = option;
    const QString name = option ? option->name : QString();
    optionLabel->setText(name);
    // The label is at least 30 points tall, so a row is at least 42. For example, 50 points of
    // text gives a 62-point row, which matches heightWithVoteOption's h + 12 or 42.
    optionLabel->setHeight(std::max(textHeight(name, 12, community::screenWidth() - 92), 30.0));
    const double h = optionLabel->height() + 12;
    setHeight(h);
    // Re-centres the check image vertically on the new row height.
    selectImage->setCenter({20, h / 2});
    return h;
}

double VoteOptionView::heightWithVoteOption(const QString& name)
{
    const double h = textHeight(name, 12, community::screenWidth() - 92);
    return h > 30 ? h + 12 : 42;
}

void VoteOptionView::setSelected(bool selected)
{
    selected_ = selected;
    selectImage->setImage(ui::Image::named(selected ? QStringLiteral("paySelect.png") : QStringLiteral("payNormal.png")));
    optionLabel->setTextColor(selected ? kVotePink : kVoteGrey);
}

VoteOptionListView::VoteOptionListView()
    : ui::View(ui::Rect{{0, 0}, {community::screenWidth() - 38, 0}})
{
}

double VoteOptionListView::layoutWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote)
{
    voteData = vote;
    const int count = vote ? int(vote->optionArray.size()) : 0;
    // Drops surplus rows from the end, so a reused list holds exactly as many rows as this vote
    // has options.
    while (optionViewsArray.size() > count)
        optionViewsArray.takeLast()->removeFromSuperview();
    double s = 0;
    for (int i = 0; i < count; ++i) {
        if (i >= optionViewsArray.size()) {
            auto view = std::make_shared<VoteOptionView>(ui::Rect{{0, 0}, {community::screenWidth() - 38, 0}}, i);
            // Tags start at 100, so each row's tag is 100 plus its position.
            view->setTag(100 + i);
            optionViewsArray.append(view);
            addSubview(view);
            // The tap closure holds only weak pointers, so the recognizer doesn't keep the row or
            // the list alive. shared_from_this requires the list to be owned by a shared_ptr when
            // it is laid out.
            std::weak_ptr<VoteOptionListView> weakList = std::static_pointer_cast<VoteOptionListView>(shared_from_this());
            std::weak_ptr<VoteOptionView> weakView = view;
            view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weakList, weakView](ui::GestureRecognizer&) {
                auto list = weakList.lock();
                auto tapped = weakView.lock();
                if (list && tapped)
                    list->selectOption(*tapped);
            }));
        }
        const auto& view = optionViewsArray.at(i);
        const auto& option = vote->optionArray.at(i);
        view->setTop(s);
        s += view->layoutWithVoteOption(option);
        // The check state comes from the record's selectVoteOption, so a reused cell shows the
        // choice this record holds. A null option is shown unselected.
        view->setSelected(option && option->optionId == vote->selectVoteOption);
    }
    setSize({community::screenWidth() - 38, s});
    return s;
}

double VoteOptionListView::heightWithVoteData(const BroadcastVoteData& vote)
{
    double s = 0;
    for (const auto& option : vote.optionArray)
        s += VoteOptionView::heightWithVoteOption(option ? option->name : QString());
    return s;
}

// Checks only the tapped row and stores its id in the record. vote() later sends that id; a row
// without option data leaves the record unchanged.
void VoteOptionListView::selectOption(const VoteOptionView& tapped)
{
    for (const auto& view : optionViewsArray)
        view->setSelected(view.get() == &tapped);
    if (voteData && tapped.optionData)
        voteData->selectVoteOption = tapped.optionData->optionId;
}

// Result ------------------------------------------------------------------------------

VoteResultView::VoteResultView(const ui::Rect& frame)
    : ui::View(frame)
{
    optionLabel = voteLabel({{10, 5}, {frame.size.width - 20, 12}}, 12, kVotePink);
    optionLabel->setNumberOfLines(0);
    addSubview(optionLabel);
    voteResultView = std::make_shared<ui::View>(ui::Rect{{10, optionLabel->bottom() + 5}, {0, 10}});
    voteResultView->setBackgroundColor(kVotePink);
    addSubview(voteResultView);
    // The caption sits 15 points right of the bar. Layout moves it again whenever the bar's width
    // changes.
    voteInfoLabel = voteLabel({{voteResultView->right() + 15, voteResultView->top()}, {90, 10}}, 10, ui::Color::rgb255(102, 102, 102));
    addSubview(voteInfoLabel);
}

QString VoteResultView::captionText(int voteCount, int percent)
{
    // For example, 12 votes at 40 % give "12人  40%".
    return QStringLiteral("%1人  %2%").arg(voteCount).arg(percent);
}

double VoteResultView::layoutWithVoteOption(const std::shared_ptr<VoteOptionData>& option)
{
    const QString name = option ? option->name : QString();
    optionLabel->setText(name);
    optionLabel->setHeight(textHeight(name, 12, optionLabel->width()));
    voteResultView->setTop(optionLabel->bottom() + 5);
    // At 100 % on a 320-point screen the bar is 200 points wide; a null option gets a zero-width
    // bar.
    voteResultView->setWidth((option ? option->percent : 0) * 2 * barRatio());
    voteInfoLabel->setOrigin({voteResultView->right() + 15, voteResultView->top()});
    voteInfoLabel->setText(option ? captionText(option->voteCount, option->percent) : QString());
    // The extra 25 covers the label's 5-point top inset, the 5-point gap, the 10-point bar and 5
    // points below it.
    const double h = optionLabel->height() + 25;
    setHeight(h);
    return h;
}

double VoteResultView::heightWithVoteOption(const QString& name)
{
    // screenWidth - 58 equals optionLabel's width (the row's screenWidth - 38 minus 20 of insets),
    // so this matches layoutWithVoteOption.
    return textHeight(name, 12, community::screenWidth() - 58) + 25;
}

VoteResultListView::VoteResultListView()
    : ui::View(ui::Rect{{0, 0}, {community::screenWidth() - 38, 0}})
{
}

double VoteResultListView::layoutWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote)
{
    const int count = vote ? int(vote->optionArray.size()) : 0;
    while (optionViewsArray.size() > count)
        optionViewsArray.takeLast()->removeFromSuperview();
    if (count == 0) {
        setHeight(0);
        return 0;
    }
    // 5 points above the first row and 10 below the last (added after the loop) make up the 15
    // that heightWithVoteData starts from.
    double y = 5;
    for (int i = 0; i < count; ++i) {
        if (i >= optionViewsArray.size()) {
            auto view = std::make_shared<VoteResultView>(ui::Rect{{0, 0}, {community::screenWidth() - 38, 0}});
            optionViewsArray.append(view);
            addSubview(view);
        }
        const auto& view = optionViewsArray.at(i);
        view->setTop(y);
        y += view->layoutWithVoteOption(vote->optionArray.at(i));
    }
    y += 10;
    setSize({community::screenWidth() - 38, y});
    // The flag is set when a vote reply arrives and cleared here, so the bars grow once. Later
    // layouts, such as on reuse or scrolling, show them at full width at once.
    if (vote->shouldShowVoteAnimate) {
        vote->shouldShowVoteAnimate = false;
        for (const auto& view : optionViewsArray)
            view->voteResultView->setWidth(0);
        // The closure gets its own copies of the row and option lists. It zeroes nothing itself;
        // the bars were set to 0 just above and grow to their laid-out widths over 0.4 s.
        auto views = optionViewsArray;
        auto options = vote->optionArray;
        ui::animate(0.4, [views, options] {
            for (int i = 0; i < views.size() && i < options.size(); ++i)
                views.at(i)->layoutWithVoteOption(options.at(i));
        });
    }
    return y;
}

double VoteResultListView::heightWithVoteData(const BroadcastVoteData& vote)
{
    double s = 15;
    for (const auto& option : vote.optionArray)
        s += VoteResultView::heightWithVoteOption(option ? option->name : QString());
    return s;
}

// Cell ----------------------------------------------------------------------------------

std::shared_ptr<BroadcastVoteCell> BroadcastVoteCell::create()
{
    auto cell = std::make_shared<BroadcastVoteCell>();
    // The target is added here, after construction, because a constructor can't hand out a
    // shared_ptr to the object it is building. Cells should therefore be made through create().
    cell->voteButton->addTarget(cell, &BroadcastVoteCell::voteButtonPressed, ui::ControlEvent::TouchUpInside);
    return cell;
}

BroadcastVoteCell::BroadcastVoteCell()
    : BroadcastTimelineCell(kReuseIdentifier, true)
{
    const double w = community::screenWidth();
    titleView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 38, 0}});
    whiteContainView->addSubview(titleView);
    // The label is inset 10 points and sits 15 from the top; the title view is the label's height
    // plus 30, giving 15 above and below.
    titleLabel = voteLabel({{10, 15}, {w - 58, 0}}, 12, ui::Color::rgb255(51, 51, 51));
    titleLabel->setNumberOfLines(0);
    titleView->addSubview(titleLabel);

    sepLine = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 38, community::hairline()}});
    sepLine->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
    whiteContainView->addSubview(sepLine);

    optionsListView = std::make_shared<VoteOptionListView>();
    whiteContainView->addSubview(optionsListView);
    resultListView = std::make_shared<VoteResultListView>();
    whiteContainView->addSubview(resultListView);

    voteButton = std::make_shared<ui::Button>(ui::Rect{{10, 0}, {w - 58, 45}});
    voteButton->setTitle(QStringLiteral("投票"), ui::ControlStates::Normal);
    voteButton->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    voteButton->titleLabel()->setFont(ui::Font::systemFont(16));
    voteButton->setBackgroundImage(CommonUtils::imageFromColor(kVotePink, voteButton->frame().size), ui::ControlStates::Normal);
    whiteContainView->addSubview(voteButton);

    // The "already voted" strip is 30 points tall, which layout adds as y += 30.
    myVoteView = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 38, 30}});
    whiteContainView->addSubview(myVoteView);
    auto rule = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w - 38, community::hairline()}});
    rule->setBackgroundColor(ui::Color::rgb255(224, 224, 224));
    myVoteView->addSubview(rule);
    myVoteLabel = voteLabel({{10, 10}, {w - 58, 11}}, 11, kVoteGrey);
    myVoteLabel->setTextAlignment(ui::TextAlignment::Center);
    myVoteView->addSubview(myVoteLabel);
}

void BroadcastVoteCell::voteButtonPressed(ui::Button&)
{
    vote();
}

void BroadcastVoteCell::layoutCellWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote, bool isFirst, bool isLast)
{
    voteData = vote;
    const double w = community::screenWidth();
    double y = 0;
    const QString title = vote ? vote->title : QString();
    // An empty title hides both the title view and its rule, and the options start at y = 0.
    if (!title.isEmpty()) {
        titleView->setHidden(false);
        titleLabel->setText(title);
        titleLabel->setHeight(textHeight(title, 12, w - 58));
        titleView->setHeight(titleLabel->height() + 30);
        sepLine->setTop(titleView->height() - sepLine->height());
        sepLine->setHidden(false);
        y = titleView->height();
    } else {
        // Without a title there is nothing to separate.
        titleView->setHidden(true);
        sepLine->setHidden(true);
    }
    // A non-zero voteResult holds the id of the option the reader voted for, which selects the
    // results branch. Zero shows the options and the button.
    if (vote && vote->voteResult != 0) {
        voteButton->setHidden(true);
        optionsListView->setHidden(true);
        resultListView->setHidden(false);
        myVoteView->setHidden(false);
        resultListView->setTop(y);
        y += resultListView->layoutWithVoteData(vote);
        myVoteView->setTop(y);
        QString name;
        bool found = false;
        for (const auto& option : vote->optionArray)
            if (option && option->optionId == vote->voteResult) {
                name = option->name;
                found = true;
                break;
            }
        // If no option carries the voteResult id, the line says only that a vote was cast, without
        // a name.
        myVoteLabel->setText(found ? QStringLiteral("你已投过票,投票选项为\"%1\"").arg(name) : QStringLiteral("你已投过票"));
        y += 30;
    } else {
        voteButton->setHidden(false);
        optionsListView->setHidden(false);
        resultListView->setHidden(true);
        myVoteView->setHidden(true);
        optionsListView->setTop(y);
        y += optionsListView->layoutWithVoteData(vote);
        // The button sits 5 points below the options and is 45 tall, with 15 below it: 65 in all,
        // the same figure heightForCellWithVoteData adds.
        voteButton->setTop(y + 5);
        y += 65;
    }
    setCardHeight(y);
    applyTimeline(isFirst, isLast, false, whiteContainView->bottom() + 5);
}

// Mirrors layoutCellWithVoteData and adds 10. For example, no title and two one-line options give
// 42 + 42 + 65 + 10 = 159; a null vote gives 75.
double BroadcastVoteCell::heightForCellWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote)
{
    if (!vote)
        return 65 + 10;
    const double t = vote->title.isEmpty() ? 0 : textHeight(vote->title, 12, community::screenWidth() - 58) + 30;
    const double b = vote->voteResult != 0 ? VoteResultListView::heightWithVoteData(*vote) + 30
                                           : VoteOptionListView::heightWithVoteData(*vote) + 65;
    return t + b + 10;
}

void BroadcastVoteCell::vote()
{
    auto record = voteData;
    if (!record)
        return;
    // A selectVoteOption of 0 means no option was tapped, so a tip is shown and nothing is sent.
    if (record->selectVoteOption == 0) {
        CommonUtils::popTipWithMessage(QStringLiteral("您还没有选择投票项!"));
        return;
    }
    // A second press while a request for this record is pending does nothing. The key is the
    // record, so this holds across every cell that shows it.
    if (votesSending().contains(record.get()))
        return;
    votesSending().insert(record.get());
    // The cell is held weakly and the record strongly, so the record is updated from the reply
    // even if the cell has gone.
    std::weak_ptr<BroadcastVoteCell> weak = std::static_pointer_cast<BroadcastVoteCell>(shared_from_this());
    QOVADotNetAPIManager::voteWithVoteId(record->voteId, record->selectVoteOption,
                                         [weak, record](const QVariantMap& data, const std::optional<net::Error>& error) {
        // Removed before the error check, so a failed vote can be sent again.
        votesSending().remove(record.get());
        if (error) {
            CommonUtils::popTipWithMessage(error->message);
            return;
        }
        // The reply is applied to the existing record object, so every list and cell holding this
        // pointer sees the new voteResult.
        record->clone(BroadcastVoteData(data));
        record->shouldShowVoteAnimate = true;
        auto self = weak.lock();
        if (!self)
            return;
        // The delegate is told only if the cell still exists and its delegate is set.
        if (auto d = self->delegate.lock())
            d->voteDone();
    });
}

} // namespace broadcasts
