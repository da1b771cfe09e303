#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/text_view.h"

#include <QString>

#include <memory>

namespace ui {
class Label;
class View;
}
class NaviBarView;

// The personal signature, at most 30 characters (UTF-16 units), with a live
// counter of what is left: typing beyond is allowed and shown in red, saving
// is not. Confirm (or the return key) saves and goes back; back discards.
class ModifyUserSignatureViewController : public QOVAViewController, public ui::TextViewDelegate {
public:
    static constexpr int kLimit = 30;
    static inline const QString kTooLong = QStringLiteral("签名不能超过30个字哦~");

    ModifyUserSignatureViewController();
    ~ModifyUserSignatureViewController() override;

    // The text to start from; set before the screen loads.
    QString userSignature;
    void setUserSignature(const QString& signature) { userSignature = signature; }

    std::shared_ptr<ui::TextView> modifyUserSignature;
    std::shared_ptr<ui::Label> placeHolderLabel;
    std::shared_ptr<ui::Label> numLabel;
    std::shared_ptr<NaviBarView> naviBar;
    int textcount = 0;

    void viewDidLoad() override;

    // The counter's number now shown.
    int remaining() const;

    bool implements(ui::TextViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    void textViewDidChange(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const QString& text) override;

    bool implements(QOVANaviBarDelegate::Op op) const override;
    void naviBarLeftPressed(ui::Button& sender) override;
    void naviBarRightPressed(ui::Button& sender) override;
    using QOVAViewController::implements;

    // Saves the text as the signature (the confirm button).
    void save();

private:
    void showCount(int count);
    bool saving_ = false;
};
