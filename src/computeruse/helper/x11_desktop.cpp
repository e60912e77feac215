#include "computeruse/helper/x11_desktop.h"

#include <QDeadlineTimer>
#include <QThread>

// Xlib's macros (None, Bool, KeyPress, ...) come after every Qt header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

using namespace Qt::StringLiterals;

namespace ComputerUseHelper::X11 {

namespace {

// Windows come and go while we look; a failed request is an absent answer, never the end of the
// process (Xlib's default handler exits).
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

Display *display()
{
    static Display *connection = [] {
        XSetErrorHandler(ignoreErrors);
        return XOpenDisplay(nullptr);
    }();
    return connection;
}

Atom atom(const char *name)
{
    return XInternAtom(display(), name, False);
}

std::optional<unsigned long> cardinalProperty(Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(
            display(), window, property, 0, 1, False, type, &actualType, &format, &count, &remaining, &data)
            != Success
        || !data)
        return std::nullopt;
    std::optional<unsigned long> value;
    if (count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long *>(data);
    XFree(data);
    return value;
}

QString windowTitle(Window window)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display(), window, atom("_NET_WM_NAME"), 0, 4096, False, atom("UTF8_STRING"), &actualType,
            &format, &count, &remaining, &data)
            == Success
        && data) {
        const QString title = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(count));
        XFree(data);
        if (!title.isEmpty())
            return title;
    }
    char *name = nullptr;
    if (XFetchName(display(), window, &name) && name) {
        const QString title = QString::fromLocal8Bit(name);
        XFree(name);
        return title;
    }
    return {};
}

std::optional<qint32> windowPid(Window window)
{
    const std::optional<unsigned long> pid = cardinalProperty(window, atom("_NET_WM_PID"), XA_CARDINAL);
    return pid && *pid > 0 ? std::optional(qint32(*pid)) : std::nullopt;
}

QList<Window> childrenOf(Window window)
{
    Window root = 0;
    Window parent = 0;
    Window *list = nullptr;
    unsigned int count = 0;
    QList<Window> children;
    if (XQueryTree(display(), window, &root, &parent, &list, &count) && list) {
        for (unsigned int i = 0; i < count; ++i)
            children.append(list[i]);
        XFree(list);
    }
    return children;
}

// The client window at or below a top-level (a window manager's frame holds it a level or two down).
std::optional<Window> clientOf(Window window, int depth = 0)
{
    if (windowPid(window))
        return window;
    if (depth >= 3)
        return std::nullopt;
    for (const Window child : childrenOf(window))
        if (const std::optional<Window> client = clientOf(child, depth + 1))
            return client;
    return std::nullopt;
}

std::optional<TopLevel> describe(Window client)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display(), client, &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display(), client, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    TopLevel top;
    top.window = client;
    top.title = windowTitle(client);
    top.frame = QRect(x, y, attributes.width, attributes.height);
    top.pid = windowPid(client).value_or(0);
    XClassHint hint{ nullptr, nullptr };
    if (XGetClassHint(display(), client, &hint)) {
        top.instanceName = QString::fromLocal8Bit(hint.res_name ? hint.res_name : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return top;
}

// The windows of a list property of the root window (_NET_CLIENT_LIST_STACKING), or nothing when
// no window manager keeps it.
std::optional<QList<Window>> rootWindowList(const char *name)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display(), DefaultRootWindow(display()), atom(name), 0, 1 << 16, False, XA_WINDOW,
            &actualType, &format, &count, &remaining, &data)
            != Success
        || !data)
        return std::nullopt;
    QList<Window> windows;
    if (actualType == XA_WINDOW && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            windows.append(reinterpret_cast<Window *>(data)[i]);
    XFree(data);
    return windows;
}

bool isViewable(Window window, XWindowAttributes *attributes)
{
    return XGetWindowAttributes(display(), window, attributes) && attributes->map_state == IsViewable
        && attributes->c_class == InputOutput;
}

std::optional<qint32> pidOfTopLevel(Window window)
{
    const std::optional<Window> client = clientOf(window);
    return client ? windowPid(*client) : std::nullopt;
}

void pauseMs(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// A pixmap's image carries no colour masks: they come from the window's visual.
QImage toImage(XImage *image, const Visual *visual)
{
    if (visual) {
        image->red_mask = visual->red_mask;
        image->green_mask = visual->green_mask;
        image->blue_mask = visual->blue_mask;
    }
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == LSBFirst)
        return QImage(reinterpret_cast<const uchar *>(image->data), image->width, image->height, image->bytes_per_line,
            QImage::Format_RGB32)
            .copy();
    QImage converted(image->width, image->height, QImage::Format_RGB32);
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const unsigned long max = mask >> shift;
        return int(((pixel & mask) >> shift) * 255 / max);
    };
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            converted.setPixel(x, y,
                qRgb(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                    channel(pixel, image->blue_mask)));
        }
    return converted;
}

} // namespace

