/*
 * Shows the outfits of one tag or of a two-tag combination in a waterfall list. Either setter
 * stores its record and writes the request name into the data source's styleName, which
 * requestPage sends as the tag. viewDidLoad sets up the list, a zero-height header holding the
 * refresh header, and a navigation bar titled by title(). It then builds the header and starts the
 * tag list update. The first page's reply fills hasMedia, shareLink, keyPoint and imageData.
 * reloadCollectionViewWithHeaderChange stacks these as brand picture, key point and themes line,
 * and the themes line stays cached in mediaView_.
 */
#include "outfits/feeds/TagImpressViewController.h"

#include "outfits/feeds/SuitTagsUpdate.h"

#include "app/QOVAShareUtils.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGoodsData.h"
#include "core/QOVAStyleDataSource.h"
#include "core/QOVATagData.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/PagingAnimation.h"
#include "ui/QOVARefreshHeaderView.h"
#include "ui/QOVASmallWidgets.h"

TagImpressViewController::TagImpressViewController() = default;
TagImpressViewController::~TagImpressViewController() = default;

void TagImpressViewController::setSuitTag(std::shared_ptr<QOVASuitTag> tag)
{
    suitTag_ = std::move(tag);
    // A tag is requested by its main name (suitTagName), not by the selected name that title()
    // shows.
    dataSource()->styleName = tagText();
}

void TagImpressViewController::setTagCombination(std::shared_ptr<QOVASuitTagCombination> combination)
{
    tagCombination_ = std::move(combination);
    // A combination is requested as "first second", built by tagText().
    dataSource()->styleName = tagText();
}

namespace {

// Always returns exactly two names, so callers can read at(0) and at(1). A missing or null tag
// gives an empty name: a combination holding only "A" gives ["A", ""], so tagText() is "A " and
// title() is "A+".
QStringList combinationNames(const QOVASuitTagCombination& combination)
{
    QStringList names;
    for (int i = 0; i < 2; ++i)
        names << (i < combination.tagArray.size() && combination.tagArray.at(i) ? combination.tagArray.at(i)->tagName : QString());
    return names;
}

} // namespace

QString TagImpressViewController::tagText() const
{
    // When both a tag and a combination are set, the tag wins, here and in title().
    if (suitTag_)
        return suitTag_->suitTagName ? suitTag_->suitTagName->tagName : QString();
    if (tagCombination_) {
        const QStringList names = combinationNames(*tagCombination_);
        return QStringLiteral("%1 %2").arg(names.at(0), names.at(1));
    }
    return {};
}

QString TagImpressViewController::title() const
{
    if (suitTag_) {
        // Prefers the name the tag was selected by and falls back to its main name; with neither,
        // the title is empty.
        const auto& shown = suitTag_->selectedTagName ? suitTag_->selectedTagName : suitTag_->suitTagName;
        return shown ? shown->tagName : QString();
    }
    if (tagCombination_) {
        const QStringList names = combinationNames(*tagCombination_);
        return QStringLiteral("%1+%2").arg(names.at(0), names.at(1));
    }
    return {};
}

void TagImpressViewController::viewDidLoad()
{
    ImpressWaterfallViewController::viewDidLoad();
    trackedViewName = kTrackedName;
    const double w = device::info().screenWidth, h = device::info().screenHeight;
    // shared_from_this() requires the controller to be owned by a shared_ptr; self is needed to
    // hand the controller over as the bar's delegate.
    auto self = std::static_pointer_cast<TagImpressViewController>(shared_from_this());
    auto list = collectionView.lock();
    // The list starts 64 points down, below the bar, and fills the rest of the screen: on a screen
    // 667 high it is 603 high.
    list->setFrame({{0, 64}, {w, h - 64}});
    list->edgeBlank = 15;
    list->listBlank = 10;
    list->topBlank = 10;
    list->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    // The refresh header sits above the top edge of a header that grows with
    // the brand picture, key point and themes line.
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 0}});
    if (auto refresh = headerView.lock())
        header->addSubview(refresh);
    list->setHeaderView(header);
    tableHeaderView = header;
    mainScrollView = list;

    // Any bar already present is removed, so only this one, with the right button this screen
    // answers, is shown.
    if (auto old = naviBarView.lock())
        old->removeFromSuperview();
    auto bar = NaviBarView::create(1, 2);
    bar->setTitle(title());
    bar->delegate = std::static_pointer_cast<QOVANaviBarDelegate>(self);
    view()->addSubview(bar);
    naviBarView = bar;

    // Runs before any reply arrives, so the header gets no parts and a height of 0 until header
    // data arrives.
    reloadCollectionViewWithHeaderChange(true);
    updateSuitTagsIfNeeded();
}

void TagImpressViewController::requestPage(const PagedList::Ask& ask)
{
    showLoadingPrompt(ask.page);
    // A weak pointer lets a reply that arrives after the screen is gone do nothing.
    std::weak_ptr<TagImpressViewController> weak = std::static_pointer_cast<TagImpressViewController>(shared_from_this());
    QOVADotNetAPIManager::getSuitListByTagWithPage(
        ask.page, 20, ask.holder->styleName, params_,
        [weak, ask](const QOVASuitList& suits, bool hasMedia, const QString& shareLink, const QString& keypoint,
                    const std::shared_ptr<ExtraImageData>& image, const DotNetError& error) {
            auto self = weak.lock();
            // Replies for a request the paging no longer waits on are dropped.
            if (!self || !self->paging().isCurrent(ask))
                return;
            if (error) {
                self->failLoading(ask, error->message, kErrorTipDelay);
                return;
            }
            // Only the first page's reply sets the header data and share link; later pages leave
            // them untouched.
            if (ask.page == 1) {
                self->hasMedia = hasMedia;
                self->shareLink = shareLink;
                self->keyPoint = keypoint;
                self->imageData = image;
            }
            self->storePage(ask, suits);
        });
}

