#pragma once

#include "ui/QOVAEmoticonKeys.h"
#include "ui/QOVAPlaceholderTextView.h"

#include "platform/base/notification_center.h"
#include "platform/views/image_view.h"
#include "platform/views/text_view.h"
#include "platform/views/view.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace ui {
class Button;
class Label;
}

// Receives the text the user sends from the comment bar.
class QOVATextInputViewDelegate {
public:
    enum class Op { DidClickedSendButtonWithText };
    virtual ~QOVATextInputViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // The whole text, a reply prompt included. Answers whether the owner
    // took it (its request is on its way or queued, ui/CommentSending.h):
    // a text taken leaves the bar, which closes; one not taken stays in the
    // bar, and the owner says why (or closes the bar, the text kept). The
    // owner tells how the request went: QOVATextInputView::showSentTip() on
    // success; on failure the text goes back to the bar (giveBack).
    virtual bool didClickedSendButtonWithText(const QString&) { return false; }
};

// The bar in which comments and replies are written: laid over the whole
// screen, transparent, with a panel that slides up from the bottom edge (a
// writing bar on the keyboard and an emoticon panel under it). It follows
// the keyboard, switches between keyboard and emoticons, refuses empty
// comments and hands the text to its delegate.
//
// What the user wrote is the bar's until the owner takes it: it stays when
// the bar closes and shows again when it opens, and a send that failed puts
// its text back. So owners hold their bar for as long as they live (made on
// first need); the window holds it while it shows.
class QOVATextInputView : public ui::View, public ui::TextViewDelegate {
public:
    static std::shared_ptr<QOVATextInputView> create(const ui::Rect& frame);
    // The bar an owner keeps in `held`, made there on first need: it covers
    // the whole screen and hands what is sent to `owner`.
    static std::shared_ptr<QOVATextInputView> heldFor(std::shared_ptr<QOVATextInputView>& held,
                                                      const std::shared_ptr<QOVATextInputViewDelegate>& owner);
    explicit QOVATextInputView(const ui::Rect& frame);
    ~QOVATextInputView() override;

    static constexpr double kInputBarHeight = 155;
    static constexpr double kEmotionPanelHeight = 216;
    // The sliding panel's height: 371.
    static double heightForContentView() { return kInputBarHeight + kEmotionPanelHeight; }

    // Adds the bar to the key window (unless a comment bar is its top-most
    // view already), writes the text (textToPresent: what the user wrote
    // stays) and raises the keyboard.
    void presentWithText(const QString& text);
    // Slides the panel out and removes the bar; the text stays in it.
    void dismiss();

    // Refuses an empty text or a bare reply prompt with a tip; otherwise
    // hands the text to the delegate. A text the delegate takes leaves the
    // bar, which closes; one it does not take stays. It claims no success:
    // that is the owner's to tell once its request went through. A delegate
    // that does not answer gets nothing and the bar closes.
    void sendButtonPressed();
    // A send that failed: its text goes back into the bar (textGivenBack),
    // shown now when the bar is open, else when it opens next.
    void giveBack(const QString& text);

    // The owner's first step with a text handed over: a guest cannot send,
    // so the bar closes (the text stays in it) and the log-in shows. Answers
    // whether the user is signed in.
    bool signedInToSend();

    // The prompt a reply to `nickname` opens with: "回复<nickname>:".
    static QString replyPrompt(const QString& nickname);
    // Empty, or only a reply prompt ("回复" ... ":"): nothing to send.
    static bool isEmptyComment(const QString& text);
    // What the bar shows when it opens with `prompt` ("" for a new comment,
    // "回复<nickname>:" for a reply) while it holds `held`: the prompt when
    // nothing of the user's is held; else what is held, a reply prompt in
    // place of the one it starts with (or in front of it).
    static QString textToPresent(const QString& held, const QString& prompt);
    // What the bar holds when the text of a failed send comes back while it
    // holds `held`: that text, in front of what the user has written since
    // (on a line of its own).
    static QString textGivenBack(const QString& held, const QString& failed);
    void changeInputSource();
    void emoticonTap(int tag);
    void keyboardWillShowHide(const base::Notification& notification);

    // The tip that a comment was sent ("发送成功"), in the key window.
    static void showSentTip();

    bool isKeyboardShowing() const { return isKeyboardShowing_; }
    void setIsKeyboardShowing(bool showing);
    // The emoticons in panel order ({"name", "pic"}), kept by emoticonkeys.
    const QVariantList& emoticonArray() const { return emoticonkeys::emoticonArray(); }

    bool implements(ui::TextViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    void textViewDidBeginEditing(ui::TextView&) override { setIsKeyboardShowing(true); }
    void textViewDidEndEditing(ui::TextView&) override { setIsKeyboardShowing(false); }
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    std::weak_ptr<QOVATextInputViewDelegate> delegate;
    std::shared_ptr<ui::View> inputContentView;
    std::shared_ptr<ui::ImageView> inputBar;
    std::shared_ptr<ui::ImageView> emotionContainView;
    std::shared_ptr<QOVAPlaceholderTextView> textView; // hint "说点什么呗 ......"
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::Button> emotionButton;

private:
    void setup();

    bool isKeyboardShowing_ = false;
    int presentations_ = 0;
    base::ScopedObserver keyboardObserver_;
};

// The collapsed strip along a screen's bottom edge whose tap (the screen's
// own recognizer) presents the comment bar.
class QOVATextInputTipView : public ui::ImageView {
public:
    explicit QOVATextInputTipView(const ui::Rect& frame);
};

// A strip with a grey one-line text.
class QOVAMessageBoardTipView : public ui::ImageView {
public:
    QOVAMessageBoardTipView(const ui::Rect& frame, const QString& text);
    std::shared_ptr<ui::Label> label;
};
