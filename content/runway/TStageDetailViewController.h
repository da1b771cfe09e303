#pragma once

#include "content/runway/TStageCell.h"

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/table_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>

#include <array>
#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui
class NaviBarView;
class QOVAImageView;
class QOVATStageData;
class TStageMediaData;
class TouchAbleTableView;

// The row of one of the brand's other shows: a card with the cover, the
// show's name and an arrow; a tap opens that show.
class RelatedTStageCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("RelatedTStageCell");
    static constexpr double kHeight = 60;

    RelatedTStageCell();
    void layoutWithTStageData(const std::shared_ptr<QOVATStageData>& show);
    void selectTStage();

    // Told the show id of a tapped card.
    std::function<void(qint64 mediaId)> selected;
    qint64 shownMediaId = 0;
    std::shared_ptr<ui::Button> contentButton;
    std::shared_ptr<QOVAImageView> coverImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> arrowImageView;
};

// One runway show: the brand with its follow button, place and date, the
// show's text (four lines, expandable), its outfits two to a row, the bar to
// its comments and the brand's other shows. The outfit pictures open the
// slide viewer; the avatar the runway brand page.
class TStageDetailViewController : public QOVAViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public QOVAGridCellDelegate {
public:
    enum Section { Brand, Location, Content, ContentExtend, Outfits, Comment, RelatedTip, Related, kSectionCount };
    static constexpr int kRelatedPageSize = 20;

    TStageDetailViewController();
    ~TStageDetailViewController() override;

    // The show to present; set before the screen is shown.
    void setMediaId(qint64 mediaId) { mediaId_ = mediaId; }
    qint64 mediaId() const { return mediaId_; }

    std::shared_ptr<TStageMediaData> tStageData;
    QList<std::shared_ptr<QOVATStageData>> relatedTStageListArray;
    std::weak_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<NaviBarView> naviBarView;
    std::shared_ptr<ui::ImageView> doubleImageView;
    bool expandBool = false;
    // How a share leaves the screen (the share sheet by default).
    std::function<void(qint64 mediaId, const QString& shareLink, const QString& name, const QString& detail,
                       const QString& imageURL)>
        share;

    // The heights of the text header, from the text alone.
    static double contentHeight(const QString& text, bool expanded);
    static bool showsExpandStrip(const QString& text);
    // Where the viewer starts for a tapped outfit: the first outfit with its
    // ids, else 0.
    static unsigned startIndexFor(const TStageMediaData& show, const QOVASuitData& tapped);

    // The headers, built on first request from the loaded show (null while
    // absent) and kept until dropped.
    std::shared_ptr<ui::View> sectionView(int section);
    double sectionHeight(int section);

    void getTStageMediaDataWithMediaID(qint64 mediaId);
    void loadRelatedShows();
    void expandContent();
    void touchInAvatar();
    void showComment();
    void userDoComment();
    void selectTStageWithMediaId(qint64 mediaId);
    void shareShow();

    void viewDidLoad() override;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarRightPressed(ui::Button& sender) override;

    bool implements(QOVAGridCellDelegate::Op op) const override;
    void touchInSuitPic(const std::shared_ptr<QOVASuitData>& suit) override;

    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return kSectionCount; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;

private:
    std::shared_ptr<ui::View> buildSection(int section);
    std::shared_ptr<ui::View> buildBrandView();
    std::shared_ptr<ui::View> buildLocationView();
    std::shared_ptr<ui::View> buildContentView();
    std::shared_ptr<ui::View> buildContentExtendView();
    std::shared_ptr<ui::View> buildCommentView();
    std::shared_ptr<ui::View> buildRelatedTipView();
    std::shared_ptr<TStageDetailViewController> self();

    qint64 mediaId_ = 0;
    std::array<std::shared_ptr<ui::View>, kSectionCount> sections_;
    base::ScopedObserver bindObserver_;
};