bool TagImpressViewController::implements(QOVANaviBarDelegate::Op op) const
{
    // Adds the right-button press to the operations the base screen already answers.
    return op == QOVANaviBarDelegate::Op::RightPressed || ImpressWaterfallViewController::implements(op);
}

QString TagImpressViewController::shareContent() const
{
    // Takes the key point from the tag, else from the combination; with none, nothing is shared as
    // text.
    const QString point = suitTag_ ? suitTag_->keyPoint : (tagCombination_ ? tagCombination_->keyPoint : QString());
    if (point.isEmpty())
        return {};
    // For tag "T" and key point "P" this gives "T怎么搭？P".
    return QStringLiteral("%1怎么搭？%2").arg(tagText(), point);
}

void TagImpressViewController::naviBarRightPressed(ui::Button&)
{
    QString picture;
    // Without a first outfit, the picture stays empty.
    if (auto first = suitAt(0))
        picture = first->picUrl;
    QOVAShareUtils::showShareTagWithShareLink(shareLink, shareContent(), picture);
}

std::shared_ptr<ui::View> TagImpressViewController::mediaView()
{
    // Returns the cached line if it exists. Otherwise, without themes or without tag text, it
    // returns null and builds nothing.
    if (mediaView_ || !hasMedia || tagText().isEmpty())
        return mediaView_;
    const double w = device::info().screenWidth;
    auto line = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, kMediaLineHeight}});
    line->setBackgroundColor(ui::Color::white());
    // The right-aligned label spans x 18 to 206; the arrow sits after it at x 224.
    auto label = std::make_shared<ui::Label>(ui::Rect{{18, 18}, {188, 17}});
    label->setFont(ui::Font::systemFont(14));
    label->setTextAlignment(ui::TextAlignment::Right);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::rgb255(151, 217, 5));
    label->setText(QStringLiteral("%1相关主题搭配").arg(tagText()));
    line->addSubview(label);
    auto arrow = std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("greenArrow@2x.png")));
    arrow->setOrigin({224, 19});
    line->addSubview(arrow);
    // The line owns the tap closure and the controller owns the line through mediaView_, so
    // capturing the controller strongly would form a cycle.
    std::weak_ptr<TagImpressViewController> weak = std::static_pointer_cast<TagImpressViewController>(shared_from_this());
    line->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->tapInMediaTip();
    }));
    mediaView_ = line;
    return mediaView_;
}

void TagImpressViewController::tapInMediaTip()
{
    // tagSubjects may give nothing, and then no screen is pushed.
    if (auto themes = screens::directory().outfitFeeds.tagSubjects(tagText()))
        pushViewController(themes, true);
}

void TagImpressViewController::reloadCollectionViewWithHeaderChange(bool headerChange)
{
    auto list = collectionView.lock();
    auto header = tableHeaderView.lock();
    // Parts are stacked top-down, and height accumulates each part's bottom.
    if (headerChange && header) {
        const double w = device::info().screenWidth;
        double height = 0;
        if (imageData && !imageData->imageUrl.isEmpty()) {
            auto brand = brandView.lock();
            if (!brand) {
                brand = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, 0}});
                header->addSubview(brand);
                brandView = brand;
            }
            // Scales the picture to the screen width at its own aspect ratio: a 750×500 picture on
            // a 375-wide screen is 250 high.
            const double h = w * double(imageData->imageHeight()) / double(imageData->imageWidth());
            brand->setHeight(h);
            brand->setWebImageWithURL(CommonUtils::bigThumbnailUrlString(imageData->imageUrl));
            height = h;
        } else if (auto brand = brandView.lock()) {
            brand->removeFromSuperview();
        }
        if (!keyPoint.isEmpty()) {
            auto point = keyPointView.lock();
            if (!point) {
                point = std::make_shared<KeyPointView>(ui::Rect{{0, 0}, {w, 0}});
                header->addSubview(point);
                keyPointView = point;
            }
            // The key point sits right below the brand picture, or at the top without one.
            point->setTop(height);
            point->layoutViewWithKeyPoint(keyPoint);
            height += point->height();
        } else if (auto point = keyPointView.lock()) {
            point->removeFromSuperview();
        }
        if (hasMedia) {
            // Put back into a header rebuilt after a memory warning too.
            if (auto line = mediaView()) {
                // Added only when the line is not already in this header, so it is never added
                // twice.
                if (line->superview().get() != header.get())
                    header->addSubview(line);
                line->setTop(height);
                height += line->height();
            }
        } else if (mediaView_) {
            mediaView_->removeFromSuperview();
            mediaView_.reset();
        }
        header->setHeight(height);
    }
    // The list reloads whether or not the header changed.
    if (list)
        list->reloadData();
}
