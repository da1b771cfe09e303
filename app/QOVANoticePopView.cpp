/*
 * Builds and runs the rate-the-app pop-up. show() sizes it to the screen, calls views() to lay out
 * the mask and the card with its answer buttons, attaches it to the app window and starts
 * showAnimate(). Each button calls one answer method through a weak reference, and every answer
 * ends in hideSelf(). hideSelf() fades the pop-up out and then removes it.
 */
#include "app/QOVANoticePopView.h"

#include "app/QOVAAppDelegate.h"
#include "app/QOVALocalNoticeManager.h"

#include "core/CommonUtils.h"
#include "platform/base/user_defaults.h"
#include "platform/device/device_info.h"
#include "platform/device/url_opener.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/window.h"
#include "ui/ScreenDirectory.h"

namespace {

const ui::Color kTeal = ui::Color::rgb255(78, 195, 168);

// Makes a 170 by 40 answer button whose pressed look swaps its normal look. With tealFill true it
// has a teal fill and a white title, and turns white with a teal title while pressed; with false
// it is the reverse.
std::shared_ptr<ui::Button> answerButton(const QString& title, bool tealFill)
{
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 170, 40});
    const ui::Size size{170, 40};
    const ui::Image teal = CommonUtils::imageFromColor(kTeal, size);
    const ui::Image white = CommonUtils::imageFromColor(ui::Color::white(), size);
    button->setTitle(title, ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(18));
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(kTeal);
    button->setBackgroundImage(tealFill ? teal : white, ui::ControlStates::Normal);
    button->setTitleColor(tealFill ? ui::Color::white() : kTeal, ui::ControlStates::Normal);
    button->setBackgroundImage(tealFill ? white : teal, ui::ControlStates::Highlighted);
    button->setTitleColor(tealFill ? kTeal : ui::Color::white(), ui::ControlStates::Highlighted);
    return button;
}

} // namespace

// Answers null and adds nothing when there is no app delegate or it has no window. views() runs
// after make_shared because it calls shared_from_this.
std::shared_ptr<QOVANoticePopView> QOVANoticePopView::show()
{
    auto app = QOVAAppDelegate::shared();
    if (!app || !app->window)
        return nullptr;
    const device::Info info = device::info();
    auto pop = std::make_shared<QOVANoticePopView>(ui::Rect{0, 0, info.screenWidth, info.screenHeight});
    pop->setBackgroundColor(ui::Color::clear());
    pop->views();
    app->window->addSubview(pop);
    pop->showAnimate();
    return pop;
}

QOVANoticePopView::QOVANoticePopView(const ui::Rect& frame) : ui::View(frame)
{
    setUserInteractionEnabled(true);
}

