// The "我的" tab's headers (the user's cover band with the counts, the order
// shortcuts, the recommended apps) and its menu rows with their taps and the
// cover's stretch.

#include "profile/HomePageViewController.h"

#include "profile/HomePageSupport.h"
#include "profile/MyCollectViewController.h"
#include "profile/ProfileMetrics.h"

#include "orders/address/AddressListViewController.h"
#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"
#include "ui/ScreenDirectory.h"

#include "api/QOVADotNetAPIManager.h"
#include "core/CommonUtils.h"
#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/device/url_opener.h"
#include "platform/views/button.h"
#include "platform/views/label.h"

#include <QUrl>

namespace {

const ui::Color kHairline = ui::Color::rgb255(190, 190, 190);
const ui::Color kText = ui::Color::rgb255(51, 51, 51);
const QString kCellId = QStringLiteral("homePageCell");

double hairline()
{
    return device::info().scale >= 2 ? 0.5 : 1;
}

std::shared_ptr<ui::View> line(const ui::Rect& frame)
{
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(kHairline);
    return v;
}

} // namespace

QString HomePageViewController::phoneAddress(const QString& phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return {};
    return QStringLiteral("telprompt://") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "+"));
}

// Headers ------------------------------------------------------------------------

std::shared_ptr<ui::View> HomePageViewController::gapView()
{
    auto gap = std::make_shared<ui::View>(ui::Rect{{0, 0}, {profile::screenWidth(), 15}});
    gap->setBackgroundColor(view()->backgroundColor());
    gap->addSubview(line({{0, 0}, {profile::screenWidth(), hairline()}}));
    return gap;
}

