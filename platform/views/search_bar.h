#pragma once

#include "platform/views/delegate.h"
#include "platform/views/font.h"
#include "platform/views/image.h"
#include "platform/views/keyboard.h"
#include "platform/views/view.h"

#include <QString>

#include <memory>

namespace ui {

class Button;
class ImageView;
class SearchBar;
class TextField;

// What a search bar asks and tells; every operation is optional (the
// should-operations answer true without it).
class SearchBarDelegate {
public:
    enum class Op {
        ShouldBeginEditing,
        DidBeginEditing,
        ShouldEndEditing,
        DidEndEditing,
        TextDidChange,
        SearchButtonClicked,
        CancelButtonClicked,
    };
    virtual ~SearchBarDelegate() = default;
    virtual bool implements(Op op) const = 0;

    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    // After every edit the user makes (not after setText).
    virtual void textDidChange(SearchBar&, const QString& /*searchText*/) {}
    // The return key.
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// A bar with one search field: the bar's background picture, the field's
// own background picture (a resizable picture is stretched by its caps) with
// the search icon on its left, a placeholder in its own colour and a return
// key of the caller's kind. The field sits centred in the bar, kFieldInset
// from its sides, kFieldHeight high. A cancel button may show at the right
// end (the field gives way to it, animated when asked); its tap tells the
// delegate CancelButtonClicked. Callers restyle it through cancelButton().
class SearchBar : public View {
public:
    static constexpr double kFieldInset = 8;
    static constexpr double kFieldHeight = 30;
    static constexpr double kIconSize = 14;
    static constexpr double kCancelButtonWidth = 50;
    static constexpr double kCancelAnimationDuration = 0.25;

    explicit SearchBar(const Rect& frame = {});
    ~SearchBar() override;

    QString text() const;
    // From code: the delegate hears nothing.
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    void setPlaceholderColor(const Color& color);
    void setTextColor(const Color& color);
    void setFont(const Font& font);
    void setReturnKeyType(ReturnKeyType type);

    // Behind the whole bar (none: the bar's background colour).
    void setBackgroundImage(const Image& image);
    // Behind the field.
    void setSearchFieldBackgroundImage(const Image& image);
    // Left of the typed text.
    void setSearchIcon(const Image& image);

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    // Titled "取消" by default; made with the bar.
    const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

    bool isEditing() const;
    // The field takes or gives up the keyboard.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    const std::shared_ptr<TextField>& searchField() const { return field_; }
    const std::shared_ptr<ImageView>& backgroundImageView() const { return background_; }
    const std::shared_ptr<ImageView>& searchFieldBackgroundView() const { return fieldBackground_; }
    const std::shared_ptr<ImageView>& searchIconView() const { return icon_; }

    void layoutSubviews() override;

private:
    class FieldListener;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<ImageView> fieldBackground_;
    std::shared_ptr<ImageView> icon_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    bool showsCancelButton_ = false;
    std::shared_ptr<FieldListener> listener_;
    std::weak_ptr<SearchBarDelegate> delegate_;
};

} // namespace ui
