#pragma once

// The paged strip of a shop's recommended outfits or goods shown above the
// shop's outfit and goods lists, and the shop's introduction card.

#include "platform/base/object.h"
#include "platform/views/scroll_view.h"

#include <QList>

#include <memory>

class QOVAImageView;
class QOVAUserData;
namespace ui {
class Label;
}

class QOVARecommendShowBoardDelegate {
public:
    virtual ~QOVARecommendShowBoardDelegate() = default;
    // A tile was tapped: its item and the item's kind (1 outfit, 2 goods).
    virtual void tapRecommendShowBoardImage(const base::ObjectPtr& item, int type) = 0;
};

class QOVARecommendShowBoard : public ui::View, public ui::ScrollViewDelegate {
public:
    explicit QOVARecommendShowBoard(const ui::Rect& frame);
    ~QOVARecommendShowBoard() override;

    // The tile width on this device.
    static double tileWidth();
    // The board's height for the tile width.
    static double boardHeight() { return tileWidth() / 135 * 170 + 90; }

    std::weak_ptr<QOVARecommendShowBoardDelegate> thisDelegate;

    // Fills the strip with the items (type 1 outfits, 2 goods); an empty list changes nothing.
    void layoutWithData(const QList<base::ObjectPtr>& items, int type);
    // The dot of the page turns pink.
    void indexPointView(int page);
    // Dots and strip size for the page-break count (twice the extra pages).
    void configUI(int count);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& subTitleLabel() const { return subTitleLabel_; }
    const std::shared_ptr<ui::ScrollView>& showScrollView() const { return showScrollView_; }
    const std::shared_ptr<ui::View>& point(int index) const { return points_[index]; }
    const QList<std::shared_ptr<QOVAImageView>>& imageArray() const { return imageArray_; }
    const QList<base::ObjectPtr>& thisDataArray() const { return thisDataArray_; }
    // A tile's tap.
    void tapImageView(int index);

    bool implements(ui::ScrollViewDelegate::Op op) const override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

protected:
    void draw(QPainter& painter, const ui::Rect& rect) override;

private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subTitleLabel_;
    std::shared_ptr<ui::ScrollView> showScrollView_;
    std::shared_ptr<ui::View> points_[3];
    QList<std::shared_ptr<QOVAImageView>> imageArray_;
    QList<base::ObjectPtr> thisDataArray_;
};

class QOVAShopKeeperIntroduceView : public ui::View {
public:
    explicit QOVAShopKeeperIntroduceView(const ui::Rect& frame);
    ~QOVAShopKeeperIntroduceView() override;

    void layoutWithData(const QOVAUserData& user);

    std::shared_ptr<ui::Label> introduceTextLabel;
    std::shared_ptr<ui::Label> styleTextLabel;
    std::shared_ptr<ui::Label> destinationTextLabel;
    std::shared_ptr<ui::Label> mailTextLabel;
    std::shared_ptr<ui::Label> heightTextLabel;
    std::shared_ptr<ui::Label> weightTextLabel;
    std::shared_ptr<ui::Label> constellationTextLabel;

protected:
    void draw(QPainter& painter, const ui::Rect& rect) override;
};
