/*
 * Shows one desktop notification at a time by talking to the notification server over a
 * session-bus connection that lives only for that call. NotifyDesktop loads libdbus, opens a
 * Session, asks the server whether it understands body markup, turns the report into a body to
 * suit, then sends the Notify call and waits for its reply. The libdbus functions are reached
 * through one table of pointers, filled once and read-only afterwards. Any step that fails ends
 * the attempt with false and leaves nothing to undo, since Session closes the connection.
 */
#include "platform/desktop_notify.h"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <mutex>
#include <string_view>
#include <type_traits>

namespace zd {

namespace {

// The libdbus calls the notifications need, found once in the runtime library. libdbus is
// small and makes no threads: a connection is opened for each notification and closed after.
struct LibDbus {
    // Each decltype only takes the function's type from the header and never refers to the
    // function itself, so the program needs no link to libdbus, yet every call is still checked
    // against the real signature.
    decltype(&dbus_error_init) errorInit = nullptr;
    decltype(&dbus_error_free) errorFree = nullptr;
    decltype(&dbus_bus_get_private) busGet = nullptr;
    decltype(&dbus_connection_set_exit_on_disconnect) exitOnDisconnect = nullptr;
    decltype(&dbus_connection_close) close = nullptr;
    decltype(&dbus_connection_unref) unrefConnection = nullptr;
    decltype(&dbus_connection_send_with_reply_and_block) call = nullptr;
    decltype(&dbus_message_new_method_call) newCall = nullptr;
    decltype(&dbus_message_set_auto_start) autoStart = nullptr;
    decltype(&dbus_message_unref) unrefMessage = nullptr;
    decltype(&dbus_message_iter_init) iterInit = nullptr;
    decltype(&dbus_message_iter_init_append) iterAppend = nullptr;
    decltype(&dbus_message_iter_append_basic) appendBasic = nullptr;
    decltype(&dbus_message_iter_open_container) open = nullptr;
    decltype(&dbus_message_iter_close_container) closeContainer = nullptr;
    decltype(&dbus_message_iter_recurse) recurse = nullptr;
    decltype(&dbus_message_iter_get_arg_type) argType = nullptr;
    decltype(&dbus_message_iter_get_basic) getBasic = nullptr;
    decltype(&dbus_message_iter_next) next = nullptr;
    // True only when every pointer above was found. The pointers may be called only then, so test
    // it before making a Session.
    bool loaded = false;
};

// Never unloaded: libdbus keeps global state of its own.
const LibDbus& LoadDbus() {
    // The static runs its initializer once, even when several threads arrive together. A failure
    // is kept too: a library installed later is not noticed until the process restarts.
    static const LibDbus lib = [] {
        LibDbus d;
        void* so = ::dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!so) return d;
        bool all = true;
        // The pointer type is deduced from the member passed in, so the string must name that same
        // function: the cast would hide a mismatch. One missing symbol turns the flag false for
        // good, though the remaining lookups still run.
        const auto find = [so, &all](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(so, name));
            all = all && fn;
        };
        find(d.errorInit, "dbus_error_init");
        find(d.errorFree, "dbus_error_free");
        find(d.busGet, "dbus_bus_get_private");
        find(d.exitOnDisconnect, "dbus_connection_set_exit_on_disconnect");
        find(d.close, "dbus_connection_close");
        find(d.unrefConnection, "dbus_connection_unref");
        find(d.call, "dbus_connection_send_with_reply_and_block");
        find(d.newCall, "dbus_message_new_method_call");
        find(d.autoStart, "dbus_message_set_auto_start");
        find(d.unrefMessage, "dbus_message_unref");
        find(d.iterInit, "dbus_message_iter_init");
        find(d.iterAppend, "dbus_message_iter_init_append");
        find(d.appendBasic, "dbus_message_iter_append_basic");
        find(d.open, "dbus_message_iter_open_container");
        find(d.closeContainer, "dbus_message_iter_close_container");
        find(d.recurse, "dbus_message_iter_recurse");
        find(d.argType, "dbus_message_iter_get_arg_type");
        find(d.getBasic, "dbus_message_iter_get_basic");
        find(d.next, "dbus_message_iter_next");
        d.loaded = all;
        return d;
    }();
    return lib;
}

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The limit for one blocking call. A notification makes up to two, so a server that never answers
// can hold the caller for about 2 x 5000 ms, or 10 seconds.
constexpr int kCallTimeoutMs = 5000;

