#pragma once

// A shop owner's details, read-only: the shop card (avatar, name, ratings
// against peers; opens the shop's homepage), then style and contacts, then
// region and the model's figures. Shows the profile it is handed.

#include "ui/QOVAViewController.h"

#include <memory>

class QOVAUserData;
class TouchAbleScrollView;
namespace ui {
class Label;
}

class ShopkeeperInfoViewController : public QOVAViewController {
public:
    ShopkeeperInfoViewController();
    ~ShopkeeperInfoViewController() override;

    std::shared_ptr<QOVAUserData> userData; // set before the view loads

    void viewDidLoad() override;
    void infoView();
    void tapTheShopkeeperView();

    // Whether the shop card is shown for the profile.
    static bool showsShopCard(const QOVAUserData& user);
    // A rating line: "描述相符4.8高于同行1.5%" and its colour.
    static std::pair<QString, ui::Color> ratingLine(const QString& name, double point, double delta);

    std::shared_ptr<TouchAbleScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::View> shopCard() const { return shopCard_.lock(); }
    std::shared_ptr<ui::View> styleCard() const { return styleCard_.lock(); }
    std::shared_ptr<ui::View> regionCard() const { return regionCard_.lock(); }
    // The value label of a row by its name ("风格", "QQ", "身高" …); null when none.
    std::shared_ptr<ui::Label> valueLabel(const QString& rowName) const;
    // The shop card's lines: name, good rating, then the three ratings.
    QList<std::shared_ptr<ui::Label>> shopLines() const;

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

    using QOVAViewController::implements;

private:
    std::weak_ptr<TouchAbleScrollView> scrollView_;
    std::weak_ptr<ui::View> shopCard_;
    std::weak_ptr<ui::View> styleCard_;
    std::weak_ptr<ui::View> regionCard_;
    QList<std::pair<QString, std::weak_ptr<ui::Label>>> values_;
    QList<std::weak_ptr<ui::Label>> shopLines_;
};
