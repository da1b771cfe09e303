#include "community/broadcasts/ShopperBroadcastTableViewCell.h"

#include "community/CommunityMetrics.h"
#include "community/broadcasts/BroadcastContentCells.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVASmallWidgets.h"

#include "core/CommonUtils.h"
#include "core/QOVAChatData.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <QHash>

namespace broadcasts {

namespace {

const ui::Color kCountGrey = ui::Color::rgb255(0x99, 0x99, 0x99);

std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour,
                                    ui::TextAlignment alignment = ui::TextAlignment::Left)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(ui::Font::systemFont(fontSize));
    l->setTextColor(colour);
    l->setTextAlignment(alignment);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

// The count icons in grey, tinted once for every row (main thread).
ui::Image tintedIcon(const QString& fileName)
{
    static auto* tinted = new QHash<QString, ui::Image>(); // kept to the end of the process
    auto it = tinted->find(fileName);
    if (it == tinted->end())
        it = tinted->insert(fileName, CommonUtils::tintImage(CommonUtils::imageFromFile(fileName), kCountGrey));
    return it.value();
}

} // namespace

std::shared_ptr<ShopperBroadcastTableViewCell> ShopperBroadcastTableViewCell::create()
{
    auto cell = std::make_shared<ShopperBroadcastTableViewCell>();
    cell->roundAvatarView->delegate = std::static_pointer_cast<QOVARoundAvatarViewDelegate>(cell);
    return cell;
}

ShopperBroadcastTableViewCell::ShopperBroadcastTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    const double w = community::screenWidth();
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    majorBgView = std::make_shared<ui::View>(ui::Rect{{10, 10}, {w - 20, (w - 40) / 2 + 102}});
    majorBgView->setBackgroundColor(ui::Color::white());
    majorBgView->layer().setShadowColor(ui::Color::black());
    majorBgView->layer().setShadowOffset({0, 0});
    majorBgView->layer().setShadowRadius(1);
    majorBgView->layer().setShadowOpacity(0.3);
    majorBgView->layer().setShadowPath(majorBgView->bounds());
    contentView()->addSubview(majorBgView);

    roundAvatarView = std::make_shared<QOVARoundAvatarView>(ui::Rect{{10, 10}, {45, 45}});
    roundAvatarView->setBackgroundColor(ui::Color::white());
    majorBgView->addSubview(roundAvatarView);

    titleLabel = rowLabel({{65, 15}, {0, 16}}, 16, ui::Color::black());
    majorBgView->addSubview(titleLabel);
    attentionLabel = rowLabel({{0, 15}, {0, 18}}, 12, ui::Color::rgb255(0xDE, 0x68, 0x91), ui::TextAlignment::Center);
    attentionLabel->setHidden(true);
    majorBgView->addSubview(attentionLabel);
    timeLabel = rowLabel({{65, 36}, {200, 12}}, 12, ui::Color::lightGray());
    majorBgView->addSubview(timeLabel);

    readLabel = rowLabel({{0, 39}, {0, 8}}, 8, kCountGrey, ui::TextAlignment::Right);
    majorBgView->addSubview(readLabel);
    readIcon = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {8.5, 11}});
    readIcon->setImage(tintedIcon(QStringLiteral("pinkLittleManIcon@2x.png")));
    readIcon->setCenter({0, readLabel->frame().origin.y + 4});
    majorBgView->addSubview(readIcon);
    daShesLine = std::make_shared<DaShesLine>(ui::Rect{{0, 0}, {1, 10}}, 1);
    daShesLine->setDensity(2);
    daShesLine->setDashesLineColor(kCountGrey);
    majorBgView->addSubview(daShesLine);
    commentLabel = rowLabel({{0, 0}, {0, 8}}, 8, kCountGrey, ui::TextAlignment::Right);
    majorBgView->addSubview(commentLabel);
    commentIcon = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {12.5, 11.5}});
    commentIcon->setImage(tintedIcon(QStringLiteral("pinkCommentIcon@2x.png")));
    majorBgView->addSubview(commentIcon);

    majorImageView = std::make_shared<QOVAImageView>(ui::Rect{{10, 65}, {w - 40, (w - 40) / 2}});
    majorImageView->setBackgroundColor(ui::Color::white());
    majorBgView->addSubview(majorImageView);

    categoryBgImageView = std::make_shared<ui::ImageView>(ui::Rect{{10, majorImageView->bottom() + 10}, {0, 16}});
    categoryBgImageView->setImage(
        CommonUtils::imageFromFile(QStringLiteral("categorybg@2x.png")).resizable({0, 20, 0, 20}, ui::ResizingMode::Stretch));
    majorBgView->addSubview(categoryBgImageView);
    categoryLabel = rowLabel({{10, 0}, {0, 16}}, 10, ui::Color::white());
    categoryBgImageView->addSubview(categoryLabel);

    contentTitleLabel = rowLabel({{10, majorImageView->bottom() + 10}, {w - 40, 17}}, 14, ui::Color::black());
    majorBgView->addSubview(contentTitleLabel);
}

