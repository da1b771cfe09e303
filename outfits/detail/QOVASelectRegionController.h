#pragma once

#include "platform/views/table_view.h"
#include "ui/QOVAViewController.h"

#include <QString>
#include <QVariantList>

#include <memory>

// Told the picked place as "province city"; optional.
class SelectCityDelegate {
public:
    enum class Op { SelectCity };
    virtual ~SelectCityDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void selectCity(const QString& /*city*/) {}
};

// The city picker's first step: the provinces of the bundle's province and
// city list. Presented as the root of a navigation controller; a province
// opens its cities, the close button dismisses the picker reporting nothing.
class QOVASelectRegionController : public QOVAViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    static inline const QString kResourceName = QStringLiteral("ProvincesAndCities.plist");

    QOVASelectRegionController();

    std::weak_ptr<SelectCityDelegate> delegate;
    std::weak_ptr<ui::TableView> tableView;
    // The list's root array, one province ({"State", "Cities": [{"city"}]}) each;
    // read from the bundle when the view loads, unless already given.
    QVariantList regionArray;

    void viewDidLoad() override;
    void closeView();

    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(regionArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 50; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
};

// The second step: the cities of one province. A city is reported to the
// delegate, then the whole picker is dismissed; back returns to the
// provinces.
class QOVASelectCityViewController : public QOVAViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    QOVASelectCityViewController();

    std::weak_ptr<SelectCityDelegate> delegate;
    QVariantList cityArray;
    QString region;
    std::weak_ptr<ui::TableView> tableView;

    void viewDidLoad() override;
    void backView();

    bool implements(ui::TableViewDataSource::Op) const override { return false; }
    bool implements(ui::TableViewDelegate::Op op) const override;
    bool implements(ui::ScrollViewDelegate::Op) const override { return false; }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(cityArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 50; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
};
