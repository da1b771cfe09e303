/*
 * Declares the follow-up review screen. It is the data source and delegate of its own table and
 * the CommentGoodsCellDelegate of every row it makes. goodsArray holds the lines in row order, and
 * orderState is handed unchanged to each row. delegate is held weakly, so the opener is told only
 * while it lives.
 */
#pragma once

#include "orders/checkout/CheckoutDelegates.h"
#include "orders/review/AppendCommentCell.h"
#include "ui/QOVAViewController.h"

#include "platform/views/table_view.h"

#include <QSet>

#include <memory>

class OrderGoodsData;
class TouchAbleTableView;

// One follow-up review per goods line of an order, each line sent on its
// own; when every line has one, the opener is told and the screen closes.
class AppendCommentViewController : public QOVAViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public CommentGoodsCellDelegate {
public:
    // The id defaults to empty; the screen asks for the comments of whatever id it holds.
    explicit AppendCommentViewController(const QString& orderId = QString());
    ~AppendCommentViewController() override;

    void viewDidLoad() override;
    void getCommentGoodsArray();

    std::weak_ptr<OrderStateChangeDelegate> delegate;
    QString orderId;
    std::shared_ptr<TouchAbleTableView> tableView;
    QList<std::shared_ptr<OrderGoodsData>> goodsArray;
    int orderState = 0;

    // Rows.
    void scrollRectToVisitable(ui::View& view) override;
    void cellDidEndEditing() override;
    void commentDone() override;

    // Table.
    using QOVAViewController::implements;
    using QOVAViewController::touchesBegan;
    // Every row callback is claimed, so rows can always report scrolling, editing end and
    // commentDone.
    bool implements(CommentGoodsCellDelegate::Op) const override { return true; }
    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    // Scroll view callbacks are not claimed; touches still end editing through touchesBegan.
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    double heightForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
    using ui::TableViewDataSource::cellForRowAtIndexPath;
    void touchesBegan(ui::ScrollView& view, const ui::TouchSet& touches, const ui::Event& event) override;
};