bool displayAvailable()
{
    return display() != nullptr;
}

QList<TopLevel> topLevels(qint32 pid)
{
    QList<TopLevel> windows;
    if (!display())
        return windows;
    for (const Window window : childrenOf(DefaultRootWindow(display()))) {
        XWindowAttributes attributes;
        if (!isViewable(window, &attributes))
            continue;
        const std::optional<Window> client = clientOf(window);
        if (!client || windowPid(*client) != pid)
            continue;
        if (std::optional<TopLevel> top = describe(*client))
            windows.append(*top);
    }
    return windows;
}

QList<TopLevel> clientWindows()
{
    QList<TopLevel> windows;
    if (!display())
        return windows;
    if (const std::optional<QList<Window>> managed = rootWindowList("_NET_CLIENT_LIST_STACKING")) {
        for (const Window window : *managed)
            if (std::optional<TopLevel> top = describe(window); top && top->pid > 0)
                windows.append(*top);
        return windows;
    }
    for (const Window window : childrenOf(DefaultRootWindow(display()))) {
        XWindowAttributes attributes;
        if (!isViewable(window, &attributes) || attributes.override_redirect)
            continue;
        if (const std::optional<Window> client = clientOf(window))
            if (std::optional<TopLevel> top = describe(*client))
                windows.append(*top);
    }
    return windows;
}

bool stackAbove(unsigned long window, qint32 pid)
{
    if (!display())
        return false;
    std::optional<Window> sibling;
    if (pid > 0) {
        const QList<Window> stack = childrenOf(DefaultRootWindow(display()));
        for (auto top = stack.crbegin(); top != stack.crend() && !sibling; ++top) {
            XWindowAttributes attributes;
            if (*top != window && isViewable(*top, &attributes) && pidOfTopLevel(*top) == pid)
                sibling = *top;
        }
    }
    if (sibling) {
        XWindowChanges changes{};
        changes.sibling = *sibling;
        changes.stack_mode = Above;
        XConfigureWindow(display(), window, CWSibling | CWStackMode, &changes);
    } else {
        XRaiseWindow(display(), window);
    }
    XSync(display(), False);
    return true;
}

bool shapeWindow(unsigned long window, const QImage &mask, int alphaThreshold)
{
    if (!display())
        return false;
    const QImage image = mask.convertToFormat(QImage::Format_ARGB32);
    Region region = XCreateRegion();
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if (qAlpha(row[x]) <= alphaThreshold) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < image.width() && qAlpha(row[x]) > alphaThreshold)
                ++x;
            XRectangle run{ short(from), short(y), static_cast<unsigned short>(x - from), 1 };
            XUnionRectWithRegion(&run, region, region);
        }
    }
    XShapeCombineRegion(display(), window, ShapeBounding, 0, 0, region, ShapeSet);
    XDestroyRegion(region);
    XShapeCombineRectangles(display(), window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XFlush(display());
    return true;
}

std::optional<qint32> pidAt(QPoint point)
{
    if (!display())
        return std::nullopt;
    QList<Window> stack = childrenOf(DefaultRootWindow(display()));
    for (auto window = stack.crbegin(); window != stack.crend(); ++window) {
        XWindowAttributes attributes;
        if (!isViewable(*window, &attributes))
            continue;
        const QRect frame(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width);
        if (frame.contains(point))
            return pidOfTopLevel(*window);
    }
    return std::nullopt;
}

std::optional<qint32> focusedPid()
{
    if (!display())
        return std::nullopt;
    const Window root = DefaultRootWindow(display());
    if (const std::optional<unsigned long> active = cardinalProperty(root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
        active && *active)
        if (const std::optional<qint32> pid = pidOfTopLevel(Window(*active)))
            return pid;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return std::nullopt;
    // Up to the child of the root: the top-level that holds the focus.
    for (Window window = focus; window && window != root;) {
        if (const std::optional<qint32> pid = windowPid(window))
            return pid;
        Window parentRoot = 0;
        Window parent = 0;
        Window *list = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display(), window, &parentRoot, &parent, &list, &count))
            break;
        if (list)
            XFree(list);
        if (parent == root)
            return pidOfTopLevel(window);
        window = parent;
    }
    return std::nullopt;
}