std::shared_ptr<ui::View> HomePageViewController::sectionUserInfoView()
{
    auto user = homepage::signedInUser();
    if (userInfoView_ || !user)
        return userInfoView_;
    const double w = profile::screenWidth();
    std::weak_ptr<HomePageViewController> weak = self();
    auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 155}});
    header->setBackgroundColor(ui::Color::clear());
    homepage::onTap(header, [weak] {
        if (auto s = weak.lock())
            s->tapInBkg();
    });
    auto band = std::make_shared<ui::View>(ui::Rect{{0, 93}, {w, 62}});
    band->setBackgroundColor(ui::Color::white(0, 0.3));
    header->addSubview(band);

    const bool registered = QOVADotNetAPIManager::isUserRegistered();
    auto column = [&](const ui::Rect& frame, const QString& title, qint64 count) {
        auto c = std::make_shared<ui::View>(frame);
        c->setBackgroundColor(ui::Color::clear());
        auto t = homepage::textLabel({{0, 18}, {62, 12}}, title, ui::Font::systemFont(12), ui::Color::white());
        c->addSubview(t);
        c->addSubview(homepage::textLabel({{0, t->frame().maxY() + 9}, {62, 10}}, CommonUtils::significanceNumString(count),
                                          ui::Font::systemFont(10), ui::Color::white()));
        band->addSubview(c);
        return c;
    };
    std::shared_ptr<ui::View> right;
    if (registered) {
        right = column({{w - 62, 0}, {62, 62}}, QStringLiteral("搭配"), user->suitCount);
        homepage::onTap(right, [weak] {
            if (auto s = weak.lock())
                s->suitTap();
        });
        suitColumn_ = right;
    } else {
        right = std::make_shared<ui::View>(ui::Rect{{w - 98, 0}, {98, 62}});
        right->setBackgroundColor(ui::Color::clear());
        auto button = std::make_shared<ui::View>(ui::Rect{{12, 15}, {73, 34}});
        button->layer().setCornerRadius(17);
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(ui::Color::white());
        button->addSubview(homepage::textLabel({{0, 10}, {60, 14}}, QStringLiteral("去登陆"), ui::Font::systemFont(14),
                                               ui::Color::white()));
        auto arrow = std::make_shared<ui::ImageView>();
        CommonUtils::setImageView(arrow, QStringLiteral("loginArrowWhite@3x.png"));
        arrow->setCenter({60, 17});
        button->addSubview(arrow);
        homepage::onTap(button, [weak] {
            if (auto s = weak.lock())
                s->loginTap();
        });
        right->addSubview(button);
        band->addSubview(right);
        loginColumn_ = right;
    }
    auto fans = column({{right->frame().minX() - 63, 0}, {63, 62}}, QStringLiteral("粉丝"), user->fansCount);
    homepage::onTap(fans, [weak] {
        if (auto s = weak.lock())
            s->fansTap();
    });
    auto followed = column({{fans->frame().minX() - 63, 0}, {63, 62}}, QStringLiteral("关注"), user->followCount);
    homepage::onTap(followed, [weak] {
        if (auto s = weak.lock())
            s->followTap();
    });
    for (const auto& c : {fans, followed}) {
        auto dash = std::make_shared<DaShesLine>(ui::Rect{{62, 28}, {1, 13}}, 1);
        dash->setBackgroundColor(ui::Color::clear());
        dash->setDashesLineColor(ui::Color::white());
        dash->setStartType(1);
        dash->setBlank(2);
        dash->setDensity(3);
        c->addSubview(dash);
    }

    auto avatar = std::make_shared<QOVAImageView>(ui::Rect{{followed->frame().minX() / 2 - 22, 75}, {44, 44}});
    avatar->setBackgroundColor(ui::Color::white());
    avatar->layer().setCornerRadius(22);
    avatar->setClipsToBounds(true);
    avatar->layer().setBorderWidth(2);
    avatar->layer().setBorderColor(ui::Color::white());
    homepage::onTap(avatar, [weak] {
        if (auto s = weak.lock())
            s->tapInAvatar();
    });
    header->addSubview(avatar);
    avatar_ = avatar;
    setAvatarPicture();
    const double centre = avatar->frame().midX();
    auto nickname = homepage::textLabel({{5, 37}, {(centre - 5) * 2, 15}}, user->userNickname, ui::Font::systemFont(14),
                                        ui::Color::white());
    nickname->setAdjustsFontSizeToFitWidth(true);
    band->addSubview(nickname);
    userInfoView_ = header;
    return header;
}

