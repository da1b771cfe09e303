#pragma once

// A button that floats over a scroll view's content (the cart button of the
// goods and outfit details and of a theme's page) and the content under it:
//
// - room under the content: the bottom content inset that lets the content's
//   last row scroll up clear of the button, so that nothing of it stays
//   hidden under the button;
// - the controls of the content kept in sight: while the button lies over a
//   button of the content (a like button on a picture, a tab; not a row as
//   wide as the screen, which stays usable beside it), the
//   floating button steps aside, faded out and taking no touches, and comes
//   back once the content moved on. So a floating button never covers a
//   button, whatever the screen's width and wherever the content stands.

#include <vector>

namespace ui {
class ScrollView;
class View;
} // namespace ui

// Gives `scroll` at least the bottom inset `button`, as it stands now, asks
// for (none when the button lies above or beside the view's lower end).
void leaveRoomForFloatingButton(ui::ScrollView& scroll, const ui::View& button);

// Fades `button` out (and back in) by whether it lies over a control of
// `scroll`'s content that shows and takes touches, or over one of `alsoAvoid`
// (views of the screen the button must not cover either, buttons or not).
// The screen calls it whenever the content moved or changed: from
// scrollViewDidScroll and after a reload (the content is laid out first).
void keepFloatingButtonOffControls(ui::ScrollView& scroll, ui::View& button,
                                   const std::vector<const ui::View*>& alsoAvoid = {});

// Whether `button`, where it stands now, lies over what
// keepFloatingButtonOffControls keeps it off (for the screens' tests).
bool floatingButtonCoversControls(ui::ScrollView& scroll, const ui::View& button,
                                  const std::vector<const ui::View*>& alsoAvoid = {});
