#pragma once

// The vote row of a broadcast post: before voting the title, the options
// as a single choice and the "投票" button; after voting the result bars and
// a line naming the option voted for. The choice and the result live in the
// post's own vote record, so reloads and reused cells show them again.

#include "community/broadcasts/BroadcastContentCells.h"

#include <QList>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}
class BroadcastVoteData;
class VoteOptionData;

namespace broadcasts {

class VoteDelegate {
public:
    virtual ~VoteDelegate() = default;
    // A vote was taken; the record holds the result.
    virtual void voteDone() = 0;
};

// One option of the choice list: the radio mark and the name.
class VoteOptionView : public ui::View {
public:
    VoteOptionView(const ui::Rect& frame, int index);

    double layoutWithVoteOption(const std::shared_ptr<VoteOptionData>& option);
    static double heightWithVoteOption(const QString& name);
    void setSelected(bool selected);
    bool selected() const { return selected_; }

    std::shared_ptr<ui::ImageView> selectImage;
    std::shared_ptr<ui::Label> optionLabel;
    std::shared_ptr<VoteOptionData> optionData;

private:
    bool selected_ = false;
};

class VoteOptionListView : public ui::View {
public:
    VoteOptionListView();

    double layoutWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote);
    static double heightWithVoteData(const BroadcastVoteData& vote);
    // Marks the tapped option alone and writes it into the record.
    void selectOption(const VoteOptionView& tapped);

    QList<std::shared_ptr<VoteOptionView>> optionViewsArray;
    std::shared_ptr<BroadcastVoteData> voteData;
};

// One result: the name, a bar of percent × 2 × (W / 320) and the caption.
class VoteResultView : public ui::View {
public:
    explicit VoteResultView(const ui::Rect& frame);

    double layoutWithVoteOption(const std::shared_ptr<VoteOptionData>& option);
    static double heightWithVoteOption(const QString& name);
    static QString captionText(int voteCount, int percent);

    std::shared_ptr<ui::Label> optionLabel;
    std::shared_ptr<ui::View> voteResultView;
    std::shared_ptr<ui::Label> voteInfoLabel;
};

class VoteResultListView : public ui::View {
public:
    VoteResultListView();

    // A record marked for it grows its bars from 0 once, over 0.4 s.
    double layoutWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote);
    static double heightWithVoteData(const BroadcastVoteData& vote);

    QList<std::shared_ptr<VoteResultView>> optionViewsArray;
};

class BroadcastVoteCell : public BroadcastTimelineCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BroadcastVoteCell");
    static std::shared_ptr<BroadcastVoteCell> create();
    BroadcastVoteCell();

    void layoutCellWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote, bool isFirst, bool isLast);
    static double heightForCellWithVoteData(const std::shared_ptr<BroadcastVoteData>& vote);
    // The button: the tip "您还没有选择投票项!" without a choice, else
    // "vote.send" (a press while the vote's request runs does nothing); the
    // answer rewrites the record and tells the delegate.
    void vote();

    std::shared_ptr<ui::View> titleView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> sepLine;
    std::shared_ptr<VoteOptionListView> optionsListView;
    std::shared_ptr<ui::Button> voteButton;
    std::shared_ptr<VoteResultListView> resultListView;
    std::shared_ptr<ui::View> myVoteView;
    std::shared_ptr<ui::Label> myVoteLabel;
    std::shared_ptr<BroadcastVoteData> voteData;
    std::weak_ptr<VoteDelegate> delegate;

private:
    void voteButtonPressed(ui::Button& button);
};

} // namespace broadcasts
