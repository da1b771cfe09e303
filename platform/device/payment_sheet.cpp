/*
 * Shows a confirm/cancel action sheet over the key window and reports the person's choice once, on
 * the main loop. showPaymentSheet builds the title and makes a SheetChoice that holds the caller's
 * callback. It parks that choice in openChoices, because the sheet holds its delegate weakly, and
 * then shows the sheet. Whichever comes first (a click, a dismissal or a failed show) calls
 * finish. That call clears the callback, drops the choice from the list and posts the outcome.
 */
#include "platform/device/payment_sheet.h"

#include "platform/base/dispatch.h"
#include "platform/views/alert_view.h"
#include "platform/views/window.h"

#include <QGuiApplication>

#include <memory>
#include <vector>

namespace device {
namespace {

// Hears the sheet's button and hands the choice on once.
class SheetChoice : public ui::ActionSheetDelegate {
public:
    explicit SheetChoice(std::function<void(PaymentOutcome)> chosen) : chosen_(std::move(chosen)) {}

    bool implements(Op op) const override
    {
        // If both a click and a dismissal arrive, finish acts on the first and ignores the second.
        return op == Op::ClickedButtonAtIndex || op == Op::DidDismissWithButtonIndex;
    }
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override
    {
        // Only the sheet's first other button, the one made from kPaymentSheetConfirm, counts as
        // Success; the cancel button or any other index gives Cancel.
        finish(index == sheet.firstOtherButtonIndex() ? PaymentOutcome::Success : PaymentOutcome::Cancel);
    }
    void didDismissWithButtonIndex(ui::ActionSheet&, int) override { finish(PaymentOutcome::Cancel); }
    void finish(PaymentOutcome outcome);

private:
    std::function<void(PaymentOutcome)> chosen_;
};

// A sheet holds its delegate weakly: the choices of the sheets shown are
// kept here until they have answered.
std::vector<std::shared_ptr<SheetChoice>>& openChoices()
{
    static std::vector<std::shared_ptr<SheetChoice>> choices;
    return choices;
}

void SheetChoice::finish(PaymentOutcome outcome)
{
    if (!chosen_)
        return;
    // Taking the callback out first turns every later finish into a no-op. Erasing from the list
    // may destroy this object, so only locals are used after it.
    auto chosen = std::exchange(chosen_, nullptr);
    auto& choices = openChoices();
    std::erase_if(choices, [this](const std::shared_ptr<SheetChoice>& choice) { return choice.get() == this; });
    base::onMain([chosen = std::move(chosen), outcome] { chosen(outcome); });
}

} // namespace

bool appShowsInWindow()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void showPaymentSheet(const QString& amount, std::function<void(PaymentOutcome chosen)> chosen)
{
    auto window = ui::Window::keyWindow();
    if (!window) {
        base::onMain([chosen = std::move(chosen)] { chosen(PaymentOutcome::Cancel); });
        return;
    }
    QString title = kPaymentSheetTitle;
    if (!amount.isEmpty())
        title += QStringLiteral("\n¥") + amount;
    title += QStringLiteral("\n演示付款：不会真实付款，也不会扣钱");
    auto choice = std::make_shared<SheetChoice>(std::move(chosen));
    openChoices().push_back(choice);
    auto sheet = std::make_shared<ui::ActionSheet>(title, choice, kPaymentSheetCancel, QString(),
                                                   QStringList{kPaymentSheetConfirm});
    sheet->showInView(*window);
    // A sheet that did not appear can never be answered, so Cancel is reported at once rather than
    // leaving the choice in the list.
    if (!sheet->isVisible())
        choice->finish(PaymentOutcome::Cancel);
}

} // namespace device