Result<QString> pressKey(const TopLevel &target, unsigned long keysym)
{
    if (!display())
        return fail(u"No X display for key events"_s);
    const KeyCode code = XKeysymToKeycode(display(), KeySym(keysym));
    if (!code)
        return fail(u"The key has no key code on this display"_s);
    if (focusedPid() == target.pid) {
        XTestFakeKeyEvent(display(), code, True, CurrentTime);
        XFlush(display());
        pauseMs(30);
        XTestFakeKeyEvent(display(), code, False, CurrentTime);
        XSync(display(), False);
        return u"xtest"_s;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display(), target.window, &attributes) || !(attributes.all_event_masks & KeyPressMask))
        return fail(u"its window in the background takes no key events sent to it"_s);
    XKeyEvent event{};
    event.display = display();
    event.window = target.window;
    event.root = DefaultRootWindow(display());
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = event.y = 1;
    event.x_root = target.frame.x() + 1;
    event.y_root = target.frame.y() + 1;
    event.same_screen = True;
    event.keycode = code;
    event.state = 0;
    event.type = KeyPress;
    XSendEvent(display(), target.window, True, KeyPressMask, reinterpret_cast<XEvent *>(&event));
    XFlush(display());
    pauseMs(30);
    event.type = KeyRelease;
    XSendEvent(display(), target.window, True, KeyReleaseMask, reinterpret_cast<XEvent *>(&event));
    XSync(display(), False);
    return u"x-send-event"_s;
}

bool clickPointer(QPoint point, const QString &normalizedButton)
{
    if (!display())
        return false;
    const unsigned int button = normalizedButton == "right"_L1 ? 3 : normalizedButton == "middle"_L1 ? 2 : 1;
    XTestFakeMotionEvent(display(), -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(display(), button, True, CurrentTime);
    XTestFakeButtonEvent(display(), button, False, CurrentTime);
    XSync(display(), False);
    return true;
}

bool scrollWheel(const QString &direction, int clicks)
{
    if (!display())
        return false;
    const unsigned int button = direction == "up"_L1 ? 4 : direction == "down"_L1 ? 5 : direction == "left"_L1 ? 6 : 7;
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display(), button, True, CurrentTime);
        XTestFakeButtonEvent(display(), button, False, CurrentTime);
    }
    XSync(display(), False);
    return true;
}

QRect desktopBounds()
{
    if (!display())
        return {};
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display(), DefaultRootWindow(display()), &attributes))
        return {};
    return QRect(0, 0, attributes.width, attributes.height);
}

Result<Capture> captureWindow(const TopLevel &target, int timeoutMs)
{
    if (!display())
        return fail(u"Unable to capture target app window: no X display"_s);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 2;
    const bool composite = XCompositeQueryExtension(display(), &eventBase, &errorBase)
        && XCompositeQueryVersion(display(), &major, &minor) && (major > 0 || minor >= 2);
    if (composite) {
        XCompositeRedirectWindow(display(), target.window, CompositeRedirectAutomatic);
        // The new pixmap holds only what the screen showed; an exposure of the whole window makes
        // the application paint all of it there (its own window background is left alone).
        XClearArea(display(), target.window, 0, 0, 0, 0, True);
    }
    XSync(display(), False);

    XWindowAttributes attributes;
    const Visual *visual = XGetWindowAttributes(display(), target.window, &attributes) ? attributes.visual : nullptr;
    const int width = target.frame.width();
    const int height = target.frame.height();
    const auto grab = [&]() -> QImage {
        Drawable source = target.window;
        Pixmap pixmap = 0;
        if (composite) {
            pixmap = XCompositeNameWindowPixmap(display(), target.window);
            XSync(display(), False);
            source = pixmap;
        }
        XImage *image = XGetImage(display(), source, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (pixmap)
            XFreePixmap(display(), pixmap);
        if (!image)
            return {};
        QImage converted = toImage(image, visual);
        XDestroyImage(image);
        return converted;
    };

    // The application repaints into the pixmap in its own time: the picture is taken once it has
    // had 200 ms and two reads 50 ms apart agree.
    const QDeadlineTimer deadline(timeoutMs);
    const QDeadlineTimer settled(composite ? 200 : 0);
    QImage previous = grab();
    while (composite && !deadline.hasExpired()) {
        pauseMs(50);
        QImage current = grab();
        if (current == previous && !current.isNull() && settled.hasExpired())
            break;
        previous = std::move(current);
    }
    if (previous.isNull()) {
        if (deadline.hasExpired())
            return fail(u"Timed out while capturing target app window"_s);
        return fail(u"Unable to capture target app window: the window's pixels cannot be read"_s);
    }
    return Capture{ previous, composite ? u"window-x11-composite"_s : u"window-x11-getimage"_s };
}

} // namespace ComputerUseHelper::X11
