#pragma once

#include "platform/views/button.h"
#include "platform/views/font.h"
#include "platform/views/styled_text.h"
#include "platform/views/view.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// A button laid over one line of a link in a rich text label.
class QOVARichTextLinkButton : public ui::Button {
public:
    explicit QOVARichTextLinkButton(const ui::Rect& frame);

    QString URL;            // the link's absolute address
    int GUID = 0;           // the same for every button of one link
    ui::Size minimumHitSize; // touches count within this size around the centre

    bool pointInside(ui::Point point, const ui::Event* event) const override;
};

// Text that users write (comments, chat and feedback messages), shown with
// its emoticon codes ("[name]") as small pictures, its web addresses as
// coloured links that open through the app's link router, and its line
// breaks as breaks.
//
// The conversion is a class operation, safe from any thread, so that a
// record prepares its styled text once when it is built and a row only hands
// it to the label. User text is always shown as text: markup characters in it
// are escaped, and each detected address becomes one link exactly where it
// stands.
class QOVARichTextLabel : public ui::View {
public:
    QOVARichTextLabel();
    explicit QOVARichTextLabel(const ui::Rect& frame);

    // Converts the text with font and textColorStr and shows it.
    void setText(const QString& text);
    // Shows a prepared styled text as it is; originText becomes `text`.
    void setWithAttributedString(const std::shared_ptr<const ui::StyledText>& styled, const QString& text);
    const std::shared_ptr<const ui::StyledText>& attributedString() const { return attributed_; }

    // How many lines show (0: all that fit the height).
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);

    // The buttons over the links, as laid out now.
    std::vector<std::shared_ptr<QOVARichTextLinkButton>> linkButtons() const;
    // Opens the button's address through the link router, or hands it to
    // linkHandler when one is set.
    void linkPushed(QOVARichTextLinkButton& button);
    std::function<void(const QString& url)> linkHandler;

    ui::Size sizeThatFits(ui::Size size) const override;
    ui::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void draw(QPainter& painter, const ui::Rect& rect) override;

    QString originText;
    ui::Font font;                                    // used by setText
    QString textColorStr = QStringLiteral("rgb(0, 0, 0)"); // used by setText

    // The styled text of a user text, or null for an empty text. Colours are
    // CSS colours; an empty link colour gives the pink #EF717F. Any thread.
    static std::shared_ptr<const ui::StyledText> createAttributedStringFromString(
        const QString& text, const ui::Font& font, const QString& textColor, const QString& linkColor = QString());
    // The markup the conversion makes of a text (escaped text, links,
    // emoticon pictures, breaks, in one paragraph).
    static QString htmlFromString(const QString& text, const ui::Font& font, const QString& textColor,
                                  const QString& linkColor = QString());
    // The emoticon table (name -> {"pic", "sort"}), read once from the
    // resources; null when it is missing or unreadable. Any thread.
    static std::shared_ptr<const QVariantMap> getEmotions();
    // Puts another table in place of the resources' one (null: none).
    static void useEmotions(std::shared_ptr<const QVariantMap> table);
    // The markup of one link, in the link colour (#EF717F when empty).
    static QString createHTMLStrWithLink(const QString& link, const QString& linkColor = QString());
    // The text with a blank between non-Chinese text and Chinese text right
    // after it (so that an address never runs into the text after it).
    static QString insertEmojiBlankWithString(const QString& text);

    // Makes the conversion core's rich-text builder, so that records keep
    // their styled texts.
    static void install();

private:
    void removeLinkButtons();

    std::shared_ptr<const ui::StyledText> attributed_;
    int numberOfLines_ = 0;
    std::vector<std::weak_ptr<QOVARichTextLinkButton>> buttons_;
    struct ButtonsKey {
        const ui::StyledText* text;
        double width, height;
        int lines;
        friend bool operator==(const ButtonsKey&, const ButtonsKey&) = default;
    };
    std::optional<ButtonsKey> buttonsKey_;
};
