#pragma once

#include "ui/QOVAEmoticonKeys.h"
#include "ui/QOVAPlaceholderTextView.h"

#include "platform/views/image_view.h"
#include "platform/views/text_view.h"
#include "platform/views/view.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace ui {
class Button;
}

// Told of the message bar's emoticon actions (both operations required).
class QOVAMessageInputViewDelegate {
public:
    virtual ~QOVAMessageInputViewDelegate() = default;
    // The user chose the emoticon panel; the owner shows it.
    virtual void didTouchUpInsideEmotionSelectButtonWhenNoResponder() = 0;
    // An emoticon code was added to the text.
    virtual void didTapEmoticon() = 0;
};

// The one-line input bar of conversation screens, with the emoticon panel
// right below it (the owner gives the view 40 + 216 points and keeps the
// panel out of sight until it wants it). The owner places and moves it,
// sets the text area's delegate, sends the text and grows the bar: the
// plain form has a send button (disabled, no action of its own), the
// feedback form a picture button instead.
class QOVAMessageInputView : public ui::View {
public:
    static std::shared_ptr<QOVAMessageInputView> create(const ui::Rect& frame, bool isFeedbackType = false);
    QOVAMessageInputView(const ui::Rect& frame, bool isFeedbackType);
    ~QOVAMessageInputView() override;

    static constexpr double kBarHeight = 40;
    static constexpr double kEmotionPanelHeight = 216;
    static double textViewLineHeight() { return 30; }
    static double maxLines() { return 1; }
    static double maxHeight() { return (maxLines() + 1) * textViewLineHeight(); }

    void changeInputSource();
    void emoticonTap(int tag);
    bool isKeyboardShowing() const { return isKeyboardShowing_; }
    void setIsKeyboardShowing(bool showing);
    // Pieces of the text split at line breaks, plus one.
    int numberOfLines() const;
    // The owners grow the layout themselves.
    void adjustTextViewHeightBy(double) {}
    void adjustLayoutStep1WithHeight(double) {}
    void adjustLayoutStep2WithHeight(double) {}
    const QVariantList& emoticonArray() const { return emoticonkeys::emoticonArray(); }

    std::weak_ptr<QOVAMessageInputViewDelegate> delegate;
    std::shared_ptr<ui::ImageView> inputBar;
    std::shared_ptr<ui::ImageView> emotionContainView;
    std::shared_ptr<QOVAPlaceholderTextView> textView; // the owner sets its hint
    std::shared_ptr<ui::Button> sendButton;  // plain form
    std::shared_ptr<ui::Button> imageButton; // feedback form
    std::shared_ptr<ui::Button> emotionButton;
    const bool isFeedbackType;
    double previousTextViewContentHeight = 0;

private:
    void setup();

    bool isKeyboardShowing_ = false;
};