std::shared_ptr<ui::View> HomePageViewController::sectionOrderInfoView()
{
    auto user = homepage::signedInUser();
    if (orderInfoView_ || !user)
        return orderInfoView_;
    const double w = profile::screenWidth();
    std::weak_ptr<HomePageViewController> weak = self();
    auto section = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 143}});
    section->setBackgroundColor(view()->backgroundColor());
    auto all = std::make_shared<ui::View>(ui::Rect{{0, 14}, {w, 46}});
    all->setTag(kAllOrdersTag);
    all->setBackgroundColor(ui::Color::white());
    all->addSubview(line({{0, 0}, {w, hairline()}}));
    all->addSubview(homepage::textLabel({{10, 15}, {100, 16}}, QStringLiteral("全部订单"), ui::Font::systemFont(16), kText,
                                        ui::TextAlignment::Left));
    auto arrow = std::make_shared<ui::ImageView>(ui::Image::named(QStringLiteral("arrow_notify.png")));
    arrow->setCenter({w - 15, 23});
    all->addSubview(arrow);
    homepage::onTap(all, [weak] {
        if (auto s = weak.lock())
            s->goOrderList(kAllOrdersTag);
    });
    section->addSubview(all);

    auto icons = std::make_shared<ui::View>(ui::Rect{{0, 60}, {w, 68}});
    icons->setBackgroundColor(ui::Color::white());
    icons->addSubview(line({{0, 0}, {w, hairline()}}));
    icons->addSubview(line({{0, 68 - hairline()}, {w, hairline()}}));
    const QStringList images{QStringLiteral("unPayIcon@3x.png"), QStringLiteral("unShippedIcon@3x.png"),
                             QStringLiteral("shippedIcon@3x.png"), QStringLiteral("canCommentIcon@3x.png"),
                             QStringLiteral("refundIcon@3x.png")};
    const QStringList names{QStringLiteral("待付款"), QStringLiteral("待发货"), QStringLiteral("待收货"),
                            QStringLiteral("待评价"), QStringLiteral("退款\\退货")};
    const int counts[] = {user->unPaidOrderCount, user->notShippedOrderCount, user->shippedOrderCount,
                          user->canCommentOrderCount};
    const double cellWidth = w / 5;
    for (int i = 0; i < 5; ++i) {
        auto cell = std::make_shared<ui::View>(ui::Rect{{cellWidth * i, 1}, {cellWidth, 66}});
        const int tag = kAllOrdersTag + 1 + i;
        cell->setTag(tag);
        auto image = std::make_shared<ui::ImageView>();
        CommonUtils::setImageView(image, images.at(i));
        const ui::Size size = image->frame().size;
        image->setFrame({{(cellWidth - size.width) / 2, 38 - size.height}, size});
        cell->addSubview(image);
        cell->addSubview(homepage::textLabel({{3, 47}, {cellWidth - 6, 11}}, names.at(i), ui::Font::systemFont(11),
                                             kText));
        if (i < 4) {
            auto badge = std::make_shared<QOVANotifyCountView>(ui::Rect{{image->frame().maxX() + 2, 11}, {16, 16}});
            badge->setNotifyCount(counts[i]);
            cell->addSubview(badge);
            orderBadges_[i] = badge;
        }
        homepage::onTap(cell, [weak, tag] {
            if (auto s = weak.lock())
                s->goOrderList(tag);
        });
        icons->addSubview(cell);
    }
    section->addSubview(icons);
    orderInfoView_ = section;
    return section;
}

std::shared_ptr<QOVANotifyCountView> HomePageViewController::orderBadge(int index) const
{
    return index >= 0 && index < 4 ? orderBadges_[index].lock() : nullptr;
}

std::shared_ptr<ui::View> HomePageViewController::sectionRecommendAppView()
{
    if (recommendAppView_)
        return recommendAppView_;
    const double w = profile::screenWidth();
    auto section = std::make_shared<ui::View>(ui::Rect{{0, 0}, {w, 250}});
    section->setBackgroundColor(view()->backgroundColor());
    section->addSubview(line({{0, 0}, {w, hairline()}}));
    section->addSubview(homepage::textLabel({{10, 0}, {w, 45}}, QStringLiteral("女生必备应用"), ui::Font::boldSystemFont(15),
                                            ui::Color::rgb255(102, 102, 102), ui::TextAlignment::Left));
    auto panel = std::make_shared<ui::View>(ui::Rect{{0, 45}, {w, 160}});
    panel->setBackgroundColor(ui::Color::white());
    if (auto grid = screens::directory().account.linkAppGrid(ui::Rect{{0, 0}, {w, 120}}))
        panel->addSubview(grid);
    for (double y : {0.0, 120.0, 159.0})
        panel->addSubview(line({{0, y}, {w, hairline()}}));
    auto more = std::make_shared<ui::Button>(ui::Rect{{0, 120}, {w, 40}});
    more->setTitle(QStringLiteral("查看更多应用"), ui::ControlStates::Normal);
    more->titleLabel()->setFont(ui::Font::systemFont(14));
    more->setTitleColor(ui::Color::rgb255(228, 100, 255), ui::ControlStates::Normal);
    std::weak_ptr<HomePageViewController> weak = self();
    more->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock())
            s->moreApplication();
    });
    panel->addSubview(more);
    section->addSubview(panel);
    recommendAppView_ = section;
    return section;
}

// Table --------------------------------------------------------------------------

bool HomePageViewController::implements(ui::TableViewDataSource::Op op) const
{
    return op == ui::TableViewDataSource::Op::NumberOfSections;
}

int HomePageViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    case 3:
        return 2;
    case 5:
        return 3;
    case 7:
        return 1;
    default:
        return 0;
    }
}

bool HomePageViewController::implements(ui::TableViewDelegate::Op op) const
{
    return op == ui::TableViewDelegate::Op::HeightForRow || op == ui::TableViewDelegate::Op::HeightForHeader
        || op == ui::TableViewDelegate::Op::ViewForHeader || op == ui::TableViewDelegate::Op::DidSelectRow;
}

double HomePageViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
        return 66;
    case 1: {
        auto v = sectionUserInfoView();
        return v ? v->frame().size.height : 0;
    }
    case 2: {
        auto v = sectionOrderInfoView();
        return v ? v->frame().size.height : 0;
    }
    case 4:
    case 6:
        return 15;
    case 8:
        return 250;
    default:
        return 0;
    }
}

std::shared_ptr<ui::View> HomePageViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0: {
        auto room = std::make_shared<ui::View>(ui::Rect{{0, 0}, {profile::screenWidth(), 66}});
        room->setBackgroundColor(ui::Color::clear());
        return room;
    }
    case 1:
        return sectionUserInfoView();
    case 2:
        return sectionOrderInfoView();
    case 4:
    case 6:
        return gapView();
    case 8:
        return sectionRecommendAppView();
    default:
        return nullptr;
    }
}

std::shared_ptr<ui::TableViewCell> HomePageViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               ui::IndexPath indexPath)
{
    const double w = profile::screenWidth();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::white());
        cell->contentView()->setBackgroundColor(ui::Color::white());
    }
    const auto& content = cell->contentView();
    auto part = [&](int tag, auto make) {
        auto v = content->viewWithTag(tag);
        if (!v) {
            v = make();
            v->setTag(tag);
            content->addSubview(v);
        }
        return v;
    };
    part(5000, [&] { return line({{0, 0}, {w, hairline()}}); });
    auto icon = std::static_pointer_cast<ui::ImageView>(part(5001, [&] {
        auto v = std::make_shared<ui::ImageView>(ui::Rect{{10, 6}, {25, 30}});
        v->setContentMode(ui::ContentMode::ScaleAspectFit);
        return std::static_pointer_cast<ui::View>(v);
    }));
    auto title = std::static_pointer_cast<ui::Label>(part(5002, [&] {
        return std::static_pointer_cast<ui::View>(
            homepage::textLabel({{10 + 25 + 12, 15}, {100, 14}}, QString(), ui::Font::systemFont(14),
                                kText, ui::TextAlignment::Left));
    }));
    auto count = std::static_pointer_cast<ui::Label>(part(5003, [&] {
        return std::static_pointer_cast<ui::View>(homepage::textLabel({{w - 100, 17}, {67, 10}}, QString(), ui::Font::systemFont(10),
                                                                      ui::Color::rgb255(153, 153, 153), ui::TextAlignment::Right));
    }));
    part(5004, [&] {
        auto v = std::make_shared<ui::ImageView>(ui::Image::named(QStringLiteral("arrow_notify.png")));
        v->setCenter({w - 15, 22});
        return std::static_pointer_cast<ui::View>(v);
    });
    auto dot = part(5006, [&] {
        auto v = std::make_shared<ui::View>(ui::Rect{{115, 18}, {7, 7}});
        v->setBackgroundColor(ui::Color::rgb255(228, 100, 255));
        v->layer().setCornerRadius(3.5);
        return v;
    });
    auto box = content->viewWithTag(5005);
    if (box)
        box->setHidden(true);
    dot->setHidden(true);

    auto user = homepage::signedInUser();
    auto setRow = [&](const QString& image, const QString& text) {
        icon->setImage(CommonUtils::imageFromFile(image));
        title->setText(text);
    };
    count->setHidden(true);
    if (indexPath.section == 3) {
        count->setHidden(false);
        if (indexPath.row == 0) {
            setRow(QStringLiteral("homePageIconMyVote@3x.png"), QStringLiteral("我的喜欢"));
            count->setText(QString::number(user ? user->allCollectCount : 0));
        } else {
            setRow(QStringLiteral("homePageIconCoupon@3x.png"), QStringLiteral("优惠券"));
            count->setText(QString::number(user ? user->couponCount : 0));
        }
    } else if (indexPath.section == 5) {
        if (indexPath.row == 0) {
            setRow(QStringLiteral("homePageIconAddress@3x.png"), QStringLiteral("收货地址"));
        } else if (indexPath.row == 1) {
            setRow(QStringLiteral("homePageIconSetting@3x.png"), QStringLiteral("通用设置"));
        } else {
            setRow(QStringLiteral("homePageIconFeedBack@3x.png"), QStringLiteral("意见反馈"));
            dot->setHidden(!QOVAGlobalInstance::sharedInstance()->hasNewFeedbackReply);
        }
    } else if (indexPath.section == 7) {
        setRow(QStringLiteral("homePageIconPhone@3x.png"), QStringLiteral("客服电话"));
        if (!box) {
            box = std::make_shared<ui::View>(ui::Rect{{w - 170, 0}, {140, 45}});
            box->setTag(5005);
            box->setBackgroundColor(ui::Color::clear());
            auto phone = homepage::textLabel({{0, 9}, {140, 12}}, QString(), ui::Font::systemFont(11),
                                             ui::Color::rgb255(76, 76, 76));
            phone->setTag(1);
            box->addSubview(phone);
            auto time = homepage::textLabel({{0, 24}, {140, 12}}, QString(), ui::Font::systemFont(11),
                                            ui::Color::rgb255(153, 153, 153));
            time->setTag(2);
            box->addSubview(time);
            content->addSubview(box);
        }
        // The texts follow the user at every configuration: the first
        // layout comes before the user has arrived.
        if (auto phone = std::dynamic_pointer_cast<ui::Label>(box->viewWithTag(1)))
            phone->setText(user ? user->supportPhone : QString());
        if (auto time = std::dynamic_pointer_cast<ui::Label>(box->viewWithTag(2)))
            time->setText(user ? user->supportTime : QString());
        box->setHidden(false);
    }
    return cell;
}

void HomePageViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto user = homepage::signedInUser();
    auto& directory = screens::directory();
    if (indexPath.section == 7) {
        const QString address = phoneAddress(user ? user->supportPhone : QString());
        if (!address.isEmpty())
            device::openURL(QUrl(address));
        return;
    }
    if (indexPath.section == 3 && indexPath.row == 0) {
        push(std::make_shared<MyCollectViewController>(), false);
    } else if (indexPath.section == 3 && indexPath.row == 1) {
        if (user && !user->couponLink.isEmpty())
            push(directory.promotions.couponList(), false);
        else
            getAndRefreshUserData();
    } else if (indexPath.section == 5 && indexPath.row == 0) {
        push(std::make_shared<AddressListViewController>(), false);
    } else if (indexPath.section == 5 && indexPath.row == 1) {
        push(directory.account.commonSetting(), false);
    } else if (indexPath.section == 5 && indexPath.row == 2) {
        push(directory.account.feedbackList(), true);
    }
}

bool HomePageViewController::implements(ui::ScrollViewDelegate::Op op) const
{
    return op == ui::ScrollViewDelegate::Op::DidScroll;
}

void HomePageViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    auto cover = coverImageView();
    if (!cover)
        return;
    const double w = profile::screenWidth();
    const double h = std::max(0.0, kCoverHeight - scrollView.contentOffset().y);
    if (h > w)
        cover->setFrame({{(w - h) / 2, 0}, {h, h}});
    else
        cover->setFrame({{0, 0}, {w, h}});
}
