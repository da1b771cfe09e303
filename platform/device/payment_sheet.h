#pragma once

// The payment stand-ins' own sheet: as a wallet app shows its own screen to
// confirm a payment, the stand-ins ask the person at the app's window
// ("模拟支付", the amount, "确认支付" / "取消"), saying that no money moves.

#include "platform/device/payment_kits.h"

#include <QString>

#include <functional>

namespace device {

// Whether the app shows in a window a person can answer in: Qt runs on a
// display, not on its offscreen or minimal platform (tests, the headless
// tour). Read by configuredPaymentOutcome().
bool appShowsInWindow();

// Shows the sheet over the key window for the amount ("366.00", yuan; empty:
// no amount line). `chosen` hears Success (confirmed) or Cancel (cancelled,
// or the sheet went without a choice) once, on the main loop. Without a key
// window nobody can answer: Cancel on a later loop turn.
void showPaymentSheet(const QString& amount, std::function<void(PaymentOutcome chosen)> chosen);

// The texts of the sheet.
inline const QString kPaymentSheetTitle = QStringLiteral("模拟支付");
inline const QString kPaymentSheetConfirm = QStringLiteral("确认支付");
inline const QString kPaymentSheetCancel = QStringLiteral("取消");

} // namespace device
