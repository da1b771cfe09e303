#pragma once

#include "platform/views/scroll_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>
#include <QString>

#include <memory>

namespace ui {
class ImageView;
class Label;
}
class QOVACategoryTagData;
class QOVAImageView;

// Told which how-to-dress type the picker came to rest on.
class QOVAHowToDressScrollViewDelegate {
public:
    virtual ~QOVAHowToDressScrollViewDelegate() = default;
    // The type number, 1 to 8.
    virtual void typeSelected(int type) = 0;
};

// The carousel of the eight how-to-dress types: the picture nearest the
// centre is drawn full size and opaque, the others smaller and fainter the
// farther they lie; a tap or a scroll coming to rest centres one picture
// and reports its type.
class QOVAHowToDressScrollView : public ui::ScrollView {
public:
    struct Item {
        QString image;
        QString title;
        int type = 0;
    };
    // Picture centres lie this far apart (45 + 25).
    static constexpr double kPitch = 70;
    static constexpr double kPictureSize = 60;
    static constexpr double kRestScale = 0.75;
    // The eight types in their order.
    static const QList<Item>& items();

    explicit QOVAHowToDressScrollView(const ui::Rect& frame);
    ~QOVAHowToDressScrollView() override;

    std::weak_ptr<QOVAHowToDressScrollViewDelegate> thisDelegate;
    QList<Item> picsArray;
    // The picture views in item order.
    QList<std::shared_ptr<ui::ImageView>> itemArray;

    // Reports the item at the index to the delegate.
    void typeSelected(int index);
    // A tap on the picture of the index.
    void tagSelected(int index);
    // The index a rest at the offset snaps to.
    static int snapIndexForOffset(double offsetX);
    // The scale and alpha of a picture lying `distance` from the centre.
    static double scaleForDistance(double distance);
    static double alphaForDistance(double distance);

    using ui::ScrollView::setContentOffset;
    void setContentOffset(ui::Point offset) override;

private:
    class Listener;
    void layoutPics(const QList<Item>& items);
    void rescalePictures();
    void snap();
    std::shared_ptr<Listener> listener_;
};

// A row of the how-to-dress list: a white card with the item's picture, its
// tag names joined by " + ", the advice text and a strip in the type's
// colour along the right edge.
class QOVAHowToDressCell : public ui::TableViewCell {
public:
    static inline const QString kIdentifier = QStringLiteral("QOVAHowToDressCell");
    static double cellForHeight() { return 125; }
    static constexpr double kCardHeight = 115;
    static constexpr double kPictureSize = 115;

    explicit QOVAHowToDressCell(const QString& reuseIdentifier = kIdentifier);

    void layoutWithData(const std::shared_ptr<QOVACategoryTagData>& data, const ui::Color& color);
    // The title of a record's tag names: "a + b + c".
    static QString titleForTags(const QStringList& tags);

    std::shared_ptr<ui::View> majorBgView;
    std::shared_ptr<QOVAImageView> showImageView;
    std::shared_ptr<ui::Label> showTitleLabel;
    std::shared_ptr<ui::Label> showContentLabel;
    std::shared_ptr<ui::View> indicatorView;

private:
    void views();
};
