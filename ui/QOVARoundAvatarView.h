#pragma once

#include "platform/views/image.h"
#include "platform/views/view.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace ui {
class ImageView;
}
class QOVAImageView;
class QOVARoundAvatarView;

// Told when an avatar is tapped; reads uid and userType from it.
class QOVARoundAvatarViewDelegate {
public:
    enum class Op { DidTouchUpInside };
    virtual ~QOVARoundAvatarViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView&) {}
};

// A user's head picture cut to a circle, with the authentication badge at its
// lower right; a tap reports the user.
class QOVARoundAvatarView : public ui::View {
public:
    explicit QOVARoundAvatarView(const ui::Rect& frame);

    // The thumbnail of the address, the default head picture until it comes;
    // an empty address shows the default head picture.
    void setThumnailImageWithUrl(const QString& url);
    // A null picture shows the default head picture.
    void setImage(const ui::Image& image);
    ui::Image image() const;
    void setImageWithData(const QByteArray& data);
    void setIsBrandAuth(bool auth);
    // The circle's colour (the square container stays clear).
    void setBackgroundColor(const ui::Color& color);
    ui::Color backgroundColor() const;

    void tapAvatarView();

    std::weak_ptr<QOVAImageView> avatarView;
    std::shared_ptr<ui::ImageView> loomiraAuthLogo;
    qint64 uid = 0;
    int userType = 0;
    std::weak_ptr<QOVARoundAvatarViewDelegate> delegate;

private:
    std::shared_ptr<QOVAImageView> inner_;
};
