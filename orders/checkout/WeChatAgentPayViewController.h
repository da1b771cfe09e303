#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/scroll_view.h"
#include "platform/views/text_field.h"

#include <QList>
#include <QString>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}
class OrderAgentPayTeletextData;
class QOVAImageView;
class QOVAOrderData;
class TouchAbleScrollView;

// Pay for me: the buyer picks a message card, may write up to 20 characters
// on it, and sends the order's payment link to a friend in the messaging app.
class WeChatAgentPayViewController : public QOVAViewController,
                                     public ui::ScrollViewDelegate,
                                     public ui::TextFieldDelegate {
public:
    static constexpr int kMaxMessageLength = 20;

    WeChatAgentPayViewController();
    ~WeChatAgentPayViewController() override;

    std::shared_ptr<QOVAOrderData> orderData;

    void viewDidLoad() override;

    void getAgentPayTeletextData();
    // Makes the card on screen current (the strip's offset decides).
    void showCurrentCard();
    void arrowTapped(int tag);
    // The message field's text after an edit: cut to 20 characters unless an
    // input method is composing under simplified Chinese.
    void textFiledEditChanged();
    void wechatAgentPayPressed();
    void sendAction(ui::Button&);
    void naviBarLeftPressed(ui::Button& sender) override;
    bool isSending() const { return sending_; }
    bool isWechatShared() const { return isWechatShared_; }
    // The text cut to at most `limit` UTF-16 units without splitting a character.
    static QString cutToLimit(const QString& text, int limit);

    std::shared_ptr<TouchAbleScrollView> scrollView;
    std::shared_ptr<TouchAbleScrollView> teletextScrollView;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::ImageView> leftArrow, rightArrow;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::Label> amountLabel;
    QList<std::shared_ptr<OrderAgentPayTeletextData>> teletextDataArray;
    std::weak_ptr<OrderAgentPayTeletextData> currentTeletextData;
    QString wechatPayUrl;

    // Scrolling and the field.
    // A touch on the list ends editing.
    void touchesBegan(ui::ScrollView& scroll, const ui::TouchSet& touches, const ui::Event& event) override;
    using QOVAViewController::touchesBegan;
    using QOVAViewController::implements;
    bool implements(ui::ScrollViewDelegate::Op op) const override;
    bool implements(ui::TextFieldDelegate::Op op) const override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { showCurrentCard(); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { showCurrentCard(); }
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void getOrderAgentPayLink();
    void showShareView();

    bool sending_ = false;
    bool shareStarted_ = false;
    bool isWechatShared_ = false;
    base::ScopedObserver shareSuccessObserver_;
    base::ScopedObserver shareFailedObserver_;
};
