/*
 * Shows one pop-up at a time over a dimming black mask on the key window, and builds the
 * height-and-weight form that is one such pop-up. defaultCenter holds the current pop-up, a lazily
 * made mask and a count of shows; popViewWithPopView adds the mask and then the pop-up, replacing
 * an earlier one, and hidePopViewWithAnimation removes the pop-up at once and fades the mask out.
 * The show count lets a fade that ends after a newer show leave the mask in place. The form checks
 * its two number fields and passes their texts to its delegate only when both are in range.
 */
#include "ui/QOVAPopViewCenter.h"

#include "core/ZNExtended.h"
#include "platform/device/device_info.h"
#include "platform/views/animation.h"
#include "platform/views/button.h"
#include "platform/views/delegate.h"
#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "platform/views/window.h"

#include <limits>

QOVAPopViewCenter& QOVAPopViewCenter::defaultCenter()
{
    static QOVAPopViewCenter* center = new QOVAPopViewCenter(); // lives as long as the process
    return *center;
}

std::shared_ptr<ui::View> QOVAPopViewCenter::maskView()
{
    // Made on first use and dropped after a completed hide, so it takes the screen size at the
    // time it is made.
    if (!maskView_) {
        const device::Info screen = device::info();
        maskView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {screen.screenWidth, screen.screenHeight}});
        maskView_->setBackgroundColor(ui::Color::black());
        maskView_->setAlpha(0);
    }
    return maskView_;
}

void QOVAPopViewCenter::popViewWithPopView(const std::shared_ptr<ui::View>& view, int animation)
{
    auto window = ui::Window::keyWindow();
    if (!window || !view)
        return;
    // Raised on each show so that a pending hide can tell a newer show happened during its fade.
    ++shows_;
    auto mask = maskView();
    // The mask is added before the pop-up, so the pop-up lies over it.
    window->addSubview(mask);
    // Only a different earlier pop-up is removed; the same view shown again is not taken off
    // first.
    if (popView_ && popView_ != view)
        popView_->removeFromSuperview();
    popView_ = view;
    window->addSubview(view);
    // An animation of 0 dims the mask at once; any other value fades it over kFadeDuration.
    if (animation == 0)
        mask->setAlpha(kMaskAlpha);
    else
        ui::animate(kFadeDuration, [mask] { mask->setAlpha(kMaskAlpha); });
}

// The animation argument is not used: the pop-up always disappears at once and the mask always
// fades.
void QOVAPopViewCenter::hidePopViewWithAnimation(int, std::function<void()> comlition)
{
    if (popView_) {
        popView_->removeFromSuperview();
        popView_.reset();
    }
    auto mask = maskView_;
    // With no mask, as after a completed hide, the completion runs at once, before this call
    // returns.
    if (!mask) {
        if (comlition)
            comlition();
        return;
    }
    // A hide that starts with a count of 3 sees 4 at the end if a pop-up was shown during the
    // fade, and leaves that mask alone; the completion runs either way.
    const quint64 shows = shows_;
    ui::animate(kFadeDuration, [mask] { mask->setAlpha(0); }, [this, mask, shows, comlition](bool) {
        // A show that came during the fade keeps the mask under its pop-up.
        if (shows == shows_ && maskView_ == mask) {
            mask->removeFromSuperview();
            // Dropping the mask means the next show makes a fresh one at alpha 0.
            maskView_.reset();
        }
        if (comlition)
            comlition();
    });
}

std::shared_ptr<HeightWeightPopView> QOVAPopViewFactory::heightWeightPopView()
{
    return std::make_shared<HeightWeightPopView>();
}

