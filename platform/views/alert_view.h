#pragma once

#include "platform/views/delegate.h"
#include "platform/views/view.h"
#include "platform/views/window.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ui {

class ActionSheet;
class AlertView;
class Button;
class Label;
class TextField;

// What an alert tells its delegate; every operation is optional.
class AlertViewDelegate {
public:
    enum class Op { ClickedButtonAtIndex, WillDismissWithButtonIndex, DidDismissWithButtonIndex, Cancel };
    virtual ~AlertViewDelegate() = default;
    virtual bool implements(Op op) const = 0;

    // A button was tapped; the alert then goes away.
    virtual void clickedButtonAtIndex(AlertView&, int /*index*/) {}
    virtual void willDismissWithButtonIndex(AlertView&, int /*index*/) {}
    virtual void didDismissWithButtonIndex(AlertView&, int /*index*/) {}
    virtual void alertViewCancel(AlertView&) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A box in the middle of the key window over a dimmed screen, with a title,
// a message, optional text fields and buttons. Button indexes: the cancel
// button (when given) is 0, then the others in order, then those added
// later. Two buttons sit side by side by index; more are stacked, the cancel
// button last. A tap on a button tells the delegate, then the alert fades
// away (will-dismiss, then did-dismiss when gone). While shown the window
// holds it.
class AlertView : public View {
public:
    AlertView(const QString& title, const QString& message, std::weak_ptr<AlertViewDelegate> delegate = {},
              const QString& cancelButtonTitle = QString(), const QStringList& otherButtonTitles = {});
    ~AlertView() override;

    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const QString& message() const { return message_; }
    void setMessage(const QString& message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(titles_.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index);
    // The first button that is not the cancel button; -1 when none.
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The text fields of the input styles (0: the text, 1: the password of
    // the login style); null otherwise.
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    void show();
    bool isVisible() const { return visible_; }
    // As if the button were tapped, without telling clickedButtonAtIndex.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // The button on screen for an index (for taps in tests); null while hidden.
    std::shared_ptr<Button> buttonAtIndex(int index) const;
    // The alert shown last that is still up.
    static std::shared_ptr<AlertView> visibleAlert();

    void layoutSubviews() override;

private:
    void build();
    void clicked(int index);

    QString title_;
    QString message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    QStringList titles_;
    int cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    bool visible_ = false;
    bool dismissing_ = false;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

// What an action sheet tells its delegate; every operation is optional.
class ActionSheetDelegate {
public:
    enum class Op { ClickedButtonAtIndex, WillDismissWithButtonIndex, DidDismissWithButtonIndex, Cancel };
    virtual ~ActionSheetDelegate() = default;
    virtual bool implements(Op op) const = 0;

    virtual void clickedButtonAtIndex(ActionSheet&, int /*index*/) {}
    virtual void willDismissWithButtonIndex(ActionSheet&, int /*index*/) {}
    virtual void didDismissWithButtonIndex(ActionSheet&, int /*index*/) {}
    virtual void actionSheetCancel(ActionSheet&) {}
};

// A list of buttons that slides up from the bottom over a dimmed screen.
// Button indexes: the destructive button (when given) is 0, then the others,
// then the cancel button, then those added later. The destructive button is
// red; the cancel button stands apart at the bottom. A tap tells the
// delegate and the sheet slides away; a tap on the dimmed part does nothing.
// It belongs to the screen it was shown for: another screen opened from
// elsewhere closes it as its cancel button would.
class ActionSheet : public View, public ScreenOverlay {
public:
    ActionSheet(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate = {},
                const QString& cancelButtonTitle = QString(), const QString& destructiveButtonTitle = QString(),
                const QStringList& otherButtonTitles = {});
    ~ActionSheet() override;

    const QString& title() const { return title_; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(titles_.size()); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index);
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int index);
    int firstOtherButtonIndex() const;

    // Over the window of the view (or the view's root when it has none).
    void showInView(View& view);
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndex(int index, bool animated);
    std::shared_ptr<Button> buttonAtIndex(int index) const;
    static std::shared_ptr<ActionSheet> visibleSheet();
    void closeForNewScreen() override;

    void layoutSubviews() override;

private:
    void build();
    void clicked(int index);

    QString title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    QStringList titles_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    bool visible_ = false;
    bool dismissing_ = false;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

} // namespace ui
