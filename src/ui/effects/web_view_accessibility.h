#pragma once

class QQuickItem;

// Where assistive technology finds a web view's page. Qt WebEngine 6.4 gives every node of a page
// its extents from the web view's corner as if the view stood at the window's corner (so a node is
// reported above and left of where it is drawn by as much as the view lies inside the window), and
// the view's own node has no extents at all. Once a view is adopted, the view's node and every
// node of its page that assistive technology reaches are interfaces of ours over the engine's,
// which report the view's place on the screen, a page node's extents, its text's character boxes
// and the point a node is looked up at where the page draws them (as the view maps them: scaled
// and moved with it), the view's states (a view that cannot be seen hides its page), and the
// rest as the engine's nodes do. A node the page tells of (focus, text and state changes) is
// wrapped before assistive technology hears of it. GUI thread.
namespace WebViewAccessibility {

// Makes `view` (a QQuickWebEngineView) and its page report their places on the screen; adopting
// it again changes nothing.
void adopt(QQuickItem *view);

} // namespace WebViewAccessibility
