// CommonUtils: the share card of an outfit diary entry.

#include "core/CommonUtils.h"

#include "core/DressDiary.h"
#include "platform/views/color.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/view.h"

#include <QUrl>

namespace {

constexpr double kCardWidth = 320;
constexpr double kMargin = 10;      // card edge to the picture frame and the separator
constexpr double kFramePadding = 5; // white frame around the picture
constexpr double kStyleBandHeight = 24;
constexpr double kTextWidth = 220;
constexpr double kLineInset = 20; // left edge of the colour and goods lines
constexpr double kGap = 10;

const ui::Color& lineGrey()
{
    // Built once and shared by every card label.
    static const ui::Color grey = ui::Color::white(0.4);
    return grey;
}

std::shared_ptr<ui::Label> cardLabel(const QString& text, double fontSize, double width)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(lineGrey());
    // Allows any number of lines. The height is fitted to the given width, with 10000 as the
    // bound, while the width stays as given.
    label->setNumberOfLines(0);
    label->setText(text);
    const ui::Size fit = label->sizeThatFits({width, 10000});
    label->setFrame({{0, 0}, {width, fit.height}});
    return label;
}

// The diary's colours: decimal 0xRRGGBB numbers separated by commas, each
// once, in order; what is not a number is left out.
QList<quint32> diaryColours(const QString& colorIds)
{
    QList<quint32> colours;
    // Example: "16711680, 255,abc,255,-1" gives [16711680, 255]. "abc" and -1 are dropped, and the
    // repeated 255 is kept once.
    for (const QString& part : colorIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong value = part.trimmed().toLongLong(&ok);
        if (!ok || value < 0 || value > 0xFFFFFF)
            continue;
        if (!colours.contains(quint32(value)))
            colours.append(quint32(value));
    }
    return colours;
}

// Percent escapes removed, the separating commas shown as blanks.
QString diaryTags(const QString& tags)
{
    // Percent escapes are read as UTF-8, so "a%20b,c" becomes "a b c".
    QString shown = QUrl::fromPercentEncoding(tags.toUtf8());
    shown.replace(QLatin1Char(','), QLatin1Char(' '));
    return shown.trimmed();
}

} // namespace

ui::Image CommonUtils::createSharedImageFromDressDiary(const DressDiary& diary)
{
    // The card starts with no height. y tracks the bottom of the last section plus a gap, and the
    // final height is set from it.
    auto card = std::make_shared<ui::View>(ui::Rect{{0, 0}, {kCardWidth, 0}});
    card->setBackgroundColor(ui::Color::white(250.0 / 255.0));
    double y = kGap;

    // The app's logo, centred.
    const ui::Image logo = imageFromFile(QStringLiteral("shareLogo.png"));
    if (!logo.isNull()) {
        const ui::Size size = logo.size();
        auto logoView = std::make_shared<ui::ImageView>(ui::Rect{{(kCardWidth - size.width) / 2, y}, size});
        logoView->setImage(logo);
        card->addSubview(logoView);
        // Without the logo file, nothing is placed and y is not advanced.
        y += size.height + kGap;
    }

    // The picture in a white frame, the style on a dark band across its foot.
    const ui::Image picture = ui::Image::fromData(diary.picData);
    if (!picture.isNull() && picture.size().width > 0) {
        // The picture is 290 points wide: 320 less two margins and two paddings. Its height keeps
        // the aspect ratio, so 600 by 800 gives 386.7, inside a frame of 300 by 396.7.
        const double pictureWidth = kCardWidth - 2 * kMargin - 2 * kFramePadding;
        const double pictureHeight = pictureWidth * picture.size().height / picture.size().width;
        auto frame = std::make_shared<ui::View>(
            ui::Rect{{kMargin, y}, {kCardWidth - 2 * kMargin, pictureHeight + 2 * kFramePadding}});
        frame->setBackgroundColor(ui::Color::white());
        frame->layer().setBorderWidth(1);
        frame->layer().setBorderColor(ui::Color::white(0.8));
        auto pictureView = std::make_shared<ui::ImageView>(
            ui::Rect{{kFramePadding, kFramePadding}, {pictureWidth, pictureHeight}});
        pictureView->setImage(picture);
        pictureView->setContentMode(ui::ContentMode::ScaleAspectFill);
        pictureView->setClipsToBounds(true);
        frame->addSubview(pictureView);

        auto band = std::make_shared<ui::View>(ui::Rect{
            {kFramePadding, kFramePadding + pictureHeight - kStyleBandHeight}, {pictureWidth, kStyleBandHeight}});
        band->setBackgroundColor(ui::Color::white(0, 0.5));
        auto styleLabel = std::make_shared<ui::Label>(ui::Rect{{8, 0}, {pictureWidth - 16, kStyleBandHeight}});
        styleLabel->setFont(ui::Font::systemFont(12));
        styleLabel->setTextColor(ui::Color::white());
        styleLabel->setText(QStringLiteral("风格: %1").arg(diary.style));
        band->addSubview(styleLabel);
        band->setHidden(diary.style.isEmpty());
        frame->addSubview(band);

        card->addSubview(frame);
        y += frame->height() + kGap;
    }

    // The diary's text, centred in its column.
    if (!diary.content.isEmpty()) {
        // The text column is 220 wide, at x 50.
        auto text = cardLabel(diary.content, 11, kTextWidth);
        text->setOrigin({(kCardWidth - kTextWidth) / 2, y});
        card->addSubview(text);
        y += text->height() + kGap;
    }

    // The separator is placed whether or not the sections before it were shown.
    auto separator = std::make_shared<ui::ImageView>(ui::Rect{{kMargin, y}, {kCardWidth - 2 * kMargin, 1}});
    separator->setImage(imageFromFile(QStringLiteral("antsLine.png")));
    card->addSubview(separator);
    y += 1 + kGap;

    // The colours as stripes beside their label.
    const QList<quint32> colours = diaryColours(diary.colorIds);
    if (!colours.isEmpty()) {
        auto label = cardLabel(QStringLiteral("搭配色彩:"), 12, kCardWidth - 2 * kLineInset);
        // sizeToFit narrows the label to its text. The stripes start 6 points to its right and run
        // to 20 points from the card's right edge. Their height is the label's less 4, at least 8,
        // and they are centred on the label.
        label->sizeToFit();
        label->setOrigin({kLineInset, y});
        card->addSubview(label);
        const double stripesLeft = label->frame().origin.x + label->width() + 6;
        const double stripesHeight = std::max(8.0, label->height() - 4);
        card->addSubview(getColorViewWithFrame(
            {{stripesLeft, y + (label->height() - stripesHeight) / 2}, {kCardWidth - kLineInset - stripesLeft, stripesHeight}},
            colours));
        y += label->height() + kGap;
    }

    // The goods the outfit is made of.
    const QString tags = diaryTags(diary.tags);
    if (!tags.isEmpty()) {
        auto label = cardLabel(QStringLiteral("搭配单品: %1").arg(tags), 12, kCardWidth - 2 * kLineInset);
        label->setOrigin({kLineInset, y});
        card->addSubview(label);
        y += label->height() + kGap;
    }

    // Only now does the card get its height; it is then rendered at the device's scale.
    card->setSize({kCardWidth, y});
    return imageFromView(card);
}
