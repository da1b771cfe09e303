#include "ui/QOVAPopTipView.h"

#include "core/CommonUtils.h"
#include "platform/base/dispatch.h"
#include "platform/device/device_info.h"
#include "platform/views/alert_view.h"
#include "platform/views/animation.h"
#include "platform/views/label.h"
#include "platform/views/text_measure.h"
#include "platform/views/window.h"

std::shared_ptr<QOVAPopTipView> QOVAPopTipView::sharedPopTipView()
{
    static const auto shared = std::make_shared<QOVAPopTipView>(
        ui::Rect{{8.5, kDefaultTop}, {device::info().screenWidth - 17, 38}});
    return shared;
}

QOVAPopTipView::QOVAPopTipView(const ui::Rect& frame)
    : ImageView(frame)
{
    setImage(CommonUtils::imageFromFile(QStringLiteral("greenTipBkg@2x.png"))
                 .resizable({6, 9, 11, 9}, ui::ResizingMode::Stretch));
    tipLabel = std::make_shared<ui::Label>(ui::Rect{{16, 11}, {frame.size.width - 32, 11}});
    tipLabel->setTextColor(ui::Color::white());
    tipLabel->setFont(ui::Font::systemFont(11));
    tipLabel->setTextAlignment(ui::TextAlignment::Center);
    tipLabel->setNumberOfLines(0);
    tipLabel->setBackgroundColor(ui::Color::clear());
    addSubview(tipLabel);
}

std::shared_ptr<QOVAPopTipView> QOVAPopTipView::startAnimationWithNewTitle(const QString& title, double top)
{
    if (isAnimating)
        return nullptr;
    tipLabel->setText(title);
    setAlpha(0);
    setTop(top);
    const double textHeight = title.isNull()
        ? 0
        : ui::measureText(title, tipLabel->font(), ui::Size{tipLabel->width(), 1e9}, tipLabel->lineBreakMode()).height;
    tipLabel->setHeight(textHeight);
    setHeight(textHeight + 27);
    isAnimating = true;
    auto self = std::static_pointer_cast<QOVAPopTipView>(shared_from_this());
    ui::animate(0.3, 0.1, ui::AnimationOption::AllowUserInteraction, [self] { self->setAlpha(1); },
                [self](bool) { base::after(1.5, [self] { self->hiddenView(); }); });
    return self;
}

void QOVAPopTipView::hiddenView()
{
    auto self = std::static_pointer_cast<QOVAPopTipView>(shared_from_this());
    ui::animate(0.3, 0.1, ui::AnimationOption::AllowUserInteraction, [self] { self->setAlpha(0); },
                [self](bool) {
                    self->isAnimating = false;
                    self->removeFromSuperview();
                });
}

std::shared_ptr<ui::View> QOVANoticePresenter::window()
{
    return ui::Window::keyWindow();
}

void QOVANoticePresenter::popTip(const QString& text, double top, const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    if (auto tip = QOVAPopTipView::sharedPopTipView()->startAnimationWithNewTitle(text, top))
        view->addSubview(tip);
}

void QOVANoticePresenter::showAlert(const QString& title, const QString& message, const QString& buttonTitle)
{
    auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>{}, buttonTitle);
    alert->show();
}

void QOVANoticePresenter::install()
{
    NoticePresenter::install(std::make_shared<QOVANoticePresenter>());
}
