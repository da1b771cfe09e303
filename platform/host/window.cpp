/*
 * Hosts a view tree in a Qt raster window sized to the device's screen. The left mouse button
 * becomes touch 0 through a TouchDispatcher, and the wheel becomes scrolling. Key presses go first
 * to the shake chord, then to a KeyInput responder, then to text editing on a TextInput responder.
 * Input method events and queries are bridged to the first responder, but only when that responder
 * lives in this window's tree. repaint() schedules a frame and also refreshes the input method;
 * paintEvent keeps asking for frames while animations run.
 */
#include "platform/host/window.h"

#include "platform/views/motion.h"

#include "platform/device/device_info.h"
#include "platform/views/keyboard.h"
#include "platform/views/painting.h"
#include "platform/views/scroll_view.h"
#include "platform/views/text_view.h"
#include "platform/views/touch_dispatcher.h"
#include "platform/views/view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace host {

Window::Window(std::shared_ptr<ui::View> root)
{
    const device::Info info = device::info();
    // Starts at the device info's screen size, rounded to whole pixels.
    resize(int(std::lround(info.screenWidth)), int(std::lround(info.screenHeight)));
    setTitle(QStringLiteral("QOVA"));
    setRootView(std::move(root));
}

void Window::driveApplicationState()
{
    // Connects only once, however often it is called.
    if (drivesApplicationState_)
        return;
    drivesApplicationState_ = true;
    auto follow = [this] { device::setApplicationState(applicationStateNow()); };
    connect(this, &QWindow::activeChanged, this, follow);
    connect(this, &QWindow::visibleChanged, this, follow);
    connect(this, &QWindow::windowStateChanged, this, follow);
}

device::ApplicationState Window::applicationStateNow() const
{
    // Hidden or minimized counts as Background; visible but unfocused counts as Inactive.
    if (!isVisible() || (windowStates() & Qt::WindowMinimized))
        return device::ApplicationState::Background;
    return isActive() ? device::ApplicationState::Active : device::ApplicationState::Inactive;
}

Window::~Window()
{
    // The listener captures this, so it is removed before the window goes away.
    if (root_)
        root_->setDisplayListener(nullptr);
}

void Window::setRootView(std::shared_ptr<ui::View> root)
{
    // Touches in the old tree are cancelled before its dispatcher is dropped, so no gesture is
    // left half-finished.
    if (touches_)
        touches_->cancelAll();
    if (root_)
        root_->setDisplayListener(nullptr);
    root_ = std::move(root);
    touches_.reset();
    if (root_) {
        touches_ = std::make_unique<ui::TouchDispatcher>(root_);
        // Captures this; the listener is cleared again when the root is replaced or the window is
        // destroyed.
        root_->setDisplayListener([this] { repaint(); });
        // Gives the new root the window's current size.
        fitRoot();
    }
    repaint();
}

void Window::repaint()
{
    // Set here and cleared by paintEvent once the frame is drawn.
    repaintPending_ = true;
    update();
    // The responder, its caret or its text may have changed with the tree.
    updateInputMethod();
}

void Window::fitRoot()
{
    if (root_)
        root_->setFrame({{0, 0}, {double(width()), double(height())}});
}

void Window::paintTree(QPainter& painter)
{
    if (!root_) {
        // With no root, the whole window shows white.
        painter.fillRect(QRectF(0, 0, width(), height()), Qt::white);
        return;
    }
    root_->layoutIfNeeded();
    // What the root leaves uncovered shows white.
    if (painter.opacity() < 1 || !ui::coversArea(*root_, painter.combinedTransform(), ui::visibleArea(painter), true))
        painter.fillRect(QRectF(0, 0, width(), height()), Qt::white);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    ui::paintViewContents(*root_, painter, true);
}

