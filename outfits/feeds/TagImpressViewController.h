#pragma once

#include "outfits/feeds/ImpressWaterfallViewController.h"

#include <QVariantMap>

class ExtraImageData;
class KeyPointView;
class QOVASuitTag;
class QOVASuitTagCombination;

// The outfits of one outfit tag or of a combination of two, under a header
// with the tag's brand picture, its key point and a line to its fashion
// themes. Nothing is cached; the screen keeps the global tag list current.
class TagImpressViewController : public ImpressWaterfallViewController {
public:
    static inline const QString kTrackedName = QStringLiteral("标签搭配列表页面");
    static constexpr double kMediaLineHeight = 50;

    TagImpressViewController();
    ~TagImpressViewController() override;

    // Exactly one of them before the screen shows. A tag is requested by its
    // main name and titled by the name it was found by; a combination is
    // requested as "first second" and titled "first+second".
    void setSuitTag(std::shared_ptr<QOVASuitTag> tag);
    void setTagCombination(std::shared_ptr<QOVASuitTagCombination> combination);
    // Further request parameters (a link's query); "page", "pageSize" and
    // "tag" stay the screen's own.
    void setParams(const QVariantMap& params) { params_ = params; }

    std::shared_ptr<QOVASuitTag> suitTag() const { return suitTag_; }
    std::shared_ptr<QOVASuitTagCombination> tagCombination() const { return tagCombination_; }
    QString tagText() const;
    QString title() const;

    void viewDidLoad() override;
    // The first page also brings the header's parts and the share link.
    void requestPage(const PagedList::Ask& ask) override;

    using ImpressWaterfallViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;
    // The share text: "<tag>怎么搭？<key point>" with the tag record's key
    // point, empty without one.
    QString shareContent() const;

    // Rebuilds the header (brand picture, key point, themes line) when asked,
    // then reloads the waterfall.
    void reloadCollectionViewWithHeaderChange(bool headerChange);
    // The themes line: made on first use when the tag has themes.
    std::shared_ptr<ui::View> mediaView();
    void tapInMediaTip();

    // From the first page's reply.
    bool hasMedia = false;
    QString keyPoint;
    QString shareLink;
    std::shared_ptr<ExtraImageData> imageData;

    std::weak_ptr<ui::View> tableHeaderView;
    std::weak_ptr<QOVAImageView> brandView;
    std::weak_ptr<KeyPointView> keyPointView;

protected:
    void refreshStored() override { reloadCollectionViewWithHeaderChange(true); }
    void redrawAfterChange() override { reloadCollectionViewWithHeaderChange(false); }

private:
    std::shared_ptr<QOVASuitTag> suitTag_;
    std::shared_ptr<QOVASuitTagCombination> tagCombination_;
    QVariantMap params_;
    std::shared_ptr<ui::View> mediaView_;
};
