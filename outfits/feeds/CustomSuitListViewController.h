#pragma once

#include "outfits/feeds/QOVASuitListViewController.h"

#include <QStringList>

// The outfits the service picks for the user's custom tags, each with its
// tags. The first page is cached; a list made by init counts as requested,
// so it shows the cached page and reloads only when that is over 30 minutes old.
class CustomSuitListViewController : public QOVASuitListViewController {
public:
    static inline const QString kNotice = QStringLiteral("将根据选择的标签给你推荐搭配~");

    CustomSuitListViewController();
    ~CustomSuitListViewController() override;

    QStringList mineCustomSuitTags;
    void setMineCustomSuitTags(const QStringList& tags) { mineCustomSuitTags = tags; }
    // Shows the one-time tip once the screen has appeared.
    bool shouldPopNotice = false;
    void setShouldPopNotice(bool notice) { shouldPopNotice = notice; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void startLoadData() override;
    // Page 1 is cached (and stamps the refresh time), also when it goes on
    // from the cached list.
    void requestPage(const PagedList::Ask& ask) override;

    using QOVASuitListViewController::implements;
    bool implements(QOVANaviBarDelegate::Op op) const override;
    // The user's tags (my-tags screen).
    void naviBarRightPressed(ui::Button& sender) override;

    std::shared_ptr<ui::View> cellForRowAtIndex(WFCollectionView& view, int index) override;
    double heightForRowAtIndex(WFCollectionView& view, int index) override;
};
