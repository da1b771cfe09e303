#pragma once

#include "platform/views/picker_view.h"
#include "platform/views/view.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace ui {
class Toolbar;
}

// A chosen place: the picker sets the province ("state"), the city and its
// coordinates; the other fields stay empty.
struct TSLocation {
    QString country;
    QString state;
    QString city;
    QString district;
    QString street;
    double latitude = 0;
    double longitude = 0;
};

// What the region picker tells about its two toolbar buttons; both optional.
class QOVALocationDelegate {
public:
    enum class Op { CancelChoose, ChooseLocate };
    virtual ~QOVALocationDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void cancelChoose() {}
    virtual void chooseLocate() {}
};

// Province and city wheels under a toolbar ("取消", "确定"), made to be a
// text field's input view. The wheels come from the bundle's
// "ProvincesAndCities.plist"; the current choice is `locate`, which starts at
// the first province and its first city. The picker never closes, saves or
// formats anything itself: its delegate reads the choice.
class TSLocationView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    static inline const QString kResourceName = QStringLiteral("ProvincesAndCities.plist");

    // Made through create(): the wheels need the view's own pointer.
    static std::shared_ptr<TSLocationView> create(const ui::Rect& frame);
    // The same over a list of provinces in the resource's shape (tests).
    static std::shared_ptr<TSLocationView> create(const ui::Rect& frame, const QVariantList& provinces);
    explicit TSLocationView(const ui::Rect& frame);
    ~TSLocationView() override;

    const TSLocation& locate() const { return locate_; }
    void setLocate(const TSLocation& locate) { locate_ = locate; }
    std::shared_ptr<QOVALocationDelegate> locationDelegate() const { return locationDelegate_.lock(); }
    void setLocationDelegate(std::weak_ptr<QOVALocationDelegate> delegate) { locationDelegate_ = std::move(delegate); }

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    bool implements(ui::PickerViewDelegate::Op op) const override;
    QString titleForRow(ui::PickerView& picker, int row, int component) override;
    void didSelectRow(ui::PickerView& picker, int row, int component) override;

    void cancelChoose();
    void chooseLocate();

    QVariantList provinces;
    QVariantList cities;
    std::shared_ptr<ui::PickerView> locatePicker;
    std::shared_ptr<ui::Toolbar> toolbar;

private:
    void build(const QVariantList& provinces);
    void takeCity(int row);

    TSLocation locate_;
    std::weak_ptr<QOVALocationDelegate> locationDelegate_;
};
