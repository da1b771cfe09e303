#pragma once

#include "platform/views/table_view_cell.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QOVATagData;
namespace ui {
class Button;
class ImageView;
}

// One row of the tag picker: up to three tags, each a picture button with
// its name under it and a check mark while chosen. A tap goes to `pressed`
// with the tag's button; the row changes nothing by itself.
class AddingTagsCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("AddingTagTypeCell");
    static constexpr int kButtonTag = 1000;
    static constexpr int kNameTag = 1001;
    static constexpr int kCheckTag = 1002;
    static constexpr int kSlots = 3;
    static constexpr double kHeight = 100;

    AddingTagsCell();
    ~AddingTagsCell() override;

    // Hides every slot, then shows one for each tag given (at most three).
    void layoutCellWithTagsArray(const QList<std::shared_ptr<QOVATagData>>& tags, const QSet<QString>& selectedTags);

    std::vector<std::shared_ptr<ui::ImageView>> tagsContentViewArray;
    std::function<void(ui::Button& tagButton)> pressed;
};
