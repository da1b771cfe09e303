#pragma once

#include "ui/QOVAViewController.h"

#include "platform/base/notification_center.h"
#include "platform/views/alert_view.h"
#include "platform/views/table_view.h"

#include <QVariantMap>

#include <memory>

class TouchAbleTableView;
namespace ui {
class Label;
class TableViewCell;
}

// The social accounts bound to the signed-in account (QQ, WeChat, the
// microblog): an unbound row starts a binding through the application
// delegate, a bound one asks and then unbinds. An account without a
// password of its own cannot unbind.
class AuthorizeViewController : public QOVAViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::ActionSheetDelegate {
public:
    static inline const QString kTitle = QStringLiteral("授权第三方账号");
    static inline const QString kBoundText = QStringLiteral("已授权");
    static inline const QString kNoPasswordMessage =
        QStringLiteral("由于你使用第三方账号登录，还没有设置过密码，请设置密码后再进行解绑操作。");
    static inline const QString kUnbound = QStringLiteral("解绑成功");

    struct Row {
        QString text;
        int platform;
        qint64 bit;
    };
    static const Row kRows[3];

    AuthorizeViewController();
    ~AuthorizeViewController() override;

    // The platform of the unbinding under way.
    int currentPlatform = 0;

    void viewDidLoad() override;
    void refreshBindInfo();
    void unbindWithPlatform(int platform);
    // Rebuilds the bound platforms from a reply's "oauthInfo".
    void updateOauthInfoWithDict(const QVariant& oauthInfo);

    // Table.
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 45; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    // The unbinding sheet.
    bool implements(ui::ActionSheetDelegate::Op op) const override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    using QOVAViewController::implements;

    std::shared_ptr<TouchAbleTableView> tableView;
    std::shared_ptr<ui::ActionSheet> unbindSheet;
    std::shared_ptr<ui::AlertView> noPasswordAlert;

private:
    void confirmedUnbind();

    base::ScopedObserver bindObserver_;
    base::ScopedObserver ssoObserver_;
};
