#pragma once

// The profile facts of a user whose page is open, read-only: two cards of
// four rows (region, homepage or shop, QQ, job; height, weight, gender,
// zodiac sign). Makes no request.

#include "ui/QOVAViewController.h"

#include <QString>

#include <memory>

class QOVAUserData;
namespace ui {
class ImageView;
class Label;
class View;
}

class PersonalInfoViewController : public QOVAViewController {
public:
    PersonalInfoViewController();
    ~PersonalInfoViewController() override;

    std::shared_ptr<QOVAUserData> userData;

    void viewDidLoad() override;

    // The value shown in each row, in card order (region, homepage, QQ, job,
    // height, weight, gender, sign).
    QStringList valueTexts() const;
    QString homePageRowName() const;
    bool homePageArrowShown() const;
    std::shared_ptr<ui::ImageView> genderIcon() const { return genderIcon_.lock(); }
    // Opens the homepage in the in-app browser (nothing when it is empty).
    void tapInHomePage();
    std::shared_ptr<ui::View> homePageRow() const { return homePageRow_.lock(); }

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;

    // Row texts of the facts, for the cards.
    static QString qqText(qint64 qq);
    static QString heightText(int height);
    static QString weightText(int weight);
    static QString genderText(int gender);
    static bool isShopAddress(const QString& homePage);

private:
    void userInfoView();
    std::weak_ptr<ui::View> homePageRow_;
    std::weak_ptr<ui::Label> homePageName_;
    std::weak_ptr<ui::ImageView> arrow_;
    std::weak_ptr<ui::ImageView> genderIcon_;
    QList<std::weak_ptr<ui::Label>> values_;
};
