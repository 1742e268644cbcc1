#pragma once

// The keys that reach windows rather than boxes, for every program:
// - F10 opens the main window's menu (its first menu), as Alt does;
// - Ctrl+F6 / Ctrl+Shift+F6 go to the next / previous document window;
// - in a window with pages, Ctrl+Tab / Ctrl+PageDown and Ctrl+Shift+Tab /
//   Ctrl+PageUp change the page the focus is on, instead of the document
//   area raising another window;
// - Enter on a focused tool button (a picture button of the navigation
//   panel, a command) presses it, as Space does.
// Installed once by focus_way::install.
namespace window_keys {

void install();

} // namespace window_keys
