#pragma once

#include "app/QOVAShareUtils.h"

#include "platform/views/text_view.h"
#include "ui/QOVAViewController.h"

#include <memory>

namespace ui {
class Label;
}
class QOVAPlaceholderTextView;

// Where the user edits the text of a share before the service posts it to
// the bound microblog or social-network account ("user.share"). The text
// box holds at most 139 characters, cut at whole characters; a counter shows
// what is left. The service's answer decides the tip, the binding of the
// outside account, or the way back.
class QOVAShareTextViewController : public QOVAViewController, public ui::TextViewDelegate {
public:
    static constexpr int kMaxLength = 140;
    static constexpr int kProposedLength = 100;

    // Keeps the caller's parameters (not a copy); the caller pushes it.
    static std::shared_ptr<QOVAShareTextViewController> initWithParams(const ShareParams& params);
    QOVAShareTextViewController();
    ~QOVAShareTextViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    using QOVAViewController::implements;
    bool implements(ui::TextViewDelegate::Op op) const override { return op == ui::TextViewDelegate::Op::DidChange; }
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    void textViewDidChange(ui::TextView& textView) override;

    // The confirm button: sends the share.
    void sureShareButton();

    // The title of a platform ("Share_Platform") and a share kind.
    static QString titleForPlatform(int platform, int shareType);

    ShareParams paramsDict;
    std::weak_ptr<QOVAPlaceholderTextView> placeholderTextView;
    std::weak_ptr<ui::Label> numLabel;
    int textCount = 0;

private:
    void showCount();

    bool sharing_ = false; // the share request is on its way (or succeeded)
};
