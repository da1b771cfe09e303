#include "ui/PickThenCrop.h"

#include "ui/ScreenDirectory.h"

std::shared_ptr<ui::ViewController> presentPickerThenCrop(const std::shared_ptr<ui::ViewController>& over,
                                                          int sourceType,
                                                          std::function<void(const ui::Image& cropped)> cropped,
                                                          std::function<void()> pickerGone)
{
    std::weak_ptr<ui::ViewController> weak = over;
    auto picker = screens::directory().uiKit.imagePicker(
        sourceType,
        [weak, cropped = std::move(cropped), pickerGone = std::move(pickerGone)](const ui::Image& picture) {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto crop = screens::directory().account.imageCrop(picture, cropped);
            screen->dismissViewControllerAnimated(true, [weak, crop, pickerGone] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (pickerGone)
                    pickerGone();
                if (crop)
                    screen->presentViewController(crop, true);
            });
        },
        [weak] {
            if (auto screen = weak.lock())
                screen->dismissViewControllerAnimated(true);
        });
    if (picker)
        over->presentViewController(picker, true);
    return picker;
}

QStringList pictureSourceTitles()
{
    QStringList titles;
    if (screens::directory().uiKit.cameraAvailable())
        titles << QStringLiteral("拍照");
    titles << QStringLiteral("从相册选取");
    return titles;
}

int pictureSourceForTitle(const QString& title)
{
    return title == QStringLiteral("拍照") && screens::directory().uiKit.cameraAvailable() ? 1 : 0;
}

std::optional<int> pictureSourceChosen(const ui::ActionSheet& sheet, int index)
{
    const QString title = sheet.buttonTitleAtIndex(index);
    if (title.isEmpty() || index == sheet.cancelButtonIndex())
        return std::nullopt;
    return pictureSourceForTitle(title);
}