QImage Window::grabFrame()
{
    const double ratio = devicePixelRatio();
    // Sized in device pixels (a 400-wide window at ratio 2 gives 800), and the ratio set on the
    // image lets the painter work in window coordinates.
    QImage image(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    paintTree(painter);
    painter.end();
    return image;
}

void Window::paintEvent(QPaintEvent*)
{
    const ui::FrameOnScreen onScreen;
    QPainter painter(this);
    paintTree(painter);
    painter.end();
    // Counts the frames actually painted.
    ++frames_;
    repaintPending_ = false;
    // Running animations need the next frame too.
    if (root_ && root_->hasRunningAnimations())
        repaint();
}

void Window::resizeEvent(QResizeEvent*)
{
    fitRoot();
}

void Window::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !touches_)
        return;
    // A click in the top strip of height kStatusBarHeight scrolls the tree to the top and never
    // becomes a touch.
    if (event->position().y() < kStatusBarHeight) {
        ui::ScrollView::scrollToTopInTree(*root_);
        return;
    }
    // pressed_ gates move and release, so hovering without the button held is not forwarded.
    pressed_ = true;
    // The mouse is always touch 0.
    touches_->touchBegan(0, {event->position().x(), event->position().y()});
}

void Window::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !touches_)
        return;
    touches_->touchMoved(0, {event->position().x(), event->position().y()});
}

void Window::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_ || !touches_)
        return;
    pressed_ = false;
    touches_->touchEnded(0, {event->position().x(), event->position().y()});
}

void Window::wheelEvent(QWheelEvent* event)
{
    if (!touches_)
        return;
    double dx = 0, dy = 0;
    // Pixel deltas, when given, are used as they are; otherwise angle deltas come in units of 120
    // per wheel notch, so one notch (angleDelta.y = -120) gives dy = kWheelStep. Both axes are
    // negated.
    if (!event->pixelDelta().isNull()) {
        dx = -event->pixelDelta().x();
        dy = -event->pixelDelta().y();
    } else {
        dx = -event->angleDelta().x() / 120.0 * kWheelStep;
        dy = -event->angleDelta().y() / 120.0 * kWheelStep;
    }
    touches_->scrollWheel({event->position().x(), event->position().y()}, dx, dy);
}

bool Window::shakeKey(QKeyEvent* event, bool pressed)
{
    // Ctrl+Shift+M held is a shake of the device; Esc while held cancels it.
    const bool chord = event->key() == Qt::Key_M
        && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == (Qt::ControlModifier | Qt::ShiftModifier);
    // Extra modifiers besides Ctrl and Shift do not stop the chord. Auto-repeated presses are
    // swallowed without starting the shake again.
    if (pressed && chord) {
        if (!event->isAutoRepeat() && !shaking_) {
            shaking_ = true;
            ui::Motion::began();
        }
        return true;
    }
    // While no shake is running, every other key falls through.
    if (!shaking_)
        return false;
    if (pressed && event->key() == Qt::Key_Escape) {
        shaking_ = false;
        ui::Motion::cancelled();
        return true;
    }
    // Only M's release ends the shake, whether or not Ctrl and Shift are still held.
    if (!pressed && event->key() == Qt::Key_M && !event->isAutoRepeat()) {
        shaking_ = false;
        ui::Motion::ended();
        return true;
    }
    return false;
}

void Window::keyReleaseEvent(QKeyEvent* event)
{
    if (shakeKey(event, false))
        return;
    // A KeyInput responder gets the key first; if it declines, the base class handles it.
    if (ui::KeyInput* keys = keyInput(); keys && keys->keyEvent(*event))
        return;
    QRasterWindow::keyReleaseEvent(event);
}

ui::KeyInput* Window::keyInput() const
{
    auto responder = ui::View::currentFirstResponder();
    auto* keys = dynamic_cast<ui::KeyInput*>(responder.get());
    // Text inputs are left out here so their keys reach editingKey instead.
    if (!keys || !root_ || dynamic_cast<ui::TextInput*>(responder.get()))
        return nullptr;
    auto top = responder;
    // Climbs to the top of the responder's tree to check that the tree is this window's root.
    while (auto up = top->superview())
        top = up;
    return top == root_ ? keys : nullptr;
}

ui::TextInput* Window::textInput() const
{
    auto responder = ui::View::currentFirstResponder();
    auto* input = dynamic_cast<ui::TextInput*>(responder.get());
    if (!input || !root_)
        return nullptr;
    // Only a responder in this window's tree.
    auto top = responder;
    while (auto up = top->superview())
        top = up;
    return top == root_ ? input : nullptr;
}

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator;
}