namespace {

const ui::Color kBarGrey = ui::Color::white(248.0 / 255);

// The integer a text starts with (blanks skipped, an optional sign, digits),
// 0 when it starts with none; beyond the int range it stops at its ends.
int leadingInt(const QString& text)
{
    // " 170cm" gives 170, "-5" gives -5, "abc" gives 0, and "99999999999" gives INT_MAX as soon as
    // the running value passes it.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    // Only one sign is taken: "+-3" gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Checked after every digit while the value still fits in qint64, so long digit strings
        // cannot overflow it; "-2147483648" also returns INT_MIN here.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

std::shared_ptr<ui::Label> caption(const ui::Rect& frame, const QString& text, ui::TextAlignment alignment)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setText(text);
    label->setTextAlignment(alignment);
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(ui::Color::white(0.6));
    return label;
}

std::shared_ptr<ui::TextField> numberField(const ui::Rect& frame)
{
    auto field = std::make_shared<ui::TextField>(frame);
    field->setFont(ui::Font::systemFont(16));
    // A 10-point empty left view, always shown, pads the text from the border.
    field->setLeftView(std::make_shared<ui::View>(ui::Rect{{0, 0}, {10, 45}}));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setTextAlignment(ui::TextAlignment::Left);
    field->layer().setBorderWidth(1);
    field->layer().setBorderColor(ui::Color::white(0.8));
    // The number pad only shapes the keyboard; confirmAction still parses the texts with
    // leadingInt.
    field->keyboardType = ui::KeyboardType::NumberPad;
    return field;
}

std::shared_ptr<ui::Button> formButton(const ui::Rect& frame, const QString& title, const ui::Color& colour)
{
    auto button = std::make_shared<ui::Button>(frame);
    button->setBackgroundColor(colour);
    button->layer().setCornerRadius(3);
    button->setTitle(title, ui::ControlStates::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    return button;
}

} // namespace

HeightWeightPopView::HeightWeightPopView()
{
    // 70 points narrower than the screen and 4% taller than wide: a 320-point screen gives 250 by
    // 260.
    const double W = device::info().screenWidth - 70, H = W * 1.04;
    setFrame({{0, 0}, {W, H}});
    setBackgroundColor(ui::Color::white());
    // views reads width() and height(), so it must run after setFrame.
    views();
}

void HeightWeightPopView::views()
{
    const double W = width(), H = height();
    auto title = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {W, 45}});
    title->setBackgroundColor(kBarGrey);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::systemFont(15));
    title->setTextColor(ui::Color::black());
    title->setText(QStringLiteral("身高体重设置"));
    addSubview(title);

    // Right under the title, empty until confirmAction finds a bad value.
    warningLabel = std::make_shared<ui::Label>(ui::Rect{{0, title->bottom()}, {W, 10}});
    warningLabel->setBackgroundColor(ui::Color::clear());
    warningLabel->setTextAlignment(ui::TextAlignment::Left);
    warningLabel->setTextColor(ui::Color::red());
    warningLabel->setFont(ui::Font::systemFont(10));
    addSubview(warningLabel);

    // With a 45-point title, the rows start at 65 and at 120 (a 45-point row plus a 10-point gap).
    const double firstRow = title->bottom() + 20, secondRow = firstRow + 45 + 10;
    auto heightCaption = caption({{0, firstRow}, {40, 45}}, QStringLiteral("身高"), ui::TextAlignment::Right);
    // Each row is a 40-point caption, a 10 gap, a 150-point field, a 5 gap and a 40-point unit,
    // 245 points from the left edge whatever the form's width.
    heightInputTextField = numberField({{heightCaption->right() + 10, firstRow}, {150, 45}});
    auto heightUnit = caption({{heightInputTextField->right() + 5, firstRow}, {40, 45}}, QStringLiteral("CM"),
                              ui::TextAlignment::Left);
    auto weightCaption = caption({{0, secondRow}, {40, 45}}, QStringLiteral("体重"), ui::TextAlignment::Right);
    weightInputTextField = numberField({{weightCaption->right() + 10, secondRow}, {150, 45}});
    auto weightUnit = caption({{weightInputTextField->right() + 5, secondRow}, {40, 45}}, QStringLiteral("KG"),
                              ui::TextAlignment::Left);
    for (const auto& v : {std::static_pointer_cast<ui::View>(heightCaption), std::static_pointer_cast<ui::View>(heightInputTextField),
                          std::static_pointer_cast<ui::View>(heightUnit), std::static_pointer_cast<ui::View>(weightCaption),
                          std::static_pointer_cast<ui::View>(weightInputTextField), std::static_pointer_cast<ui::View>(weightUnit)})
        addSubview(v);

    // A 79-point bar fixed to the form's bottom.
    auto bar = std::make_shared<ui::View>(ui::Rect{{0, H - 79}, {W, 79}});
    bar->setBackgroundColor(kBarGrey);
    addSubview(bar);
    // Equal gaps left of, between and right of two 110-point buttons: a width of 250 gives gaps of
    // 10, cancel at x 10 and confirm at x 130.
    const double gap = (W - 220) / 3;
    auto cancel = formButton({{gap, 17}, {110, 45}}, QStringLiteral("取消"), ui::Color::white(0.8));
    auto confirm = formButton({{2 * gap + 110, 17}, {110, 45}}, QStringLiteral("确定"), ui::Color::rgb255(255, 121, 168));
    // The buttons find the form through the bar (the form may not be held by
    // a shared pointer yet).
    auto formOf = [](ui::Control& button) {
        auto bar = button.superview();
        // Null when the button is no longer in a bar inside a form, and the tap then does nothing.
        return std::dynamic_pointer_cast<HeightWeightPopView>(bar ? bar->superview() : nullptr);
    };
    cancel->addAction(ui::ControlEvent::TouchUpInside, [formOf](ui::Control& b) {
        if (auto form = formOf(b))
            form->cancelAction();
    });
    confirm->addAction(ui::ControlEvent::TouchUpInside, [formOf](ui::Control& b) {
        if (auto form = formOf(b))
            form->confirmAction();
    });
    bar->addSubview(cancel);
    bar->addSubview(confirm);
}

void HeightWeightPopView::cancelAction()
{
    // Only tells the delegate; the form does not hide itself.
    if (auto d = ui::answering(thisDelegate, HeightWeightPopViewDelegate::Op::Cancel))
        d->HeightWeightpopViewCancel();
}

void HeightWeightPopView::confirmAction()
{
    // Both texts parse leniently: "170cm" counts as 170, and a text with no leading digits as 0.
    const int height = leadingInt(heightInputTextField->text());
    const int weight = leadingInt(weightInputTextField->text());
    // Missing or non-positive values are reported before the range checks, and only the first
    // failing check's message shows.
    if (height < 1 || weight < 1) {
        warningLabel->setText(QStringLiteral("身高或体重不能为空"));
        return;
    }
    // Height must be 1 to 255 and weight 1 to 500: a height of 256 or a weight of 501 is refused,
    // a weight of 500 passes.
    if (height >= 256) {
        warningLabel->setText(QStringLiteral("你确定你有这么高?"));
        return;
    }
    if (weight > 500) {
        warningLabel->setText(QStringLiteral("请输入正常体重."));
        return;
    }
    // The delegate gets the field texts as typed, not the parsed numbers, so "170cm" is passed on
    // as "170cm".
    QVariantMap values;
    safeSetObject(values, QStringLiteral("height"), heightInputTextField->text());
    safeSetObject(values, QStringLiteral("weight"), weightInputTextField->text());
    if (auto d = ui::answering(thisDelegate, HeightWeightPopViewDelegate::Op::Confirm))
        d->HeightWeightPopViewConfirm(values);
}