std::pair<QString, double> ShopperBroadcastTableViewCell::relationTag(int socialShowType)
{
    if (socialShowType & 1)
        return {QStringLiteral("【关注的】"), 75};
    if (socialShowType & 2)
        return {QStringLiteral("【喜欢过的】"), 90};
    if (socialShowType & 4)
        return {QStringLiteral("【购买过的】"), 90};
    return {QString(), 0};
}

void ShopperBroadcastTableViewCell::layoutWithData(const std::shared_ptr<QOVABroadcastData>& data)
{
    if (!data)
        return;
    const double w = community::screenWidth();
    majorImageView->setWebImageWithURL(data->image.isEmpty() ? QString() : CommonUtils::bigThumbnailUrlString(data->image));

    roundAvatarView->setThumnailImageWithUrl(data->avatar);
    roundAvatarView->userType = data->userType;
    roundAvatarView->uid = data->userID;
    roundAvatarView->setIsBrandAuth(data->brandAuth);

    titleLabel->setFrame({{roundAvatarView->right() + 10, 15}, {textWidth(data->userName, 16), 16}});
    titleLabel->setText(data->userName);
    timeLabel->setText(CommonUtils::dateStringFromDateInterval(data->updateTime));

    // The counts, from the card's right edge leftwards.
    const double iconMiddle = readLabel->top() + readLabel->height() / 2;
    readLabel->setText(QString::number(data->readCount));
    readLabel->setWidth(textWidth(readLabel->text(), 8));
    readLabel->setRight(majorBgView->width() - 10);
    readIcon->setRight(readLabel->left() - 4);
    readIcon->setTop(iconMiddle - readIcon->height() / 2);
    daShesLine->setRight(readIcon->left() - 10);
    daShesLine->setTop(iconMiddle - daShesLine->height() / 2);
    commentLabel->setText(QString::number(data->commentCount));
    commentLabel->setWidth(textWidth(commentLabel->text(), 8));
    commentLabel->setRight(daShesLine->left() - 10);
    commentLabel->setTop(iconMiddle - commentLabel->height() / 2);
    commentIcon->setRight(commentLabel->left() - 4);
    commentIcon->setTop(iconMiddle - commentIcon->height() / 2);

    if (!data->categoryName.isEmpty()) {
        categoryBgImageView->setHidden(false);
        const double nameWidth = textWidth(data->categoryName, 10);
        categoryLabel->setWidth(nameWidth);
        categoryLabel->setText(data->categoryName);
        categoryBgImageView->setWidth(nameWidth + 20);
        contentTitleLabel->setLeft(categoryBgImageView->right() + 10);
        contentTitleLabel->setWidth((w - 40) - categoryBgImageView->width());
    } else {
        categoryBgImageView->setHidden(true);
        contentTitleLabel->setLeft(10);
        contentTitleLabel->setWidth(w - 40);
    }
    contentTitleLabel->setText(data->title);

    const auto [tag, tagWidth] = relationTag(data->socialShowType);
    attentionLabel->setHidden(tag.isEmpty());
    attentionLabel->setText(tag);
    attentionLabel->setWidth(tagWidth);

    majorBgView->setHeight((w - 40) / 2 + 102);
    majorBgView->layer().setShadowPath(majorBgView->bounds());

    if (data->userName.size() > 12) {
        attentionLabel->setTop(timeLabel->top());
        attentionLabel->setLeft(roundAvatarView->right() + 36);
    } else {
        attentionLabel->setTop(15);
        attentionLabel->setLeft(titleLabel->right() - 10);
    }
}

double ShopperBroadcastTableViewCell::cellForHeight(const std::shared_ptr<QOVABroadcastData>&)
{
    return (community::screenWidth() - 40) / 2 + 118;
}

void ShopperBroadcastTableViewCell::didTouchUpInsideAtRoundAvatarView(QOVARoundAvatarView& avatar)
{
    if (auto d = thisDelegate.lock())
        d->avatarViewTouch(avatar);
}

} // namespace broadcasts
