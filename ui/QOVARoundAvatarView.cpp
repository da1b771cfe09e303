/*
 * Shows a user's head picture clipped to a circle, with a brand badge at its lower right that can
 * be shown or hidden, and passes taps on to a delegate. The round picture is an inner image view.
 * Images, the background colour and web loads all go to that inner view, so the outer view stays
 * clear. A null image handed to setImage falls back to the default head picture.
 */
#include "ui/QOVARoundAvatarView.h"

#include "ui/QOVAImageView.h"

#include "core/CommonUtils.h"
#include "platform/views/delegate.h"
#include "platform/views/gesture.h"
#include "platform/views/image_view.h"
#include "platform/views/layer.h"

namespace {

ui::Image defaultHeadPicture()
{
    return ui::Image::named(QStringLiteral("Default_headPic.png"));
}

} // namespace

QOVARoundAvatarView::QOVARoundAvatarView(const ui::Rect& frame)
    : View(frame)
{
    View::setBackgroundColor(ui::Color::clear());
    const double w = frame.size.width, h = frame.size.height;
    inner_ = std::make_shared<QOVAImageView>(ui::Rect{{0, 0}, {w, h}});
    inner_->setUserInteractionEnabled(true);
    setUserInteractionEnabled(true);
    // A corner radius of half the width makes the clipped picture a circle when the frame is
    // square.
    inner_->layer().setCornerRadius(w / 2);
    inner_->setClipsToBounds(true);
    inner_->setImage(defaultHeadPicture());
    addSubview(inner_);
    avatarView = inner_;

    loomiraAuthLogo = std::make_shared<ui::ImageView>(ui::Rect{{w - 0.4 * w, h - 0.4 * w}, {0.5 * w, 0.5 * w}});
    loomiraAuthLogo->setImage(ui::Image::named(QStringLiteral("loomira_auth_icon.png")));
    loomiraAuthLogo->setHidden(true);
    addSubview(loomiraAuthLogo);

    // The view itself may not be held by a shared pointer yet: the tap finds
    // it through the picture it sits on.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& r) {
        if (auto picture = r.view())
            if (auto avatar = std::dynamic_pointer_cast<QOVARoundAvatarView>(picture->superview()))
                avatar->tapAvatarView();
    });
    inner_->addGestureRecognizer(tap);
}

void QOVARoundAvatarView::setThumnailImageWithUrl(const QString& url)
{
    // An empty address shows the default picture, and through setImage it also cancels a load
    // still running for a reused view.
    if (url.isEmpty()) {
        setImage({});
        return;
    }
    // The thumbnail form of the address is loaded, and the default head picture shows until it
    // arrives.
    inner_->setWebImageWithURL(CommonUtils::thumbnailUrlString(url), defaultHeadPicture());
}

void QOVARoundAvatarView::setImage(const ui::Image& image)
{
    // A picture given by hand wins over a load still running (a reused row's
    // previous user's head picture).
    inner_->cancelCurrentWebImageLoad();
    inner_->setImage(image.isNull() ? defaultHeadPicture() : image);
}

ui::Image QOVARoundAvatarView::image() const
{
    return inner_->image();
}

void QOVARoundAvatarView::setImageWithData(const QByteArray& data)
{
    // Data that does not decode yields a null image, so the default picture is shown.
    setImage(ui::Image::fromData(data));
}

void QOVARoundAvatarView::setIsBrandAuth(bool auth)
{
    loomiraAuthLogo->setHidden(!auth);
}

void QOVARoundAvatarView::setBackgroundColor(const ui::Color& color)
{
    // Goes to the inner picture, so the colour shows only inside the circle.
    inner_->setBackgroundColor(color);
}

ui::Color QOVARoundAvatarView::backgroundColor() const
{
    return inner_->backgroundColor();
}

void QOVARoundAvatarView::tapAvatarView()
{
    // A uid of 1 takes no tap.
    if (uid == 1)
        return;
    // The delegate is told only if it answers that it implements DidTouchUpInside.
    if (auto d = ui::answering(delegate, QOVARoundAvatarViewDelegate::Op::DidTouchUpInside))
        d->didTouchUpInsideAtRoundAvatarView(*this);
}
