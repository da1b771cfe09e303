#pragma once

// The two rows of a person with a follow button: the compact search row and
// the recommended person's card with three pictures.

#include "platform/views/table_view_cell.h"

#include <QList>
#include <QString>

#include <memory>

namespace ui {
class Label;
class View;
}
class QOVAFansData;
class QOVAFollowButton;
class QOVAImageView;
class QOVARoundAvatarView;

// A 50-point row: avatar, name, the counts (search results) or the reason
// for the recommendation, and the follow button laid out from the record
// (so a follow marks the record followed).
class SearchFollowCell : public ui::TableViewCell {
public:
    explicit SearchFollowCell(const QString& reuseIdentifier);
    ~SearchFollowCell() override;

    void layoutWithFansData(const std::shared_ptr<QOVAFansData>& data, bool isSearch);
    static QString countsText(const QOVAFansData& data);

    std::weak_ptr<QOVARoundAvatarView> avaterView;
    std::weak_ptr<ui::Label> nameLabel;
    std::weak_ptr<ui::Label> descriptionLabel;
    std::weak_ptr<QOVAFollowButton> followButton;
};

// A white card: avatar, name, fan and like counts, the follow button (laid
// out from the id and flags: never the self look, and a follow does not
// change the record), a dashed line, three pictures and a description.
class QOVAFindInterestCell : public ui::TableViewCell {
public:
    explicit QOVAFindInterestCell(const QString& reuseIdentifier);
    ~QOVAFindInterestCell() override;

    void layoutCellWithData(const std::shared_ptr<QOVAFansData>& data);
    // (screen width − 20) / 3 × 1.15 + 105.
    static double heightForCell();

    std::shared_ptr<ui::View> cardView;
    std::shared_ptr<QOVARoundAvatarView> roundAvatarView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> fansAndLikeCountLabel;
    std::shared_ptr<QOVAFollowButton> followButton;
    QList<std::shared_ptr<QOVAImageView>> layoutImageArray;
    std::shared_ptr<ui::Label> describeLabel;
};
