#include "account/AboutUsViewController.h"

#include "app/AppShellInstall.h"
#include "app/QOVALocalNoticeManager.h"

#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "ui/NaviBarView.h"
#include "ui/ScreenDirectory.h"

#include <QCoreApplication>

AboutUsViewController::AboutUsViewController() = default;
AboutUsViewController::~AboutUsViewController() = default;

QString AboutUsViewController::installedVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version on the QCoreApplication falls back to the compiled-in
    // kApplicationVersion.
    return version.isEmpty() ? kApplicationVersion : version;
}

void AboutUsViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("设置关于我们页面");
    auto self = std::static_pointer_cast<AboutUsViewController>(shared_from_this());
    // The handlers below capture this weak pointer, not self. The view owns the button and the
    // bar, so a strong capture would keep the controller alive through its own subviews.
    std::weak_ptr<AboutUsViewController> weak = self;
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    // The page's fixed content: the app's mark, name, version, the update
    // button, a line on what the app is and the copyright.
    auto logo = std::make_shared<ui::ImageView>(CommonUtils::imageFromFile(QStringLiteral("icon.png")));
    logo->setTag(LogoTag);
    logo->layer().setCornerRadius(24);
    logo->setClipsToBounds(true);
    view()->addSubview(logo);
    // Each label is made, styled, tagged and added to the view in one step; its frame is left for
    // placeTaggedViews.
    auto label = [&](int tag, const QString& text, double size, const ui::Color& color, ui::TextAlignment alignment) {
        auto l = std::make_shared<ui::Label>();
        l->setTag(tag);
        l->setText(text);
        l->setFont(ui::Font::systemFont(size));
        l->setTextColor(color);
        l->setTextAlignment(alignment);
        l->setBackgroundColor(ui::Color::clear());
        view()->addSubview(l);
        return l;
    };
    // The name is right-aligned and the version left-aligned, with a 6-point gap between their
    // frames (name ends at x0 + 172, version starts at x0 + 178), so they read as one line.
    label(NameTag, QStringLiteral("朵拉百搭"), 17, ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Right);
    labVersionNumber = label(VersionTag, QString(), 15, ui::Color::rgb255(153, 153, 153), ui::TextAlignment::Left);
    label(SloganTag, QStringLiteral("每天一套搭配，做最美的自己"), 14, ui::Color::rgb255(102, 102, 102),
          ui::TextAlignment::Center)
        ->setNumberOfLines(2);
    label(CopyrightTag, QStringLiteral("Copyright © 朵拉百搭 All Rights Reserved"), 11, ui::Color::rgb255(153, 153, 153),
          ui::TextAlignment::Center);
    btnUpdate = std::make_shared<ui::Button>();
    btnUpdate->setTag(UpdateTag);
    // Hidden until viewWillAppear finds a newer version. Nothing here hides it again, so once
    // shown it stays for the controller's life.
    btnUpdate->setHidden(true);
    btnUpdate->titleLabel()->setFont(ui::Font::systemFont(13));
    btnUpdate->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->goUpdate();
    });
    view()->addSubview(btnUpdate);

    naviBar = NaviBarView::create(1, 0);
    naviBar->setTitle(QStringLiteral("关于"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    auto triple = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->showChannel();
    });
    // It takes three taps, so ordinary single taps on the bar do nothing here.
    triple->numberOfTapsRequired = 3;
    naviBar->addGestureRecognizer(triple);
    view()->addSubview(naviBar);
}

void AboutUsViewController::viewWillAppear(bool animated)
{
    QOVAViewController::viewWillAppear(animated);
    const QString current = installedVersion();
    const QString newest = base::UserDefaults::standard().stringForKey(QStringLiteral("newVersion"));
    labVersionNumber->setText(current);
    // The button becomes visible and styled only when lastVersionNumber accepts the stored newest
    // version against the installed one.
    if (QOVALocalNoticeManager::lastVersionNumber(newest, current)) {
        btnUpdate->setHidden(false);
        btnUpdate->setBackgroundColor(ui::Color::black());
        btnUpdate->setTitle(QStringLiteral("新版本：%1").arg(newest), ui::ControlStates::Normal);
        btnUpdate->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
        btnUpdate->layer().setCornerRadius(9);
        btnUpdate->setClipsToBounds(true);
    }
    // Frames are worked out again on every appearance from the current screen size.
    placeTaggedViews();
}

void AboutUsViewController::placeTaggedViews()
{
    const double W = device::info().screenWidth;
    const double H = device::info().screenHeight;
    // Centres a 320-point-wide column. On a 375-point screen x0 is 27.5, so the name starts at
    // 117.5 and the version at 205.5.
    const double x0 = (W - 320) / 2;
    auto place = [&](int tag, const ui::Rect& frame) {
        auto v = view()->viewWithTag(tag);
        if (v)
            v->setFrame(frame);
        // A missing view gives back the requested frame, so the rows after it still chain off
        // where it would have been.
        return v ? v->frame() : frame;
    };
    const ui::Rect logo = place(LogoTag, {(W - 120) / 2, H / 2 - 100, 120, 120});
    const ui::Rect name = place(NameTag, {x0 + 90, logo.maxY() + 35, 82, 21});
    const ui::Rect version = place(VersionTag, {x0 + 178, name.minY(), 48, 21});
    place(UpdateTag, {x0 + 93, version.maxY() + 25, 129, 31});
    const ui::Rect slogan = place(SloganTag, {x0 + 37, H - 140, 246, 34});
    place(CopyrightTag, {x0 + 20, slogan.maxY() + 10, 280, 21});
}

void AboutUsViewController::goUpdate()
{
    // Nothing is presented when the app shell returns no page for the store item.
    if (auto page = screens::directory().appShell.appStorePage(QOVALocalNoticeManager::appStoreItemId(),
                                                               QOVALocalNoticeManager::appStorePageLink()))
        presentViewController(page, true);
}

void AboutUsViewController::showChannel()
{
    CommonUtils::popTipWithMessage(kChannel);
}
