/*
 * Edits the user's signature in a bordered text view, with a counter under it showing how many
 * characters are left out of kLimit. viewDidLoad builds the box, the text view, a placeholder
 * label inside the text view, the counter and the navigation bar. While the user types,
 * shouldChangeTextInRange works out the length the edit will leave and passes it to showCount, and
 * textViewDidChange shows or hides the placeholder. save runs from the Done return key or the
 * bar's right button. It refuses an over-long text with a tip, skips a text equal to the stored
 * signature, and otherwise sends it, with saving_ holding off a second send until the reply
 * arrives.
 */
#include "account/ModifyUserSignatureViewController.h"

#include "account/ProfileFieldSave.h"

#include "api/QOVAAccountStore.h"
#include "api/QOVADotNetAPIManager.h"
#include "api/QOVADotNetClient.h"
#include "core/CommonUtils.h"
#include "platform/device/device_info.h"
#include "platform/views/font.h"
#include "platform/views/label.h"
#include "platform/views/layer.h"
#include "platform/views/navigation_controller.h"
#include "ui/NaviBarView.h"
#include "ui/QOVAWaitingView.h"

ModifyUserSignatureViewController::ModifyUserSignatureViewController() = default;

// Empties the text view's weak delegate so the view no longer calls back into this controller once
// it is destroyed.
ModifyUserSignatureViewController::~ModifyUserSignatureViewController()
{
    if (modifyUserSignature)
        modifyUserSignature->setDelegate({});
}

void ModifyUserSignatureViewController::viewDidLoad()
{
    QOVAViewController::viewDidLoad();
    trackedViewName = QStringLiteral("修改签名页面");
    const double w = device::info().screenWidth;
    // The delegates below are weak pointers built from shared_from_this, so the controller must
    // already be owned by a shared_ptr when its view loads.
    auto self = std::static_pointer_cast<ModifyUserSignatureViewController>(shared_from_this());
    view()->setBackgroundColor(ui::Color::rgb255(250, 250, 250));

    auto box = std::make_shared<ui::View>(ui::Rect{20, 70, w - 40, 109});
    box->setBackgroundColor(ui::Color::white());
    box->layer().setBorderWidth(1);
    box->layer().setBorderColor(ui::Color::rgb255(202, 202, 202));
    box->setUserInteractionEnabled(true);
    view()->addSubview(box);

    modifyUserSignature = std::make_shared<ui::TextView>(ui::Rect{0, 0, w - 40, 100});
    modifyUserSignature->setText(userSignature);
    modifyUserSignature->setFont(ui::Font::boldSystemFont(12));
    modifyUserSignature->returnKeyType = ui::ReturnKeyType::Done;
    modifyUserSignature->setBackgroundColor(ui::Color::clear());
    modifyUserSignature->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self));
    box->addSubview(modifyUserSignature);

    placeHolderLabel = std::make_shared<ui::Label>(ui::Rect{8, 4, modifyUserSignature->width() - 20, 20});
    placeHolderLabel->setText(QStringLiteral("签名"));
    placeHolderLabel->setLineBreakMode(ui::LineBreakMode::WordWrap);
    placeHolderLabel->setNumberOfLines(0);
    placeHolderLabel->setFont(modifyUserSignature->font());
    placeHolderLabel->setBackgroundColor(ui::Color::clear());
    placeHolderLabel->setTextColor(ui::Color::lightGray());
    // A screen opened with an existing signature starts with the placeholder hidden;
    // textViewDidChange takes over from the first edit.
    placeHolderLabel->setHidden(!userSignature.isEmpty());
    modifyUserSignature->addSubview(placeHolderLabel);

    numLabel = std::make_shared<ui::Label>(ui::Rect{w - 70, 97, 30, 10});
    numLabel->setTextAlignment(ui::TextAlignment::Center);
    numLabel->setFont(ui::Font::boldSystemFont(10));
    numLabel->setBackgroundColor(ui::Color::clear());
    numLabel->setAdjustsFontSizeToFitWidth(true);
    box->addSubview(numLabel);
    // The counter is seeded from the starting text's UTF-16 length, so it is right before any key
    // is pressed: a 12-unit signature shows 18.
    textcount = int(userSignature.size());
    showCount(textcount);

    naviBar = NaviBarView::create(1, 4);
    naviBar->setTitle(QStringLiteral("个人签名"));
    naviBar->delegate = std::weak_ptr<QOVANaviBarDelegate>(self);
    view()->addSubview(naviBar);
}

