/*
 * Finds windows on an X display by title, reads their geometry and sends them key events through
 * xcb. open() must succeed first, as the other methods use the connection and root window it
 * stores. Each query waits for its reply right away and hands it to own(), which frees it; a
 * missing reply becomes an empty result.
 */
#include "support/x_window_probe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvy {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free() rather than
// delete.
template<typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply> Owned<Reply> own(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

} // namespace

XWindowProbe::~XWindowProbe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XWindowProbe::open(const QString &display)
{
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect() returns a connection object even when it fails, so the error state is tested
    // instead of null. The destructor releases it in both cases.
    if (xcb_connection_has_error(m_connection))
        return false;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    return true;
}

QString XWindowProbe::titleOf(uint32_t window) const
{
    // The 1 asks only for an existing atom; if no client has created it, the answer is
    // XCB_ATOM_NONE and WM_NAME alone is tried.
    const xcb_intern_atom_cookie_t atomCookie
        = xcb_intern_atom(m_connection, 1, strlen("_NET_WM_NAME"), "_NET_WM_NAME");
    const auto atom = own(xcb_intern_atom_reply(m_connection, atomCookie, nullptr));
    for (const xcb_atom_t name :
         { atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE), xcb_atom_t(XCB_ATOM_WM_NAME) }) {
        if (name == XCB_ATOM_NONE)
            continue;
        // The limit counts 32-bit units, so at most 4096 bytes of a title are read.
        const auto reply = own(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        // The value has no terminating null, so its length is passed along. An absent or empty
        // property moves on to the next name.
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
    }
    return {};
}

std::optional<uint32_t> XWindowProbe::windowTitled(const QString &title) const
{
    // Lists direct children of the root only, from the bottom of the stack up, so of two windows
    // with equal titles the lower one is returned.
    const auto tree
        = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = own(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        // The map state is tested first, which spares hidden windows the further round trips for a
        // title.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && titleOf(children[i]) == title)
            return children[i];
    }
    return std::nullopt;
}

QRect XWindowProbe::geometry(uint32_t window) const
{
    const auto reply = own(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // The position is relative to the parent window, which is the root for anything windowTitled()
    // returns.
    return reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
}

std::optional<uint8_t> XWindowProbe::keycodeOf(uint32_t keysym) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto mapping = own(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)),
        nullptr));
    if (!mapping)
        return std::nullopt;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int level = 0; level < perKey; ++level) {
            // The table is flat, with perKey entries for each keycode. With min_keycode 8 and
            // perKey 7, a match at index 210 is code 30, level 0, hence keycode 38.
            if (symbols[code * perKey + level] == keysym)
                return uint8_t(setup->min_keycode + code);
        }
    }
    return std::nullopt;
}

bool XWindowProbe::pressKey(uint32_t window, uint32_t keysym) const
{
    const auto code = keycodeOf(keysym);
    if (!code)
        return false;
    for (const uint8_t type : { uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE) }) {
        // The 32 bytes every X event is sent as.
        union
        {
            // Press and release events share one layout in xcb, so this struct serves for both.
            xcb_key_press_event_t key;
            char bytes[32];
        } event {};
        event.key.response_type = type;
        event.key.detail = *code;
        event.key.time = XCB_CURRENT_TIME;
        event.key.root = m_root;
        event.key.event = window;
        event.key.child = XCB_NONE;
        event.key.same_screen = 1;
        // With a mask given and propagation off, the event reaches only clients that selected this
        // kind of event on the window itself.
        xcb_send_event(m_connection, 0, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                             : XCB_EVENT_MASK_KEY_RELEASE,
                       event.bytes);
    }
    // Requests wait in xcb's buffer until flushed. True means both events were written out, not
    // that the window reacted.
    return xcb_flush(m_connection) > 0;
}

} // namespace orvy
