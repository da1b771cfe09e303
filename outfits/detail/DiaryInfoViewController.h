#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/image.h"
#include "platform/views/text_view.h"

#include <QList>

#include <memory>
#include <vector>

class QOVAActivityData;
class QOVAPlaceholderTextView;
class QOVASuitData;
class NaviBarView;
namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// The form on which an outfit photo is described and sent ("suit.set"):
// the text, the bought goods in the photo, its kind (real person or flat
// lay), an activity, and the two share toggles. New when the outfit's id is
// 0 (the photo is uploaded), else an edit of the own outfit (the picture is
// only shown). A new outfit that the service took leads to its kind's list
// or to its activity; an edit that it took pops the form; a failure keeps
// the form as it was and tips the service's text.
class DiaryInfoViewController : public QOVAViewController, public ui::TextViewDelegate {
public:
    static inline const QString kLastVoteStatusKey = QStringLiteral("LastVoteStatus");
    static constexpr int kShareMicroblogBit = 2;
    static constexpr int kShareSocialBit = 4;
    static constexpr double kRowHeight = 42;

    DiaryInfoViewController();
    ~DiaryInfoViewController() override;

    // Set by the opener before the view loads.
    ui::Image passedImage;
    int suitFrom = -1;
    qint64 activityId = 0;
    QString activityName;
    bool shouldJumpToActivityDetail = false;
    void setSuitData(const std::shared_ptr<QOVASuitData>& suit) { suitData_ = suit; }
    // Made empty (id 0) on first use.
    std::shared_ptr<QOVASuitData> suitData();

    // The goods chosen on the goods picker, empty until it confirmed some.
    // The picker never starts from the outfit's own goods, so an empty
    // choice leaves the outfit's goods as they are.
    const QList<qint64>& addedGoodsIdsArray() const { return addedGoodsIds_; }

    // Decisions of the form, as functions of what they read.
    static QList<qint64> goodsIdsToSend(const QList<qint64>& picked, const QList<qint64>& outfitGoods);
    static QString goodsRowText(int count);
    static qint64 voteStatusAfterSend(qint64 stored, bool microblog, bool socialNetwork);
    // A new outfit's own id: the clock's second, but never one already given
    // out by this process (two sends in one second get two ids).
    static qint64 clientSuitId(qint64 nowSeconds, qint64 lastGiven);

    bool isEditing() const;
    bool isSending() const { return sending_; }
    bool isShareWeibo() const { return isShareWeibo_; }
    bool isShareQQ() const { return isShareQQ_; }
    bool isListeningForBinding() const { return !bindObservers_.empty(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The form's views hold what the user entered (the text, the kind, the
    // share toggles): they stay while a picker covers the form.
    void didReceiveMemoryWarning() override {}

    void refreshInfo();
    void addLinks();
    void addEvents();
    void didSelectActivityData(const std::shared_ptr<QOVAActivityData>& activity);
    void didSelectGoodsIdsArray(const QList<qint64>& ids);
    void categoryButtonPressed(ui::Button& sender);
    void eventDeletePressed();
    void sinaPressed();
    void qZonePressed();
    void sendRequest();

    // Text and bar.
    bool implements(ui::TextViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const QString& text) override;
    using QOVAViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;
    using ui::ViewController::touchesBegan;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    std::weak_ptr<NaviBarView> navBar;
    std::weak_ptr<QOVAPlaceholderTextView> textView;
    std::weak_ptr<ui::ImageView> suitImageView;
    std::weak_ptr<ui::Label> shareLabel;
    std::weak_ptr<ui::Button> shareToSinaButton;
    std::weak_ptr<ui::Button> shareToQzoneButton;
    std::weak_ptr<ui::Label> goodsCountLabel;
    std::weak_ptr<ui::Label> addLinkLabel;
    std::weak_ptr<ui::Label> categoryLabel;
    std::weak_ptr<ui::Button> categoryRealButton;
    std::weak_ptr<ui::Button> categorySuitButton;
    std::weak_ptr<ui::Button> eventButton;
    std::weak_ptr<ui::Label> eventTitleLabel;
    std::weak_ptr<ui::Label> eventNameLabel;
    std::weak_ptr<ui::Button> eventDeleteButton;
    std::weak_ptr<ui::ImageView> eventArrow;
    std::weak_ptr<ui::View> optionPanel;

private:
    void toggleShare(int platform);
    void setShare(int platform, bool on);
    void bindingEnded(const QString& notification);
    void stopListening();
    void uploadSuccess();
    void replied(bool isNew, const QString& errorText, const QList<int>& platformIds);

    std::shared_ptr<QOVASuitData> suitData_;
    QList<qint64> addedGoodsIds_;
    bool isShareWeibo_ = false;
    bool isShareQQ_ = false;
    int bindType_ = 0;
    bool sending_ = false;
    // Decided when the view loads: a new outfit keeps being new while its
    // send runs with the id it was given.
    bool isNewOutfit_ = true;
    std::vector<base::ScopedObserver> bindObservers_;
    static qint64 lastClientSuitId_;
};
