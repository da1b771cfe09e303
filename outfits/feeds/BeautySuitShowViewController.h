#pragma once

#include "ui/CycleScrollView.h"
#include "ui/QOVAViewController.h"

#include "core/QOVASuitData.h"

#include <QList>
#include <QVariantMap>

#include <memory>

namespace base {
class Timer;
}
namespace ui {
class Button;
class Label;
class ScrollView;
}
class QOVAActivityData;
class QOVAImageView;

// One group panel of the outfit show home: a coloured title tile of the
// group's kind (0 real photos, 1 flat-lays) and four of its outfits; the
// tile and every picture open the lists of the kind.
class SuitShowGroupView : public ui::View {
public:
    static constexpr int kOverlayTag = 100;
    static constexpr int kCountTag = 101;

    explicit SuitShowGroupView(const ui::Rect& frame);

    void layoutWithSuitGroupType(int type, const QList<std::shared_ptr<QOVASuitData>>& suits);
    void enterSuitListPressed();

    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    QList<std::shared_ptr<QOVAImageView>> imageViewsArray;
    QList<std::shared_ptr<QOVASuitData>> suitArray;
};

// The outfit show home: the banner of outfit activities with the way to all
// activities, and a panel of each kind; the camera button starts publishing.
// Everything comes from "beautysuit.show", cached with the time it came and
// fetched again at view load when older than 1800 seconds.
class BeautySuitShowViewController : public QOVAViewController,
                                     public CycleScrollViewDatasource,
                                     public CycleScrollViewDelegate {
public:
    static constexpr double kFreshSeconds = 1800;
    static constexpr double kBannerInterval = 5.0;
    static inline const QString kLastRefreshTimeKey = QStringLiteral("LastRefreshTime");

    BeautySuitShowViewController();
    ~BeautySuitShowViewController() override;

    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<CycleScrollView> advScrollView;
    std::shared_ptr<base::Timer> scrollTimer;
    std::weak_ptr<SuitShowGroupView> realGroupView;
    std::weak_ptr<SuitShowGroupView> tilingGroupView;
    QList<std::shared_ptr<QOVAActivityData>> activitiesArray;
    QList<std::shared_ptr<QOVASuitData>> tilingSuitsArray;
    QList<std::shared_ptr<QOVASuitData>> realSuitsArray;
    qint64 lastRefreshTime = 0;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getDataFromServer();
    void generateArraysFromDict(const QVariantMap& dict);
    void uploadPressed();
    void allActivitiesTapped();
    void advScrollViewTap(int index);
    void resetTimer();
    void invalidateTimer();
    void enableTimer();
    void scrollPage();

    // Banner.
    int numberOfPages() override { return int(activitiesArray.size()); }
    std::shared_ptr<ui::View> pageAtIndex(int index) override;
    bool implements(CycleScrollViewDelegate::Op op) const override { return op == CycleScrollViewDelegate::Op::PageDidChanged; }
    void pageDidChanged() override;
    using QOVAViewController::implements;

private:
    void showContent();
    bool onScreen_ = false;
};
