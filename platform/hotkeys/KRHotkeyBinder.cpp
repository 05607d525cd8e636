/*
 * Registers key combinations with the X server and runs the matching action when one is pressed.
 * The constructor opens the connection, works out the NumLock modifier and hooks the socket to the
 * Qt event loop; binding turns a shortcut into keycodes and grabs each of them in four lock
 * variants. Successful grabs are kept by name in a map, which the event reader searches on every
 * key press. Grabbing and releasing both derive their combinations from the same stored keycodes,
 * modifiers and NumLock mask, so these must not change while a grab is held.
 */
#include "platform/hotkeys/KRHotkeyBinder.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QtCore/QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;

} // namespace

KRHotkeyBinder::KRHotkeyBinder(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    // With neither a name nor DISPLAY there is nothing to connect to; connection_ stays null and
    // every later grab answers NoDisplay.
    if (displayName.isNull() && !std::getenv("DISPLAY")) {
        return;
    }
    xcb_connection_t* connection =
        xcb_connect(displayName.isNull() ? nullptr : name.constData(), nullptr);
    // xcb_connect returns an object even when it fails, so failure is asked for separately and the
    // object still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    // The members are set only after all checks have passed, so a non-null connection_ means root_
    // is valid too. The symbol table has to exist before numLockMask, which looks up keycodes in
    // it.
    connection_ = connection;
    root_ = screens.data->root;
    symbols_ = xcb_key_symbols_alloc(connection_);
    numLock_ = numLockMask();
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &KRHotkeyBinder::readEvents);
}

KRHotkeyBinder::~KRHotkeyBinder() {
    // The notifier goes first because disconnecting closes the descriptor it watches; the symbol
    // table goes before the connection it was made from.
    notifier_.reset();
    if (symbols_) {
        xcb_key_symbols_free(symbols_);
    }
    if (connection_) {
        xcb_disconnect(connection_);
    }
}

std::uint16_t KRHotkeyBinder::numLockMask() const {
    // NumLock sits on whichever modifier the keyboard map gives it; Mod2 on most layouts.
    std::uint16_t mask = XCB_MOD_MASK_2;
    xcb_keycode_t* numLockCodes = xcb_key_symbols_get_keycode(symbols_, kNumLockKeysym);
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (reply && numLockCodes) {
        // The reply is a table of eight rows, one per modifier bit, with perModifier keycodes each
        // and 0 as padding. A NumLock keycode found in row 4 gives 1 << 4 = 16, which is Mod2.
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                for (const xcb_keycode_t* n = numLockCodes; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code) {
                        mask = static_cast<std::uint16_t>(1u << modifier);
                    }
                }
            }
        }
    }
    std::free(reply);
    std::free(numLockCodes);
    return mask;
}

// The server matches a grab's modifiers exactly, so each lock state needs a grab of its own. With
// NumLock on Mod2 the variants are 0, 2, 16 and 18.
std::vector<std::uint16_t> KRHotkeyBinder::lockVariants() const {
    const std::uint16_t caps = XCB_MOD_MASK_LOCK;
    return {0, caps, numLock_, static_cast<std::uint16_t>(caps | numLock_)};
}

// Expects a fresh Grab, since keycodes are appended to it. The action is left for the caller to
// set.
KRHotkeyBinder::Result KRHotkeyBinder::grabKeys(const KRKeyShortcut& shortcut, Grab& grab) {
    if (!connection_) {
        return Result::NoDisplay;
    }
    grab.modifiers = shortcut.modifiers();
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, shortcut.keysym());
    // One symbol can sit on several keys, and each of them is to trigger the shortcut.
    for (const xcb_keycode_t* code = codes; code && *code != XCB_NO_SYMBOL; ++code) {
        grab.keycodes.push_back(*code);
    }
    std::free(codes);
    if (grab.keycodes.empty()) {
        return Result::UnknownKey;
    }
    bool conflict = false;
    for (const std::uint8_t keycode : grab.keycodes) {
        for (const std::uint16_t variant : lockVariants()) {
            xcb_void_cookie_t cookie = xcb_grab_key_checked(
                connection_, 1, root_, static_cast<std::uint16_t>(grab.modifiers | variant),
                keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // The check waits for the server's answer to this one request. Any error counts as a
            // conflict, and the loop goes on; the variants that did succeed are released together
            // afterwards.
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                conflict = true;
                std::free(error);
            }
        }
    }
    if (conflict) {
        ungrab(grab);
        return Result::Taken;
    }
    return Result::Bound;
}

KRHotkeyBinder::Result KRHotkeyBinder::tryBind(const QString& name, const KRKeyShortcut& shortcut,
                                               Action action) {
    // The old grabs go first, so a failed rebind leaves the name unbound instead of on its former
    // shortcut. It also clears the map entry, which emplace would otherwise keep unchanged.
    unbind(name);
    Grab grab;
    grab.action = std::move(action);
    const Result result = grabKeys(shortcut, grab);
    if (result == Result::UnknownKey) {
        std::fprintf(stderr, "Kelvara: the shortcut of %s names a key this keyboard lacks\n",
                     qPrintable(name));
    } else if (result == Result::Taken) {
        std::fprintf(stderr, "Kelvara: the shortcut of %s is taken by another application\n",
                     qPrintable(name));
    } else if (result == Result::Bound) {
        grabs_.emplace(name, std::move(grab));
    }
    return result;
}

KRHotkeyBinder::Result KRHotkeyBinder::probe(const KRKeyShortcut& shortcut) {
    Grab grab;
    const Result result = grabKeys(shortcut, grab);
    // For any other result grabKeys has left nothing to release.
    if (result == Result::Bound) {
        ungrab(grab);
    }
    return result;
}

void KRHotkeyBinder::unbind(const QString& name) {
    const auto found = grabs_.find(name);
    if (found == grabs_.end()) {
        return;
    }
    ungrab(found->second);
    grabs_.erase(found);
}

void KRHotkeyBinder::ungrab(const Grab& grab) {
    for (const std::uint8_t keycode : grab.keycodes) {
        for (const std::uint16_t variant : lockVariants()) {
            xcb_ungrab_key(connection_, keycode, root_,
                           static_cast<std::uint16_t>(grab.modifiers | variant));
        }
    }
    // A round trip, so the server has released the keys before this returns: the server may
    // otherwise read another client's grab of them first and refuse it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

// Lock bits are masked out of the reported state before comparing. Ctrl with NumLock on Mod2
// arrives as 4 + 16 = 20, and the mask reduces it to 4, the value stored in the grab.
void KRHotkeyBinder::readEvents() {
    const std::uint16_t relevant =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        std::vector<Action> due;
        // The top bit of the response type only marks events sent by another client, so it is
        // stripped before the type is compared.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            for (const auto& [name, grab] : grabs_) {
                for (const std::uint8_t keycode : grab.keycodes) {
                    if (keycode == press->detail && (press->state & relevant) == grab.modifiers) {
                        // The action is copied, so one that unbinds its own name does not destroy
                        // the function that is running.
                        due.push_back(grab.action);
                    }
                }
            }
        }
        std::free(event);
        // An action may rebind, which changes the grab list.
        for (const Action& action : due) {
            action();
        }
    }
    // A broken connection can leave the descriptor readable for good, which would keep waking the
    // event loop.
    if (xcb_connection_has_error(connection_)) {
        notifier_->setEnabled(false);
    }
}