// The next or previous boundary of `type` from `position` (a whole
// character, emoji and combining marks included, or a word).
int stepBy(const QString& text, int position, bool forward, QTextBoundaryFinder::BoundaryType type)
{
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(position);
    if (type == QTextBoundaryFinder::Word) {
        // Words: to the end of the next word, or the start of the previous one.
        for (;;) {
            // Word boundaries that are not a word's end (going forward) or its start (going back)
            // are skipped. In "ab cd", forward from 0 stops at 2, and forward from 2 skips 3 and
            // stops at 5; backward from 5 stops at 3.
            const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
            // With no boundary left, the caret goes to the text's end or start.
            if (next < 0)
                return forward ? int(text.size()) : 0;
            const auto reasons = finder.boundaryReasons();
            if (forward ? reasons.testFlag(QTextBoundaryFinder::EndOfItem)
                        : reasons.testFlag(QTextBoundaryFinder::StartOfItem))
                return int(next);
        }
    }
    const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    // Grapheme steps keep emoji sequences and combining marks whole.
    return next < 0 ? (forward ? int(text.size()) : 0) : int(next);
}

// The start or end of the line (between line breaks) holding `position`.
int lineEdge(const QString& text, int position, bool end)
{
    if (end) {
        // The end stops on the line break itself; the start stops just after the preceding one.
        while (position < text.size() && !isLineBreak(text.at(position)))
            ++position;
        return position;
    }
    while (position > 0 && !isLineBreak(text.at(position - 1)))
        --position;
    return position;
}

} // namespace

bool Window::editingKey(ui::TextInput& input, QKeyEvent* event)
{
    const QString& text = input.text();
    const int size = int(text.size());
    const ui::TextRange selection = input.selectedRange();

    if (event->matches(QKeySequence::SelectAll)) {
        input.setSelectedRange({0, size});
        return true;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        // Secure fields never reach the clipboard, and cut deletes only from editable fields. The
        // keys are consumed even when nothing is selected.
        if (selection.length > 0 && !input.isSecureTextEntry()) {
            QGuiApplication::clipboard()->setText(text.mid(selection.location, selection.length));
            if (event->matches(QKeySequence::Cut) && input.isEditable())
                input.deleteBackward();
        }
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard()->text();
        if (!pasted.isEmpty())
            input.insertText(pasted);
        return true;
    }
    if (event->matches(QKeySequence::Delete)) {
        // Forward delete with no selection first selects the next whole character, so
        // deleteBackward removes that character.
        if (selection.length == 0 && selection.location < size) {
            const int next = stepBy(text, selection.location, true, QTextBoundaryFinder::Grapheme);
            input.setSelectedRange({selection.location, next - selection.location});
        }
        input.deleteBackward();
        return true;
    }

    // Caret moves; with shift the selection grows from where it started.
    struct Move {
        QKeySequence::StandardKey move, select;
        int kind; // 0 character, 1 word, 2 line edge, 3 text edge, 4 line up or down
        bool forward;
    };
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, 0, true},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, 0, false},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, 1, true},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, 1, false},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, 2, true},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, 2, false},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, 3, true},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, 3, false},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, 4, true},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, 4, false},
    };
    for (const Move& m : moves) {
        const bool selecting = event->matches(m.select);
        if (!selecting && !event->matches(m.move))
            continue;
        // A composition in progress is ended before the caret moves.
        if (input.markedTextRange())
            input.unmarkText();
        // The anchor stays while the selection is the one the keys made.
        if (selectionAnchor_ < 0 || !(keySelection_ == selection))
            selectionAnchor_ = m.forward ? selection.location : selection.end();
        const int anchor = std::clamp(selectionAnchor_, 0, size);
        // focus is the moving end, the edge that is not the anchor. With {2,3} and Shift+Right,
        // the anchor is 2, focus 5, and the result {2,4}. Shift+Left then gives {2,3}, {2,2},
        // {2,1}, {2,0}, then {1,1}, crossing the anchor.
        const int focus = anchor == selection.location ? selection.end() : selection.location;
        int to = focus;
        // A plain Left or Right with a selection collapses it to that edge instead of stepping.
        if (!selecting && selection.length > 0 && m.kind == 0) {
            to = m.forward ? selection.end() : selection.location; // collapses the selection
        } else {
            switch (m.kind) {
            case 0: to = stepBy(text, focus, m.forward, QTextBoundaryFinder::Grapheme); break;
            case 1: to = stepBy(text, focus, m.forward, QTextBoundaryFinder::Word); break;
            case 2: to = lineEdge(text, focus, m.forward); break;
            case 3: to = m.forward ? size : 0; break;
            // Moving up or down a line relies on the input's own layout.
            default: to = input.positionByLines(focus, m.forward ? 1 : -1); break;
            }
        }
        const ui::TextRange range = selecting ? ui::TextRange{std::min(anchor, to), std::abs(to - anchor)}
                                              : ui::TextRange{to, 0};
        input.setSelectedRange(range);
        // Reads back what the input actually holds, so the next key's comparison matches it.
        keySelection_ = input.selectedRange();
        // Outside a Shift selection, the anchor is dropped.
        selectionAnchor_ = selecting ? anchor : -1;
        return true;
    }

    switch (event->key()) {
    case Qt::Key_Backspace:
        input.deleteBackward();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        input.insertText(QStringLiteral("\n"));
        return true;
    default:
        break;
    }
    // Only text whose first code point is printable is inserted; control characters go to the base
    // class.
    if (!event->text().isEmpty() && QChar::isPrint(event->text().toUcs4().value(0))) {
        input.insertText(event->text());
        return true;
    }
    return false;
}

