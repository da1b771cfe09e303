#pragma once

// The 90-point row of the message centre, for notices and chat sessions:
// avatar, name, how long ago, the text, an optional picture, the unread dot
// and an arrow.

#include "platform/views/table_view_cell.h"

#include <QString>

#include <memory>

namespace ui {
class ImageView;
class Label;
class View;
}
class QOVAImageView;
class QOVANotifyData;
class QOVARoundAvatarView;

class NotifyCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("NotifyCell");
    explicit NotifyCell(const QString& reuseIdentifier = kReuseIdentifier);
    ~NotifyCell() override;

    // Fills the row; null changes nothing.
    void setNotifyData(const std::shared_ptr<QOVANotifyData>& data);

    std::shared_ptr<QOVANotifyData> notifyData;
    std::shared_ptr<QOVARoundAvatarView> avatarview; // its delegate is the table's owner
    std::shared_ptr<ui::Label> nickname;
    std::shared_ptr<ui::Label> created;
    std::shared_ptr<ui::Label> contentLable;
    std::shared_ptr<QOVAImageView> impressView;
    std::shared_ptr<ui::View> readView;
    std::shared_ptr<ui::ImageView> arrowImageView;
};