int ModifyUserSignatureViewController::remaining() const
{
    // The result can go negative. For example, 33 units leave -3, which showCount paints red and
    // save refuses.
    return kLimit - textcount;
}

void ModifyUserSignatureViewController::showCount(int count)
{
    // textcount is stored first because remaining() reads it for both the number and the colour.
    textcount = count;
    numLabel->setText(QString::number(remaining()));
    numLabel->setTextColor(remaining() < 0 ? ui::Color::rgb255(255, 0, 0) : ui::Color::rgb255(135, 135, 135));
}

bool ModifyUserSignatureViewController::implements(ui::TextViewDelegate::Op op) const
{
    return op == ui::TextViewDelegate::Op::DidChange || op == ui::TextViewDelegate::Op::ShouldChangeText;
}

void ModifyUserSignatureViewController::textViewDidChange(ui::TextView& textView)
{
    placeHolderLabel->setHidden(!textView.text().isEmpty());
}

bool ModifyUserSignatureViewController::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                                                const QString& text)
{
    // The Done return key arrives here as a lone newline. It saves instead of being inserted, and
    // returning false keeps the newline out of the signature.
    if (text == QLatin1String("\n")) {
        save();
        return false;
    }
    const QString current = textView.text();
    // The range is clamped to the current text so a location or length past the end cannot push
    // the count below the real length.
    const int location = std::clamp(range.location, 0, int(current.size()));
    const int length = std::clamp(range.length, 0, int(current.size()) - location);
    // This is the length after the edit: the current length, minus the replaced span, plus the
    // insertion. For example, 28 units with 2 replaced by 5 gives 31, so remaining is -1 and shows
    // red. The edit is still allowed, which is how typing past the limit works.
    showCount(int(current.size()) - length + int(text.size()));
    return true;
}

bool ModifyUserSignatureViewController::implements(QOVANaviBarDelegate::Op op) const
{
    return op == QOVANaviBarDelegate::Op::LeftPressed || op == QOVANaviBarDelegate::Op::RightPressed;
}

void ModifyUserSignatureViewController::naviBarLeftPressed(ui::Button&)
{
    popViewControllerAnimated(true);
}

void ModifyUserSignatureViewController::naviBarRightPressed(ui::Button&)
{
    save();
}

void ModifyUserSignatureViewController::save()
{
    // While one save is in flight, further confirms and return keys do nothing; the reply clears
    // the flag.
    if (saving_)
        return;
    // The waiting view starts before the checks, so each early return below has to stop it again.
    waitingView()->startAnimating();
    if (remaining() < 0) {
        waitingView()->stopAnimating();
        CommonUtils::popTipWithMessage(kTooLong);
        return;
    }
    const QString text = modifyUserSignature->text();
    // The comparison is against the account store's current signature, not the text the screen
    // opened with. An unchanged text sends nothing and the editor stays open.
    if (text == QOVAAccountStore::defaultStore()->userInfo()->userSignature) {
        waitingView()->stopAnimating();
        return;
    }
    // The flag is cleared only in the reply, and only while the screen still exists.
    saving_ = true;
    std::weak_ptr<ModifyUserSignatureViewController> weak =
        std::static_pointer_cast<ModifyUserSignatureViewController>(shared_from_this());
    // sent is taken before the request and copied into the reply; its store applies the edit to
    // the user record.
    const ProfileFieldSave sent;
    QOVADotNetAPIManager::modifyUserSignature(text, [weak, text, sent](const QVariantMap&, const std::optional<net::Error>& error) {
        // Stored first: the user may have left the editor meanwhile.
        if (!error)
            sent.store([&text](UserInfo& user) { user.userSignature = text; });
        // The screen may be gone by now; the record was already handled above, so only the
        // screen's own state depends on this lock.
        auto screen = weak.lock();
        if (screen) {
            screen->saving_ = false;
            screen->waitingView()->stopAnimating();
        }
        if (error) {
            // Failures only show a tip. saving_ is already cleared, so the user can confirm again.
            tipWhereTheUserIs(QOVADotNetClient::displayText(*error), weak);
            return;
        }
        // Back only from an editor still shown.
        auto stack = screen ? screen->navigationController() : nullptr;
        // A pop happens only while this editor is the navigation stack's top, so a screen pushed
        // over it in the meantime is never removed.
        if (!stack || stack->topViewController() != screen)
            return;
        // The keyboard is dismissed before the pop so it does not stay up over the previous
        // screen.
        screen->modifyUserSignature->resignFirstResponder();
        screen->popViewControllerAnimated(true);
    });
}
