#pragma once

#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace ui {
class Button;
class Label;
class View;
} // namespace ui
class QOVAUserData;

// The facts page of a star (user type 2) or a brand (any other type): a box
// of label and value rows chosen by the type (for a star with a microblog
// address a row opening it follows the box) and a box with the introduction
// text. It sends no request: it shows the record the opener hands it. Both
// boxes are the headers of an empty table's two sections.
class IntroductionViewController : public QOVAViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 45;

    IntroductionViewController() = default;

    void setUserType(int type) { userType = type; }
    void setUserData(const std::shared_ptr<QOVAUserData>& record) { userData = record; }

    int userType = 0;
    std::shared_ptr<QOVAUserData> userData;
    std::shared_ptr<TouchAbleTableView> tableview;
    std::shared_ptr<NaviBarView> naviBar;

    // The label and value texts of the record, in order, by the user type.
    static QList<QPair<QString, QString>> factsFor(int userType, const QOVAUserData& record);

    // The two boxes, made on first use and kept (the introduction box is
    // nil without a record).
    std::shared_ptr<ui::View> detailsView();
    std::shared_ptr<ui::View> briefIntroductionView();
    // The microblog row (a star with an address), once detailsView is made.
    std::shared_ptr<ui::Button> weiboButton;

    static void setLabelProperty(ui::Label& label);
    // Opens the microblog address in the in-app web page, presented.
    void clickWeibobutton();

    void viewDidLoad() override;

    using QOVAViewController::implements;
    bool implements(ui::TableViewDataSource::Op op) const override;
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return nullptr; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;

private:
    std::shared_ptr<ui::View> detailsView_;
    std::shared_ptr<ui::View> briefIntroductionView_;
};
