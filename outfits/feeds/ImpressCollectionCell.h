#pragma once

#include "outfits/feeds/OutfitCellParts.h"

#include "ui/QOVAImageView.h"
#include "ui/QOVARoundAvatarView.h"
#include "ui/WFCollectionView.h"

#include "core/QOVASuitData.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/label.h"

#include <memory>

// What an outfit cell tells its list. Every operation is optional: a list
// answers implements() for the ones it handles.
class QOVASelectSuitDelegate {
public:
    enum class Op { SelectSuit, ClickProduct, ClickGoComment, UpdateCollect };
    virtual ~QOVASelectSuitDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectSuitWithSuitData(const std::shared_ptr<QOVASuitData>&) {}
    virtual void clickProductButton(const std::shared_ptr<QOVASuitData>&) {}
    virtual void clickGoCommentButton(const std::shared_ptr<QOVASuitData>&) {}
    virtual void updateCollectSuitWithSuitId(qint64 /*suitId*/, qint64 /*userId*/, bool /*newCollectStatus*/) {}
};

// The outfit tile of every outfit waterfall: the picture at the column width,
// a bar with the goods count and the like count with its toggle, and
// optionally the owner row. Link tiles show their picture only.
//
// Subclasses replace elements by assigning the element pointers after the
// base construction; the cell reaches every element through them.
class ImpressCollectionCell : public WFCollectionViewCell, public outfitcell::Elements {
public:
    // The owner ids that stand for no owner: no owner row, no user page.
    static bool isOwnerless(qint64 userId) { return userId == 0 || userId == 1000000000 || userId == 1000000001; }

    static constexpr double kBarHeight = 29;   // goods and like bar under the picture
    static constexpr double kOwnerHeight = 29; // owner row beyond the bar
    static constexpr int kThumbnailWidth = 400;

    // Builds every element for the column width.
    static std::shared_ptr<ImpressCollectionCell> initWithColumnWidth(int columnWidth);
    explicit ImpressCollectionCell(int columnWidth);
    ~ImpressCollectionCell() override;

    // Shows the outfit (the list's own record: a like changes it in place);
    // avatarShow asks for the owner row. A null outfit is only stored.
    virtual void layoutCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, bool avatarShow);
    // The height the layout takes in a column, unrounded.
    static double heightForCellWithSuitData(const std::shared_ptr<QOVASuitData>& suitData, bool avatarShow,
                                            double columnWidth);
    static double heightForCellWithSuitData(const QOVASuitData& suitData, bool avatarShow, double columnWidth);
    // The waterfall's question: the height without the owner row.
    static double rowHeightForObject(const base::ObjectPtr& object, double columnWidth);

    // Taps go to the list; avatar taps reach the same object.
    template <class T>
    void setDelegate(const std::shared_ptr<T>& delegate)
    {
        setDelegate(std::weak_ptr<QOVASelectSuitDelegate>(delegate), std::weak_ptr<QOVARoundAvatarViewDelegate>(delegate));
    }
    void setDelegate(std::weak_ptr<QOVASelectSuitDelegate> delegate, std::weak_ptr<QOVARoundAvatarViewDelegate> avatarDelegate);
    std::shared_ptr<QOVASelectSuitDelegate> delegate() const { return delegate_.lock(); }

    // Actions; subclasses wire their own views to them.
    void tapInSuitImage();
    void doubleTapTheImageView();
    void tapTheGoodsButton();
    // Flips the like of the shown outfit and sends it to the service; the
    // sender stays disabled until the reply. A failure puts the state and the
    // count back as they were and says why.
    void collectPressed(ui::Button& sender);

    // Whether a like request of this outfit record is on its way.
    static bool isCollectRequestRunning(const QOVASuitData& suit);

    std::shared_ptr<QOVASuitData> suitData;

    std::shared_ptr<ui::TapGestureRecognizer> singleTap;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTap;

protected:
    friend class OutfitCellActions;

    // Draws the like state of the shown outfit (icon, count colour, count
    // text); subclasses with their own like look override it.
    virtual void showCollectState();
    // Sizes the picture to the column in the outfit's proportions and loads
    // its thumbnail; the badge waits for the picture. Answers the picture's height.
    double showPicture(const QOVASuitData& suit);
    // The badge on the picture once the picture has come (or failed).
    void showBadgeIcon();

private:
    std::weak_ptr<QOVASelectSuitDelegate> delegate_;
};