void Window::keyPressEvent(QKeyEvent* event)
{
    if (shakeKey(event, true))
        return;
    if (ui::KeyInput* keys = keyInput(); keys && keys->keyEvent(*event))
        return;
    ui::TextInput* input = textInput();
    if (!input || !editingKey(*input, event)) {
        QRasterWindow::keyPressEvent(event);
        return;
    }
    // The input method learns of each edit the keys made.
    updateInputMethod();
}

void Window::inputMethodEvent(QInputMethodEvent* event)
{
    ui::TextInput* input = textInput();
    // Ignoring the event leaves it to Qt when no editable field in this tree has focus.
    if (!input || !input->isEditable()) {
        event->ignore();
        return;
    }
    // Holds on to the responder for the rest of the event, even if an edit changes it.
    auto keep = ui::View::currentFirstResponder();
    const QString preedit = event->preeditString();
    const bool hadMarked = input->markedTextRange().has_value();
    // What the commit replaces besides the composing text (an input method
    // that corrects the text around the caret).
    if (!hadMarked && (event->replacementLength() > 0 || event->replacementStart() != 0)) {
        const int size = int(input->text().size());
        const int start = std::clamp(input->selectedRange().location + int(event->replacementStart()), 0, size);
        const int length = std::clamp(int(event->replacementLength()), 0, size - start);
        input->setSelectedRange({start, length});
    }
    // The commit replaces the marked text, or else the selection.
    if (!event->commitString().isEmpty())
        input->insertText(event->commitString());
    else if (preedit.isEmpty() && input->markedTextRange())
        input->setMarkedText(QString(), {}); // the composition was given up

    // The caret sits at the end of the preedit unless a Cursor attribute places it, clamped into
    // the preedit.
    int cursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            cursor = std::clamp(a.start, 0, int(preedit.size()));
    }
    if (!preedit.isEmpty())
        input->setMarkedText(preedit, {cursor, 0});
    // A selection the input method asks for (absolute positions).
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        // A Selection attribute is honoured only when not composing. A negative length is
        // normalized: start 8, length -3 selects {5,3}.
        if (a.type == QInputMethodEvent::Selection && preedit.isEmpty()) {
            const int from = std::min(a.start, a.start + a.length);
            input->setSelectedRange({from, std::abs(a.length)});
        }
    }
    event->accept();
    updateInputMethod();
}

