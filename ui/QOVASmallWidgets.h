#pragma once

// Small views many screens share, each with its own look built in code;
// none keeps data beyond what its owner hands it. W below is the screen's
// width.

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/table_view_cell.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace ui {
class Label;
}

// The row shown when a list is empty: a coloured picture and a centred text.
class NoneMyDressImpressListCell : public ui::TableViewCell {
public:
    NoneMyDressImpressListCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);

    // A null text leaves the text as it is.
    void setDisplayText(const QString& text);
    // A null picture does nothing; otherwise the picture goes back to its
    // first place and shows it.
    void setTutorialView(const ui::Image& image);
    // Types 1 (green), 2 (purple) and 4 (pink) show their picture; any other
    // keeps picture and frame. The text then moves to 10 below the picture.
    void setNoneDisplayText(const QString& text, int type);

    std::shared_ptr<ui::ImageView> tutorialView;
    std::shared_ptr<ui::Label> newTextView;
};

// The word a page shows when the one record it was opened for could not be
// loaded: the service's message (a general word when there is none) in the
// empty-list box, laid over `host` at `frame` and on top of what it holds,
// so that a link or a tap never ends on a blank page. Shown again it only
// changes the words; hideLoadFailure takes it away (when the record comes).
// It takes no touches: the page's bar and buttons stay usable.
std::shared_ptr<NoneMyDressImpressListCell> showLoadFailure(ui::View& host, const ui::Rect& frame,
                                                            const QString& message);
void hideLoadFailure(ui::View& host);
// The word `host` shows now, or null.
std::shared_ptr<NoneMyDressImpressListCell> loadFailureWord(const ui::View& host);

// The caption under a button of a page's bottom bar (the goods page, a
// shop's outfit): bold 9-point grey text centred under the button, starting
// a point below its frame, since a round picture fills the whole button and
// its edge would run through the text.
std::shared_ptr<ui::Label> barButtonCaption(const ui::Rect& button, const QString& text);

// A filled triangle: 1 pointing left, 2 right angle top-left, 3 right angle
// bottom-left, 4 pointing right, any other right angle bottom-right.
class TriangleView : public ui::View {
public:
    explicit TriangleView(const ui::Rect& frame = {});
    int type() const { return type_; }
    void setType(int type);
    const ui::Color& triangleColor() const { return triangleColor_; }
    void setTriangleColor(const ui::Color& color);
    // The corners in drawing order within a rectangle.
    static QList<ui::Point> corners(int type, const ui::Rect& rect);
    void draw(QPainter& painter, const ui::Rect& rect) override;

private:
    int type_ = 0;
    ui::Color triangleColor_;
};

// A strip with a message and a "登录" button that opens the log-in screen.
class LoginTipView : public ui::View {
public:
    explicit LoginTipView(const ui::Rect& frame);
    // W x 60 at the origin, showing the message.
    static std::shared_ptr<LoginTipView> viewWithTipMessage(const QString& message);
    const QString& tipMessage() const { return tipMessage_; }
    void setTipMessage(const QString& message);
    void loginPage();

    std::shared_ptr<ui::Label> promptLabel;
    std::shared_ptr<ui::Button> loginButton;

private:
    QString tipMessage_;
};

// The shop's service-promise banner (current or future promise of the
// start-up content), with thin grey frame lines. Type 0 and 1 are inset and
// bordered; any other type spans the screen with a line at top and bottom;
// type 3, a promise without a picture address, or one of no known width,
// gives an empty view.
class ServiceTipView : public ui::View {
public:
    ServiceTipView(int serviceTipType, bool isFeature);
    std::shared_ptr<ui::ImageView> pictureView;
};

// A grey box with a green marker and a wrapped text (an outfit's key point);
// the view sets its own height to the text.
class KeyPointView : public ui::View {
public:
    explicit KeyPointView(const ui::Rect& frame);
    void layoutViewWithKeyPoint(const QString& keyPoint);

    QString keyPoint;
    std::weak_ptr<ui::View> labelBkg;
    std::weak_ptr<ui::Label> keyPointLabel;
    std::weak_ptr<ui::Label> keyPointLinkLabel;

private:
    std::shared_ptr<ui::View> marker_;
};

// A white bar with a pink frame, a search icon and a hint; a tap opens the
// outfit search (type 0) or the goods search (type 1) with the keyboard up.
class SearchBarView : public ui::View {
public:
    explicit SearchBarView(const ui::Rect& frame, int type = 0);
    static std::shared_ptr<SearchBarView> getSearchGoodsView();
    static std::shared_ptr<SearchBarView> getStandardOne();
    void meTaped();

    int type = 0;
    std::shared_ptr<ui::ImageView> frameView;
    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> hintLabel;
};

// A dashed line along the left edge (type 1, vertical) or the top edge
// (type 2, horizontal); any other type draws nothing. Dash and gap lengths
// of 0 or less together draw nothing.
class DaShesLine : public ui::View {
public:
    DaShesLine(const ui::Rect& frame, int type);

    int daShesLineType() const { return type_; }
    void setDaShesLineType(int type);
    double density() const { return density_; }
    // The dash length; also the gap while the gap is still exactly 1.
    void setDensity(double density);
    double blank() const { return blank_; }
    void setBlank(double blank);
    int startType() const { return startType_; }
    // Non-zero: start with a dash; 0: with a gap.
    void setStartType(int startType);
    const ui::Color& dashesLineColor() const { return color_; }
    void setDashesLineColor(const ui::Color& color);

    // The dashes as (start, end) along the line.
    QList<QPair<double, double>> dashes() const;
    void draw(QPainter& painter, const ui::Rect& rect) override;

private:
    int type_;
    double density_ = 1;
    double blank_ = 1;
    int startType_ = 1;
    ui::Color color_ = ui::Color::black();
};

// A 16-point badge with an unread count: the digit below 10, "N" from 10;
// hidden at 0 and below.
class QOVANotifyCountView : public ui::ImageView {
public:
    explicit QOVANotifyCountView(const ui::Rect& frame = {});
    int notifyCount() const { return notifyCount_; }
    void setNotifyCount(int count);
    std::shared_ptr<ui::Label> countLabel;

private:
    int notifyCount_ = 0;
};

// A day and month flag on a divider line. Days outside 1 to 31 and months
// outside 0 to 12 are ignored.
class QOVADateFlag : public ui::View {
public:
    static constexpr int kDayTag = 1101;
    static constexpr int kMonthTag = 1102;

    explicit QOVADateFlag(const ui::Rect& frame);
    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    void setDateWithYear(int year, int month, int day);

    std::shared_ptr<ui::ImageView> lineView;
    std::shared_ptr<ui::Label> monthLabel;
    std::shared_ptr<ui::Label> dayLabel;

private:
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
};

// A white button with a dark caption strip along its bottom; darkened while
// highlighted.
class QOVASubtitleButton : public ui::Button {
public:
    explicit QOVASubtitleButton(const ui::Rect& frame);
    void setSubtitle(const QString& subtitle);
    void setFrame(const ui::Rect& frame) override;
    void setHighlighted(bool highlighted) override;

    // Made on first use.
    std::shared_ptr<ui::View> highlightView;
    std::shared_ptr<ui::View> maskTitleView;
    // The caption (in place of the button's own title).
    std::shared_ptr<ui::Label> titleLabel;
};
