// The row of the photo tag picker: three tag slots.

#include "outfits/detail/AddingTagsCell.h"

#include "core/CommonUtils.h"
#include "core/QOVATagData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "ui/QOVAImageView.h"

namespace {
// This tag is in an anonymous namespace, so only this file can look the picture up. The button,
// name and check tags are public.
constexpr int kTagPictureTag = 1003;
}

AddingTagsCell::AddingTagsCell()
    : TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    for (int i = 0; i < kSlots; ++i) {
        // Slots are 80 wide at x = 20, 120 and 220 for i = 0, 1, 2, which leaves 20 points between
        // them.
        auto slot = std::make_shared<ui::ImageView>(ui::Rect{20.0 + 100 * i, 0, 80, 94});
        slot->setImage(CommonUtils::imageFromFile(QStringLiteral("elementsbuttonbac.png")));
        slot->setUserInteractionEnabled(true);
        // A slot stays hidden until layoutCellWithTagsArray gives it a tag.
        slot->setHidden(true);
        auto button = std::make_shared<ui::Button>(ui::Rect{4, 2, 72, 76});
        button->setTag(kButtonTag);
        button->addAction(ui::ControlEvent::TouchUpInside, [](ui::Control& c) {
            // The action finds its cell by walking up the superviews to the first AddingTagsCell,
            // so the lambda holds no pointer to the cell.
            for (auto v = c.superview(); v; v = v->superview())
                if (auto cell = std::dynamic_pointer_cast<AddingTagsCell>(v)) {
                    // If pressed is unset, a tap does nothing.
                    if (cell->pressed)
                        cell->pressed(static_cast<ui::Button&>(c));
                    return;
                }
        });
        // The picture fills the button and ignores touches, so taps reach the button.
        auto picture = std::make_shared<QOVAImageView>(button->bounds());
        picture->setTag(kTagPictureTag);
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        picture->setUserInteractionEnabled(false);
        button->addSubview(picture);
        // At x -4, the 80-wide name is centred on the 72-wide button. At y = 76 - 5 = 71 it
        // overlaps the button's bottom 5 points.
        auto name = std::make_shared<ui::Label>(ui::Rect{-4, button->height() - 5, 80, 20});
        name->setTag(kNameTag);
        name->setTextAlignment(ui::TextAlignment::Center);
        name->setFont(ui::Font::systemFont(12));
        name->setBackgroundColor(ui::Color::clear());
        button->addSubview(name);
        slot->addSubview(button);
        auto check = std::make_shared<ui::ImageView>(ui::Rect{60, 0, 20, 20});
        check->setTag(kCheckTag);
        check->setImage(CommonUtils::imageFromFile(QStringLiteral("chooselabel.png")));
        check->setHidden(true);
        slot->addSubview(check);
        contentView()->addSubview(slot);
        // Slots are stored in x order, and layoutCellWithTagsArray fills them by that index.
        tagsContentViewArray.push_back(slot);
    }
}

AddingTagsCell::~AddingTagsCell() = default;

void AddingTagsCell::layoutCellWithTagsArray(const QList<std::shared_ptr<QOVATagData>>& tags,
                                             const QSet<QString>& selectedTags)
{
    // Hiding every slot first means a reused cell given fewer tags than before shows no stale
    // slots.
    for (const auto& slot : tagsContentViewArray)
        slot->setHidden(true);
    // Tags past the third are ignored; the controller passes each row a slice of three.
    for (int i = 0; i < kSlots && i < tags.size(); ++i) {
        const auto& tag = tags.at(i);
        auto slot = tagsContentViewArray.at(size_t(i));
        slot->setHidden(false);
        auto button = slot->viewWithTag(kButtonTag);
        // The picture and name are looked up through the button, so they must stay children of the
        // button, not of the slot.
        if (auto picture = std::dynamic_pointer_cast<QOVAImageView>(button->viewWithTag(kTagPictureTag)))
            picture->setWebImageWithURL(CommonUtils::createImageUrl(tag->tagPicUrl).toString());
        if (auto name = std::dynamic_pointer_cast<ui::Label>(button->viewWithTag(kNameTag)))
            name->setText(tag->tagName);
        // The check is matched by name, so two tags that share a name would show as chosen
        // together.
        slot->viewWithTag(kCheckTag)->setHidden(!selectedTags.contains(tag->tagName));
    }
}