// A private session-bus connection, closed when it goes.
class Session {
  public:
    // The connection is private because libdbus forbids closing a shared one. On failure the
    // pointer stays null, which Open reports; the error text is dropped, and freeing an error that
    // was never set is harmless.
    explicit Session(const LibDbus& d) : d_(d) {
        DBusError error;
        d_.errorInit(&error);
        bus_ = d_.busGet(DBUS_BUS_SESSION, &error);
        d_.errorFree(&error);
        // Losing the bus must not end the process (libdbus's default).
        if (bus_) d_.exitOnDisconnect(bus_, false);
    }
    ~Session() {
        if (!bus_) return;
        // A private connection must be closed before its last reference is dropped, so these two
        // calls keep this order.
        d_.close(bus_);
        d_.unrefConnection(bus_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Open() const { return bus_ != nullptr; }
    DBusMessage* NewCall(const char* method) const {
        DBusMessage* m = d_.newCall(kName, kPath, kName, method);
        // Only a notification server that already runs: none is started for a service.
        if (m) d_.autoStart(m, false);
        return m;
    }
    // Sends the call and takes it; the reply, or null.
    DBusMessage* Call(DBusMessage* m) const {
        DBusError error;
        d_.errorInit(&error);
        DBusMessage* reply = d_.call(bus_, m, kCallTimeoutMs, &error);
        d_.errorFree(&error);
        // The message is released whether or not the call succeeded, so the caller must not touch
        // it afterwards. A returned reply belongs to the caller, who must unref it. An error reply
        // from the server also arrives here as null.
        d_.unrefMessage(m);
        return reply;
    }

  private:
    const LibDbus& d_;
    DBusConnection* bus_ = nullptr;
};

bool HasBodyMarkup(const LibDbus& d, const Session& session) {
    DBusMessage* m = session.NewCall("GetCapabilities");
    DBusMessage* reply = m ? session.Call(m) : nullptr;
    // No answer counts as no markup, and the caller goes on to send plain text.
    if (!reply) return false;
    bool markup = false;
    DBusMessageIter it, names;
    if (d.iterInit(reply, &it) && d.argType(&it) == DBUS_TYPE_ARRAY) {
        d.recurse(&it, &names);
        // The argument type turns invalid past the last element, which ends the loop. Each name
        // points into the reply, so it is compared before the reply is released.
        while (d.argType(&names) == DBUS_TYPE_STRING) {
            const char* name = nullptr;
            d.getBasic(&names, &name);
            markup = markup || std::string_view(name) == "body-markup";
            d.next(&names);
        }
    }
    d.unrefMessage(reply);
    return markup;
}

// The arguments of Notify: app name, replaces id, icon, summary, body, actions, hints, timeout.
bool AppendNotify(const LibDbus& d, DBusMessage* m, const char* summary, const char* body,
                  dbus_int32_t timeoutMs) {
    const char* app = "Zelvo Dumaris";
    const char* icon = "Zelvodumaris";
    // Zero asks for a new notification instead of replacing one already shown.
    const dbus_uint32_t replaces = 0;
    DBusMessageIter it, actions, hints;
    d.iterAppend(m, &it);
    // The order and types must match the signature susssasa{sv}i that Notify expects. libdbus
    // takes the address of each value, for a string the address of its pointer. The chain stops at
    // the first append that fails, leaving a message fit only for release.
    return d.appendBasic(&it, DBUS_TYPE_STRING, &app) &&
           d.appendBasic(&it, DBUS_TYPE_UINT32, &replaces) &&
           d.appendBasic(&it, DBUS_TYPE_STRING, &icon) &&
           d.appendBasic(&it, DBUS_TYPE_STRING, &summary) &&
           d.appendBasic(&it, DBUS_TYPE_STRING, &body) &&
           d.open(&it, DBUS_TYPE_ARRAY, "s", &actions) && d.closeContainer(&it, &actions) &&
           d.open(&it, DBUS_TYPE_ARRAY, "{sv}", &hints) && d.closeContainer(&it, &hints) &&
           d.appendBasic(&it, DBUS_TYPE_INT32, &timeoutMs);
}

}  // namespace

// Consumes the report from the front, one whole tag or one byte per round. With markup R&D becomes
// R&amp;D, so that the server does not read it as an entity; without markup it stays as it is. A
// tag other than the three known ones is treated as ordinary text.
std::string NotificationBody(const std::string& report, bool markup) {
    std::string out;
    std::string_view s = report;
    while (!s.empty()) {
        bool tag = false;
        for (const std::string_view t : {"<b>", "</b>", "<br>"}) {
            if (!s.starts_with(t)) continue;
            if (t == "<br>") {
                out += '\n';
            } else if (markup) {
                out += t;
            }
            s.remove_prefix(t.size());
            // The break leaves only the inner loop, so this flag restarts the outer one; tags that
            // follow each other directly are thus each recognised.
            tag = true;
            break;
        }
        if (tag) continue;
        // Working by bytes is sound for UTF-8, where no byte of a multi-byte character equals an
        // ASCII one.
        const char c = s.front();
        s.remove_prefix(1);
        if (markup && c == '&') {
            out += "&amp;";
        } else if (markup && c == '<') {
            out += "&lt;";
        } else if (markup && c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

bool NotifyDesktop(const std::string& summary, const std::string& report, int timeoutMs) {
    // Held for the whole exchange, so a second caller waits until the first has its reply or times
    // out.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const LibDbus& d = LoadDbus();
    if (!d.loaded) return false;
    const Session session(d);
    if (!session.Open()) return false;
    const std::string body = NotificationBody(report, HasBodyMarkup(d, session));
    DBusMessage* m = session.NewCall("Notify");
    if (!m) return false;
    if (!AppendNotify(d, m, summary.c_str(), body.c_str(), timeoutMs)) {
        // Until Call takes the message it belongs to this function, so this path has to release
        // it.
        d.unrefMessage(m);
        return false;
    }
    DBusMessage* reply = session.Call(m);
    // Only the arrival of a reply counts as success; the notification id inside it is not read.
    if (!reply) return false;
    d.unrefMessage(reply);
    return true;
}

}  // namespace zd