void Window::inputMethodQuery(QInputMethodQueryEvent* event)
{
    ui::TextInput* input = textInput();
    const Qt::InputMethodQueries queries = event->queries();
    // ImEnabled is answered even when there is no field, so the input method learns that typing is
    // off.
    if (queries & Qt::ImEnabled)
        event->setValue(Qt::ImEnabled, input != nullptr && input->isEditable());
    if (!input) {
        event->accept();
        return;
    }
    const QString& text = input->text();
    const ui::TextRange selection = input->selectedRange();
    const std::optional<ui::TextRange> marked = input->markedTextRange();
    // The input method's view of the text leaves out what it is composing.
    QString surrounding = text;
    int cursor = selection.end(), anchor = selection.location;
    if (marked) {
        // With "abXYcd" and "XY" marked at {2,2}, the input method sees "abcd" with the caret and
        // anchor at 2.
        surrounding.remove(marked->location, marked->length);
        cursor = anchor = marked->location;
    }
    const bool secure = input->isSecureTextEntry();
    auto* view = dynamic_cast<ui::View*>(input);
    if (queries & Qt::ImCursorRectangle) {
        // The root fills the window from its origin, so root coordinates serve as window
        // coordinates here.
        ui::Rect caret = input->caretRectForPosition(selection.end());
        if (view)
            caret = view->convertRectTo(caret, root_.get());
        event->setValue(Qt::ImCursorRectangle,
                        QRectF(caret.origin.x, caret.origin.y, caret.size.width, caret.size.height));
    }
    if (queries & Qt::ImSurroundingText)
        event->setValue(Qt::ImSurroundingText, secure ? QString() : surrounding);
    if (queries & Qt::ImCursorPosition)
        event->setValue(Qt::ImCursorPosition, secure ? 0 : cursor);
    if (queries & Qt::ImAnchorPosition)
        event->setValue(Qt::ImAnchorPosition, secure ? 0 : anchor);
    if (queries & Qt::ImCurrentSelection)
        event->setValue(Qt::ImCurrentSelection,
                        secure || marked ? QString() : text.mid(selection.location, selection.length));
    if (queries & Qt::ImHints) {
        Qt::InputMethodHints hints = Qt::ImhNone;
        if (secure)
            hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
        // Only text views are flagged as multi-line.
        if (dynamic_cast<ui::TextView*>(input))
            hints |= Qt::ImhMultiLine;
        event->setValue(Qt::ImHints, int(hints));
    }
    event->accept();
}

void Window::updateInputMethod()
{
    ui::TextInput* input = textInput();
    auto responder = input ? ui::View::currentFirstResponder() : nullptr;
    QInputMethod* method = QGuiApplication::inputMethod();
    const bool focused = QGuiApplication::focusWindow() == this;
    // A different responder, or none, drops the key-selection anchor and, when this window has
    // focus, resets the input method and re-queries everything.
    if (responder != inputResponder_.lock()) {
        // Another field: what was composed elsewhere is dropped, and the
        // input method learns whether text can be typed at all.
        inputResponder_ = responder;
        selectionAnchor_ = -1;
        if (focused) {
            method->reset();
            method->update(Qt::ImQueryAll);
        }
    } else if (input
               && (!(input->selectedRange() == inputSelection_) || input->markedTextRange() != inputMarked_
                   || input->text().size() != inputLength_)) {
        if (focused)
            method->update(Qt::ImQueryInput);
    }
    // Snapshot that the next call compares against.
    if (input) {
        inputSelection_ = input->selectedRange();
        inputMarked_ = input->markedTextRange();
        inputLength_ = input->text().size();
    }
}

bool Window::event(QEvent* event)
{
    switch (event->type()) {
    // QWindow has no dedicated handlers for input method events, so they are routed here.
    case QEvent::InputMethod:
        inputMethodEvent(static_cast<QInputMethodEvent*>(event));
        return true;
    case QEvent::InputMethodQuery:
        inputMethodQuery(static_cast<QInputMethodQueryEvent*>(event));
        return true;
    case QEvent::Hide:
        // A window hidden with the button down ends the finger.
        if (pressed_ && touches_) {
            pressed_ = false;
            touches_->cancelAll();
        }
        break;
    default:
        break;
    }
    return QRasterWindow::event(event);
}

} // namespace host
