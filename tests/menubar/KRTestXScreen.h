/*
 * Connects to an X server over XCB as a client of its own and reads back what is on one screen.
 * The constructor opens the connection and finds the screen; the queries then send a request and
 * block for its reply, so an answer is the server's state at that moment and nothing is cached.
 * Listing windows walks the tree recursively and fills in one record per window, and the class
 * filter works on that list. Check isValid() first: the queries that start from the root window
 * dereference the screen pointer, which stays null when the connection fails.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <cstdlib>

// A look at an X server from outside the programs on it: its windows with their place on the
// screen and their class, and pictures of the screen.
class KRTestXScreen {
public:
    struct Window {
        xcb_window_t id = 0;
        xcb_window_t parent = 0;
        QRect geometry;
        QString className;
        bool viewable = false;
        bool overrideRedirect = false;
    };

    explicit KRTestXScreen(const QString& display) {
        // xcb_connect returns a connection object even on failure, with the error stored in it, so
        // the destructor can disconnect in both cases. The screen number comes from the display
        // string: ":1.0" gives 0.
        connection_ = xcb_connect(display.toLocal8Bit().constData(), &screenNumber_);
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // XCB offers the screens as an iterator without an index, so it is stepped screenNumber_
        // times.
        for (int i = 0; i < screenNumber_ && roots.rem > 0; ++i) {
            xcb_screen_next(&roots);
        }
        screen_ = roots.data;
    }
    ~KRTestXScreen() { xcb_disconnect(connection_); }
    KRTestXScreen(const KRTestXScreen&) = delete;
    KRTestXScreen& operator=(const KRTestXScreen&) = delete;

    bool isValid() const { return screen_ != nullptr; }
    QRect rootGeometry() const {
        return QRect(0, 0, screen_->width_in_pixels, screen_->height_in_pixels);
    }

    xcb_window_t root() const { return screen_->root; }

    // Whether a system tray has taken the screen's tray selection.
    bool hasSystemTray() const {
        const QByteArray name =
            QByteArrayLiteral("_NET_SYSTEM_TRAY_S") + QByteArray::number(screenNumber_);
        // The 0 asks the server to create the atom if it is missing, so a reply says nothing about
        // a tray; that is decided by whether the selection has an owner.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr);
        if (!atom) {
            return false;
        }
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
        return owned;
    }

    // Every window under the root, parents before their children.
    QList<Window> windows() const {
        QList<Window> found;
        // The root itself is not in the list, just its descendants.
        collect(screen_->root, found);
        return found;
    }

    // The viewable windows of the class (the second WM_CLASS string).
    QList<Window> viewableWindows(const QString& className) const {
        QList<Window> matching;
        for (const Window& window : windows()) {
            // An empty geometry is also what describe() leaves when a window vanished before it
            // could be measured.
            if (window.viewable && window.className == className && !window.geometry.isEmpty()) {
                matching.append(window);
            }
        }
        return matching;
    }

    // The area is clipped because the server refuses an image request that reaches outside the
    // root window. A refused request gives a null image.
    QImage grab(const QRect& area) const {
        const QRect clipped = area.intersected(rootGeometry());
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                          static_cast<int16_t>(clipped.x()), static_cast<int16_t>(clipped.y()),
                          static_cast<uint16_t>(clipped.width()),
                          static_cast<uint16_t>(clipped.height()), ~0u),
            nullptr);
        if (!reply) {
            return QImage();
        }
        // Reads the reply as four bytes a pixel with no padding between rows, so the root must
        // have a 32-bit pixel layout. This QImage merely points into the reply, hence the deep
        // copy before the reply is freed.
        const QImage image(xcb_get_image_data(reply), clipped.width(), clipped.height(),
                           clipped.width() * 4, QImage::Format_RGB32);
        QImage copy = image.copy();
        std::free(reply);
        return copy;
    }

private:
    // Depth first: a window is appended before the call that adds its children. A window destroyed
    // since it was listed gives no tree and ends that branch.
    void collect(xcb_window_t parent, QList<Window>& found) const {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr);
        if (!tree) {
            return;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            Window window = describe(children[i]);
            window.parent = parent;
            found.append(window);
            collect(children[i], found);
        }
        std::free(tree);
    }

    Window describe(xcb_window_t id) const {
        Window window;
        window.id = id;
        // A reply is null if the window has gone meanwhile; the fields it would have filled keep
        // their defaults. Viewable means that the window and all its ancestors are mapped.
        if (auto* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, id), nullptr)) {
            window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            window.overrideRedirect = attributes->override_redirect;
            std::free(attributes);
        }
        if (auto* geometry =
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr)) {
            // The geometry reply places a window relative to its parent, so its origin is
            // translated to the root: a borderless child at 10,10 in a window at 100,50 comes out
            // at 110,60.
            if (auto* origin = xcb_translate_coordinates_reply(
                    connection_, xcb_translate_coordinates(connection_, id, screen_->root, 0, 0),
                    nullptr)) {
                window.geometry =
                    QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
                std::free(origin);
            }
            std::free(geometry);
        }
        if (auto* property = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                nullptr)) {
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(property)),
                                   xcb_get_property_value_length(property));
            // WM_CLASS holds two strings, each ended by a null byte: the instance, then the class.
            // Index 1 is the class, and value() gives an empty string when it is missing.
            window.className = QString::fromLocal8Bit(value.split('\0').value(1));
            std::free(property);
        }
        return window;
    }

    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    xcb_screen_t* screen_ = nullptr;
};
