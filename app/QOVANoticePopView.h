#pragma once

#include "platform/views/view.h"

#include <QUrl>

#include <memory>

// The rate-the-app question over the whole window: a dimmed background and a
// card with three answers (rate the app in the store, send a suggestion,
// close). Only the answers close it. Rating records that the user went to
// the store, after which the question never comes again.
class QOVANoticePopView : public ui::View {
public:
    static inline const QString kEvaluateDoneKey = QStringLiteral("EVALUATE_DONEv2");
    static inline const QString kQuestion = QStringLiteral("亲 你喜欢我们的应用吗？");

    // Makes a pop-up the size of the screen, adds it on top of the
    // application's window and lets it appear. Answers it (null without a window).
    static std::shared_ptr<QOVANoticePopView> show();

    explicit QOVANoticePopView(const ui::Rect& frame);
    void views();
    void showAnimate();
    void hideSelf();

    void goITunesToStarApp();
    void goFeedBackView();
    void noMoreNotice();

    // The store address the rate answer opens on a system of that version.
    static QUrl storeReviewUrl(double systemVersion);

    std::shared_ptr<ui::View> maskView;
    std::shared_ptr<ui::View> bgView;
};
