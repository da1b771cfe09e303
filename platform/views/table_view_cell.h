#pragma once

#include "platform/views/view.h"

#include <QString>

namespace ui {

class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle {
    Default,  // a text label (and a picture) on the left
    Value1,   // text left, detail right-aligned in grey
    Value2,   // detail left in blue, text right of it
    Subtitle, // text over a smaller grey detail
};

// What a selected or highlighted cell looks like.
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark };

enum class TableViewCellSeparatorStyle { None, SingleLine };

// One row of a table. Subviews go into contentView(); the text label, detail
// label and picture view of the style are made on first use. A cell is
// reused by its identifier (TableView::dequeueReusableCellWithIdentifier):
// the table calls prepareForReuse() before handing it out again, and the
// owner fills it anew.
class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           const QString& reuseIdentifier = QString());
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const QString& reuseIdentifier() const { return reuseIdentifier_; }

    // Fills the cell less the accessory.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // Made on first use (system font 18, black).
    std::shared_ptr<Label> textLabel();
    // Null for the default style; else made on first use.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    // Right of the content (15 points from the edge); replaces the type.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);

    // Behind the content; the selected one shows while selected or
    // highlighted (a light grey view unless set, and not with the None style).
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    // Hooks: overrides call the base (which changes the look).
    virtual void setSelected(bool selected, bool animated);
    virtual void setHighlighted(bool highlighted, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }

    // Hook: the table is about to hand the cell out again. The base clears
    // the selection and highlight.
    virtual void prepareForReuse();

    // The separator line along the bottom (set by the table).
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);

    void layoutSubviews() override;
    void draw(QPainter& painter, const Rect& rect) override;
    void drawOverlay(QPainter& painter, const Rect& rect) override;
    Rect overlayExtent(const Rect& bounds) const override;

private:
    friend class TableView;
    void updateSelectionLook();
    void setSeparator(TableViewCellSeparatorStyle style, const Color& color);

    TableViewCellStyle style_;
    QString reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::None;
    Color separatorColor_;
};

} // namespace ui
