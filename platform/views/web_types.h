#pragma once

// What the web page view and the web engine's library both speak of.

namespace ui {

// How a navigation came about. Typed: a load by the app's code
// (loadRequest); Redirect: the server or the page sent the navigation before
// on elsewhere; LinkClicked also stands for a page's request for a new
// window (a link with a target, window.open), which loads in the same view.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other, Typed, Redirect };

// A page's own dialogs (alert, confirm, prompt).
enum class WebDialogKind { Alert, Confirm, Prompt };

// Where a script runs: in the page's own script world (it sees and calls the
// page's functions), or in a world of its own that shares only the document
// (the page cannot redefine what the script calls).
enum class ScriptWorld { Page, Isolated };

} // namespace ui
