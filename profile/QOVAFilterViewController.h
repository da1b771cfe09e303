#pragma once

// The categories of the signed-in user's liked outfits (kind 1) or liked
// goods (kind 2) as a modal list; the first row, "全部分类", stands for no
// category. A tap reports the row's category (nothing for the all row) and
// the screen closes itself; the close button reports nothing.

#include "ui/QOVAViewController.h"

#include <QList>
#include <QString>

#include <memory>

class QOVACollectCategoryData;
class QOVAStyleDataSource;
namespace ui {
class ImageView;
class Label;
class ScrollView;
}

class QOVACategoryView;

class QOVACategoryViewDelegate {
public:
    virtual ~QOVACategoryViewDelegate() = default;
    virtual void categoryViewTaped(QOVACategoryView& view) = 0;
};

// One row of the filter: the text, the mark and the line under it.
class QOVACategoryView : public ui::View {
public:
    QOVACategoryView();
    ~QOVACategoryView() override;

    static constexpr double kHeight = 44;

    bool isActivity() const { return isActivity_; }
    void setIsActivity(bool activity);
    void layoutSubViewsWithData(const QOVACollectCategoryData& data);
    void meTaped();

    std::optional<QString> categoryName; // nothing for the all row
    std::weak_ptr<QOVACategoryViewDelegate> thisDelegate;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> pickedIndicator;
    std::shared_ptr<ui::ImageView> dotLineImage;
    std::shared_ptr<ui::Button> tapButton;

private:
    bool isActivity_ = false;
};

class QOVAFilterViewDelegate {
public:
    virtual ~QOVAFilterViewDelegate() = default;
    // The chosen category; nothing for all.
    virtual void didSelectCategory(const std::optional<QString>& categoryName) = 0;
};

class QOVAFilterViewController : public QOVAViewController, public QOVACategoryViewDelegate {
public:
    explicit QOVAFilterViewController(int filterType = 0);
    ~QOVAFilterViewController() override;

    static constexpr double kDismissDelay = 0.25;

    int filterType = 0;          // 1 liked outfits, 2 liked goods
    QString categoryName;        // the caller's choice; "" for all
    std::weak_ptr<QOVAFilterViewDelegate> filterViewDelegate;
    std::shared_ptr<QOVAStyleDataSource> dataSource;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadData();
    void reloadData();
    QString title() const;
    std::shared_ptr<ui::ScrollView> scrollView() const { return scroll_.lock(); }
    // The rows laid out, the all row first.
    QList<std::shared_ptr<QOVACategoryView>> rows() const;
    std::shared_ptr<QOVACategoryView> currentActiveCategoryView() const { return active_.lock(); }
    void setCurrentActiveCategoryView(const std::shared_ptr<QOVACategoryView>& view);

    void categoryViewTaped(QOVACategoryView& view) override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

private:
    void configScrollView();
    void scrollData();
    void specificViewsProperty();
    std::shared_ptr<QOVAFilterViewController> self();

    std::weak_ptr<ui::ScrollView> scroll_;
    std::weak_ptr<QOVACategoryView> active_;
    std::weak_ptr<NaviBarView> naviBar_;
    QList<std::weak_ptr<QOVACategoryView>> rows_;
};
