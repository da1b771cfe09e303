/*
 * Builds a fixed screen of plain views and controls, and returns a Tree with a pointer to each so
 * tests can sample pixels at known points or work the controls. The renderer test samples this
 * screen at hard-coded positions and in these colours, so changing a frame, colour or corner here
 * can move or change what those samples see. The pink and green colours are exposed so that tests
 * can compare against them.
 */
#pragma once

// A small screen built from the view layer's building blocks, shared by the renderer
// and window tests.

#include "platform/views/activity_indicator.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "platform/views/page_control.h"
#include "platform/views/styled_text.h"

#include <QPainter>

namespace demo {

inline const ui::Color kPink = ui::Color::rgb255(239, 113, 127);
inline const ui::Color kGreen = ui::Color::rgb255(40, 160, 90);

// A 40 × 40 picture at scale 2: a green square with a white diagonal band.
inline ui::Image picture()
{
    // 40 × 40 points at scale 2.
    ui::ImageContext context({40, 40}, false, 2);
    QPainter& p = context.painter();
    p.fillRect(QRectF(0, 0, 40, 40), kGreen.toQColor());
    p.setPen(QPen(Qt::white, 6));
    // The line runs from the bottom-left corner to the top-right corner and is 6 points wide.
    p.drawLine(QPointF(0, 40), QPointF(40, 0));
    return context.image();
}

struct Tree {
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::View> header;
    std::shared_ptr<ui::Label> title;
    std::shared_ptr<ui::View> card;
    std::shared_ptr<ui::ImageView> photo;
    std::shared_ptr<ui::Label> text;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::View> badge;
    std::shared_ptr<ui::PageControl> pages;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;
    std::shared_ptr<ui::Label> styled;
    int taps = 0;
};

inline Tree build()
{
    Tree t;
    t.root = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    t.root->setBackgroundColor(ui::Color::white(0.95));

    t.header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 64}});
    t.header->setBackgroundColor(kPink);
    t.header->setTag(-3579);
    t.root->addSubview(t.header);
    // The frame spans x 60 to 315, symmetric about 187.5 on a 375-point screen, and fills the
    // header from y 20 down to its bottom edge at 64.
    t.title = std::make_shared<ui::Label>(ui::Rect{{60, 20}, {255, 44}});
    t.title->setText(QStringLiteral("今日穿搭"));
    t.title->setFont(ui::Font::boldSystemFont(18));
    t.title->setTextColor(ui::Color::white());
    t.title->setTextAlignment(ui::TextAlignment::Center);
    t.header->addSubview(t.title);

    t.card = std::make_shared<ui::View>(ui::Rect{{20, 90}, {335, 200}});
    t.card->setBackgroundColor(ui::Color::white());
    // With a radius of 12 and clipping on, the corner of the card, for example at (21, 91) on the
    // screen, shows the page behind it. The 2-point pink border covers the card's left edge, x 20
    // to 22.
    t.card->layer().setCornerRadius(12);
    t.card->setClipsToBounds(true);
    t.card->layer().setBorderWidth(2);
    t.card->layer().setBorderColor(kPink);
    t.root->addSubview(t.card);

    // Aspect fill scales the 40-point square to cover 120 × 180, making it 180 × 180, and the
    // clipping cuts it to the frame.
    t.photo = std::make_shared<ui::ImageView>(ui::Rect{{10, 10}, {120, 180}});
    t.photo->setImage(picture());
    t.photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    t.photo->setClipsToBounds(true);
    t.card->addSubview(t.photo);

    t.text = std::make_shared<ui::Label>(ui::Rect{{140, 10}, {185, 120}});
    t.text->setText(QStringLiteral("面料柔软舒适，版型修身显瘦，适合春夏季节日常通勤与约会穿着。"));
    t.text->setFont(ui::Font::systemFont(14));
    t.text->setTextColor(ui::Color::white(0.2));
    // Zero lines means no limit; the description wraps at words inside its 120-point height.
    t.text->setNumberOfLines(0);
    t.text->setLineBreakMode(ui::LineBreakMode::WordWrap);
    t.card->addSubview(t.text);

    t.button = std::make_shared<ui::Button>(ui::Rect{{140, 145}, {120, 36}});
    // A 1 × 1 pink image stretched behind the title; the 6-point corners are clipped.
    t.button->setBackgroundImage(ui::Image::fromColor(kPink, {1, 1}), ui::ControlStates::Normal);
    t.button->setTitle(QStringLiteral("加入购物车"), ui::ControlStates::Normal);
    t.button->layer().setCornerRadius(6);
    t.button->setClipsToBounds(true);
    t.card->addSubview(t.button);

    // Turned 45 degrees about its centre (320, 340). The corners of the unturned square, such as
    // (302, 322), are left showing the page.
    t.badge = std::make_shared<ui::View>(ui::Rect{{300, 320}, {40, 40}});
    t.badge->setBackgroundColor(ui::Color::blue());
    t.badge->setTransform(ui::Transform::rotation(M_PI / 4));
    t.root->addSubview(t.badge);

    // Four dots with the second one current; the renderer test works out each dot's position from
    // this frame.
    t.pages = std::make_shared<ui::PageControl>(ui::Rect{{20, 300}, {120, 20}});
    t.pages->setNumberOfPages(4);
    t.pages->setCurrentPage(1);
    t.pages->pageIndicatorTintColor = ui::Color::white(0.7);
    t.pages->currentPageIndicatorTintColor = kPink;
    t.root->addSubview(t.pages);

    t.spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    // Centred horizontally at 187.5. Its size is set by the style alone.
    t.spinner->setCenter({187.5, 400});
    // While it is animating, the spinner is a moving part of the tree; the window test stops it
    // before checking that no repaint is pending.
    t.spinner->startAnimating();
    t.root->addSubview(t.spinner);

    t.styled = std::make_shared<ui::Label>(ui::Rect{{20, 440}, {335, 80}});
    t.styled->setNumberOfLines(0);
    // Styled text with a pink link without an underline, and a line break inside the paragraph, so
    // the label shows two lines.
    t.styled->setStyledText(ui::StyledText(QStringLiteral(
        "<p style='font-size:15.000000pt;color:#3F3F3F;line-height:1.2'>看 "
        "<a href=\"http://qova.example/look\" style=\"color:#EF717F;text-decoration:none;\">"
        "http://qova.example/look</a> 好<br />第二行</p>")));
    t.root->addSubview(t.styled);
    return t;
}

} // namespace demo
