#pragma once

#include "platform/views/view.h"

#include <QString>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui
class ExtraImageData;
class QOVAFansData;
class QOVAFollowButton;
class QOVAImageView;
class QOVARoundAvatarView;

// The section headers of one group of an activity theme. Each is made full
// screen width and filled once; the banner and the text tell their height
// beforehand from the record alone.

// The group's title on a pink ribbon with a swallow-tail end and a fold.
class MediaTitleView : public ui::View {
public:
    explicit MediaTitleView(const ui::Rect& frame);
    void layoutWithTitle(const QString& title);

    std::shared_ptr<ui::Label> titleLabel;
};

// A recommended user: avatar, name, follow button at W - 142, dotted rule.
class RecommendUserView : public ui::View {
public:
    explicit RecommendUserView(const ui::Rect& frame);
    void layoutWithUserData(const std::shared_ptr<QOVAFansData>& user);

    std::shared_ptr<QOVARoundAvatarView> avatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
};

// The group's banner, (W - 20) wide by its proportions with a 10-point gap
// above; it takes taps only when it carries a link, which the router opens.
class BannerImageView : public ui::View {
public:
    explicit BannerImageView(const ui::Rect& frame);
    // 0 for a banner without picture or width: it then has no section.
    static double heightForImageData(const ExtraImageData* image);
    void setImageData(const std::shared_ptr<ExtraImageData>& image);
    void tapInImage();

    std::shared_ptr<ExtraImageData> imageData;
    std::shared_ptr<QOVAImageView> bannerImageView;
};

// The group's text: the text's height + 17, a dotted rule under it.
class ContentView : public ui::View {
public:
    explicit ContentView(const ui::Rect& frame);
    static double heightForContent(const QString& content);
    void layoutWithContent(const QString& content);

    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::ImageView> sepLine;
};

// A link to the outfits (type 0) or the goods (type 1) of a tag.
class RelatedTagView : public ui::View {
public:
    explicit RelatedTagView(const ui::Rect& frame);
    void setSuitTag(const QString& tag);
    void setGoodsTag(const QString& tag);
    void tagPressed();

    QString suitTag;
    QString goodsTag;
    int type = 0;
    std::shared_ptr<ui::Button> tagButton;
    std::shared_ptr<ui::ImageView> arrowImage;

private:
    void showTitle(const QString& title);
};
