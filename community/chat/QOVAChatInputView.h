#pragma once

// The input panel docked at the bottom of the chat: a 41-point bar with the
// growing text field, the emoticon button and the "more" button, and under
// it a 216-point area with two layers, the emoticon grid and the actions
// (camera, album, the service account's common questions with the height and
// weight card).

#include "ui/QOVAPopViewCenter.h"

#include "platform/views/view.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
class ScrollView;
}
class CommonQuestion;
class QOVAPlaceholderTextView;

// What the panel asks of the chat screen; both optional.
class QOVAChatInputViewDelegate {
public:
    enum class Op { DidTouchUpInsideEmotionSelectButtonWhenNoResponder, DidSelectPic };
    virtual ~QOVAChatInputViewDelegate() = default;
    virtual bool implements(Op op) const = 0;
    // Raise the panel so that its area shows.
    virtual void didTouchUpInsideEmotionSelectButtonWhenNoResponder() {}
    // fromAlbum false: the camera.
    virtual void didSelectPic(bool /*fromAlbum*/) {}
};

// Switches its layers, edits the text field (emoticon names and common
// questions are added to the text), asks its delegate for pictures and edits
// the signed-in user's height and weight through the pop-up form. It never
// sends a message: the chat screen does, on the return key.
class QOVAChatInputView : public ui::View, public HeightWeightPopViewDelegate {
public:
    static std::shared_ptr<QOVAChatInputView> create(const ui::Rect& frame);
    explicit QOVAChatInputView(const ui::Rect& frame);
    ~QOVAChatInputView() override;

    static double heightForContentView() { return 257; }
    static double textViewLineHeight() { return 36; }
    // 3 lines on a phone, 8 on a tablet.
    static int maxLines();
    // (maxLines + 1) × the line height: 144 on a phone, 324 on a tablet.
    static double maxHeight() { return (maxLines() + 1) * textViewLineHeight(); }
    static constexpr double kBarHeight = 41;
    static constexpr double kAreaHeight = 216;

    bool isKeyboardShowing() const { return isKeyboardShowing_; }
    void setIsKeyboardShowing(bool showing);

    void changeInputSource();
    void moreActionPressed();
    void emoticonTap(int tag);
    void picFromPhoto();
    void picFromAlbum();
    void questionPressed(int tag);
    void eidtQButtonAction();
    void showHeightWeightPopView();
    void hideHeightWeightPopViewWithComlition(std::function<void()> completion);
    // The height and weight card's text.
    static QString getHeightWeightString();
    // Builds the action area again (the common questions arrived).
    void reLayoutCommonQuestionsView();
    void adjustTextViewHeightBy(double change);

    // The common questions the action area shows (from the global state).
    static QList<std::shared_ptr<CommonQuestion>> commonQuestions();
    // What a question button puts into a field holding `current`.
    static QString textAfterInserting(const QString& current, const QString& inserted);

    bool implements(HeightWeightPopViewDelegate::Op) const override { return true; }
    void HeightWeightPopViewConfirm(const QVariantMap& values) override;
    void HeightWeightpopViewCancel() override;

    std::shared_ptr<ui::View> inputBar;
    std::shared_ptr<QOVAPlaceholderTextView> textView;
    double previousTextViewContentHeight = 0;
    std::weak_ptr<QOVAChatInputViewDelegate> delegate;
    std::weak_ptr<HeightWeightPopView> heightWeightPopView;
    std::shared_ptr<ui::Button> emotionButton;
    std::shared_ptr<ui::Button> moreActionButton;
    std::shared_ptr<ui::View> emotionContainView;
    std::shared_ptr<ui::View> moreActionContainView;
    std::weak_ptr<ui::Label> qWeightHeightLabel;
    // The question list of the action area (rebuilt with it).
    std::weak_ptr<ui::ScrollView> questionsView;

    const QVariantList& emoticonArray() const;

private:
    void setup();
    void buildInputBar();
    void buildMoreActionView();
    void buildEmotionView();
    void textToInsert(const QString& text);
    bool isKeyboardShowing_ = false;
};
