#pragma once

#include "outfits/feeds/QOVASuitListViewController.h"

// The outfits of an age group: 1 "Girl", 2 "Lady". The creator sets the
// type before the screen shows; any other type shows nothing and loads nothing.
class QOVASpecTagSuitListViewController : public QOVASuitListViewController {
public:
    QOVASpecTagSuitListViewController() = default;

    int suitSpecType() const { return suitSpecType_; }
    void setSuitSpecType(int type) { suitSpecType_ = type; }
    // The list's share link, from the first page's reply.
    QString shareLink() const { return shareLink_; }
    void setShareLink(const QString& link) { shareLink_ = link; }

    void viewDidLoad() override;
    void nameForNavbar();
    // Asks the type's page; an unknown type ends the load at once.
    void requestPage(const PagedList::Ask& ask) override;
    void loadTagGirlDataWithPage(const PagedList::Ask& ask);
    void loadTagWomanDataWithPage(const PagedList::Ask& ask);

    using QOVASuitListViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    // Shares the list.
    void naviBarRightPressed(ui::Button& sender) override;

    // The share text for the type; empty for an unknown type.
    QString shareContent() const;

private:
    void loadAgeCategoryPage(const PagedList::Ask& ask, int ageCategory);
    int suitSpecType_ = 0;
    QString shareLink_;
};