void QOVANoticePopView::views()
{
    maskView = std::make_shared<ui::View>(ui::Rect{0, 0, width(), height()});
    maskView->setBackgroundColor(ui::Color::black());
    maskView->setAlpha(0);
    addSubview(maskView);

    // The card starts scaled to zero, so it stays invisible until showAnimate restores the
    // identity transform.
    bgView = std::make_shared<ui::View>(ui::Rect{0, 0, 272.5, 302});
    bgView->setBackgroundColor(ui::Color::white());
    bgView->setCenter({width() / 2, 220});
    bgView->setTransform(ui::Transform::scale(0, 0));
    addSubview(bgView);

    auto up = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 272.5, 122});
    up->setImage(ui::Image::named(QStringLiteral("grade_bgview_up@2x.png")));
    bgView->addSubview(up);

    auto bottom = std::make_shared<ui::ImageView>(ui::Rect{0, 40, 272.5, 320});
    bottom->setImage(ui::Image::named(QStringLiteral("grade_bgview_bottom@2x.png")).resizable(ui::EdgeInsets{80, 0, 0, 0}));
    bgView->addSubview(bottom);

    auto question = std::make_shared<ui::Label>(ui::Rect{0, 100, bgView->width(), 14});
    question->setBackgroundColor(ui::Color::clear());
    question->setFont(ui::Font::systemFont(14));
    question->setTextColor(ui::Color::black());
    question->setTextAlignment(ui::TextAlignment::Center);
    question->setText(kQuestion);
    bgView->addSubview(question);

    struct Answer {
        const char16_t* title;
        bool tealFill;
        void (QOVANoticePopView::*action)();
    };
    // Each row gives a button's title, its style and the member it calls, listed from top to
    // bottom.
    const Answer answers[] = {
        {u"喜欢,赏个好评", true, &QOVANoticePopView::goITunesToStarApp},
        {u"我想提个建议", false, &QOVANoticePopView::goFeedBackView},
        {u"不再提示", false, &QOVANoticePopView::noMoreNotice},
    };
    // The question's bottom is 114, so the button centres fall at 154, 204 and 254; each 40-point
    // button's bottom is its centre plus 20, and the next centre is 30 below that.
    double centerY = question->bottom() + 40;
    // The handlers hold the pop-up weakly, so the buttons it owns don't keep it alive; a tap after
    // it is released does nothing.
    std::weak_ptr<QOVANoticePopView> self = std::static_pointer_cast<QOVANoticePopView>(shared_from_this());
    for (const Answer& answer : answers) {
        auto button = answerButton(QString::fromUtf16(answer.title), answer.tealFill);
        button->setCenter({bgView->width() / 2, centerY});
        const auto action = answer.action;
        button->addAction(ui::ControlEvent::TouchUpInside, [self, action](ui::Control&) {
            if (auto pop = self.lock())
                ((*pop).*action)();
        });
        bgView->addSubview(button);
        centerY = button->bottom() + 30;
    }
}

void QOVANoticePopView::showAnimate()
{
    std::weak_ptr<ui::View> card = bgView;
    // The two steps run in order: the mask fades to 0.5 over 0.3 s, and only then does the card
    // grow to full size over another 0.3 s. If the card is gone by then, the second step is
    // skipped.
    ui::animate(0.3, [this] { maskView->setAlpha(0.5); }, [card](bool) {
        if (auto c = card.lock())
            ui::animate(0.3, [&] { c->setTransform(ui::Transform::identity()); });
    });
}

void QOVANoticePopView::hideSelf()
{
    std::weak_ptr<ui::View> self = shared_from_this();
    ui::animate(0.3, [this] { setAlpha(0); }, [self](bool) {
        if (auto pop = self.lock())
            pop->removeFromSuperview();
    });
}

QUrl QOVANoticePopView::storeReviewUrl(double systemVersion)
{
    // The host comes from the QOVA_APP_STORE_HOST environment variable. A system version below
    // 6.9, such as 6.1, gets the review-list path with type and id in the query; 6.9 or above,
    // such as 7.0, gets /app/id followed by the id.
    const QString id = QString::number(QOVALocalNoticeManager::appStoreItemId());
    QUrl url;
    url.setScheme(QStringLiteral("itms-apps"));
    url.setHost(qEnvironmentVariable("QOVA_APP_STORE_HOST"));
    if (systemVersion < 6.9) {
        url.setPath(QStringLiteral("/WebObjects/MZStore.woa/wa/viewContentsUserReviews"));
        url.setQuery(QStringLiteral("type=Purple+Software&id=") + id);
    } else {
        url.setPath(QStringLiteral("/app/id") + id);
    }
    return url;
}

void QOVANoticePopView::goITunesToStarApp()
{
    // Sets the same EVALUATE_DONEv2 key that the notice manager names kEvaluateDoneKey, then
    // synchronizes the store.
    device::openURL(storeReviewUrl(device::info().systemVersionNumber()));
    hideSelf();
    base::UserDefaults::standard().setBool(kEvaluateDoneKey, true);
    base::UserDefaults::standard().synchronize();
}

void QOVANoticePopView::goFeedBackView()
{
    // Pushes the feedback list only when the directory provides one; the pop-up hides either way.
    if (auto feedback = screens::directory().account.feedbackList())
        screens::directory().appShell.pushViewController(feedback);
    hideSelf();
}

void QOVANoticePopView::noMoreNotice()
{
    // Closes the pop-up without writing any setting.
    hideSelf();
}
