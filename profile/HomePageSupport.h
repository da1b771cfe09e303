#pragma once

// What the files of the "我的" tab share (HomePageViewController.cpp,
// HomePageSections.cpp): the label maker, the tap on a plain view and the
// signed-in user. For those files only.

#include "core/QOVAGlobalInstance.h"
#include "core/QOVAUserData.h"
#include "platform/views/gesture.h"
#include "platform/views/label.h"

#include <memory>

namespace homepage {

inline std::shared_ptr<ui::Label> textLabel(const ui::Rect& frame, const QString& text, const ui::Font& font,
                                            const ui::Color& colour,
                                            ui::TextAlignment alignment = ui::TextAlignment::Center)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

template <class F>
void onTap(const std::shared_ptr<ui::View>& view, F f)
{
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([f](ui::GestureRecognizer&) { f(); }));
}

inline std::shared_ptr<QOVAUserData> signedInUser()
{
    return QOVAGlobalInstance::sharedInstance()->userData();
}

} // namespace homepage
