#pragma once

#include "platform/views/alert_view.h"
#include "platform/views/image.h"
#include "platform/views/view_controller.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The photo road of a screen that takes a square picture (an avatar, a
// cover): the picture picker of `sourceType` is presented over `over`; a
// picked picture closes the picker, then `pickerGone` runs and the square
// crop step is presented, whose cut picture goes to `cropped`. Cancelling
// closes the picker. Answers the picker (null when there is none), which
// the screen keeps while it shows; nothing runs once `over` is gone.
std::shared_ptr<ui::ViewController> presentPickerThenCrop(const std::shared_ptr<ui::ViewController>& over,
                                                          int sourceType,
                                                          std::function<void(const ui::Image& cropped)> cropped,
                                                          std::function<void()> pickerGone);

// The same for a screen that keeps the picker in its member `picker` while
// it shows and takes the cut picture in its member function `cropped`.
template <class Screen, class Held>
void presentPickerThenCrop(const std::shared_ptr<Screen>& screen, int sourceType,
                           void (Screen::*cropped)(const ui::Image&), Held Screen::*picker)
{
    std::weak_ptr<Screen> weak = screen;
    (screen.get()->*picker) = presentPickerThenCrop(
        screen, sourceType,
        [weak, cropped](const ui::Image& cut) {
            if (auto owner = weak.lock())
                (owner.get()->*cropped)(cut);
        },
        [weak, picker] {
            if (auto owner = weak.lock())
                (owner.get()->*picker).reset();
        });
}

// The sources a picture sheet offers, in order: "拍照" only where a camera
// answers (a desktop without one offers the album alone), then "从相册选取".
QStringList pictureSourceTitles();

// The picker source for the title of the sheet's button chosen: 1 (the
// camera) for "拍照" while a camera answers, else 0 (the album).
int pictureSourceForTitle(const QString& title);

// The picker source of the picture sheet's button `index`
// (pictureSourceForTitle); none for the cancel button or one without a title.
std::optional<int> pictureSourceChosen(const ui::ActionSheet& sheet, int index);
