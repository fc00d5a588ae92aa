#include "platform/desktop_notify.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <mutex>
#include <string_view>
#include <type_traits>

namespace zd {

namespace {

// The GIO calls the notifications need, found once in the runtime library.
struct GioBus {
    decltype(&g_bus_get_sync) busGet = nullptr;
    decltype(&g_dbus_connection_call_sync) call = nullptr;
    decltype(&g_variant_new) variantNew = nullptr;
    decltype(&g_variant_get_child_value) child = nullptr;
    decltype(&g_variant_get_strv) strv = nullptr;
    decltype(&g_variant_unref) variantUnref = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) freeError = nullptr;

    bool Loaded() const {
        return busGet && call && variantNew && child && strv && variantUnref && free && unref &&
               freeError;
    }
};

// Never unloaded: GLib cannot be unloaded safely once started.
const GioBus& LoadGio() {
    static const GioBus gio = [] {
        GioBus g;
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return g;
        const auto find = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        };
        find(g.busGet, "g_bus_get_sync");
        find(g.call, "g_dbus_connection_call_sync");
        find(g.variantNew, "g_variant_new");
        find(g.child, "g_variant_get_child_value");
        find(g.strv, "g_variant_get_strv");
        find(g.variantUnref, "g_variant_unref");
        find(g.free, "g_free");
        find(g.unref, "g_object_unref");
        find(g.freeError, "g_error_free");
        return g;
    }();
    return gio;
}

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 5000;

// A call to the notification server, which must be running already (no activation).
GVariant* Call(const GioBus& gio, GDBusConnection* bus, const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = gio.call(bus, kName, kPath, kName, method, args, nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    if (error) gio.freeError(error);
    return reply;
}

bool HasBodyMarkup(const GioBus& gio, GDBusConnection* bus) {
    GVariant* reply = Call(gio, bus, "GetCapabilities", nullptr);
    if (!reply) return false;
    GVariant* caps = gio.child(reply, 0);
    const gchar** names = gio.strv(caps, nullptr);
    bool markup = false;
    for (const gchar** n = names; n && *n; ++n)
        markup = markup || std::string_view(*n) == "body-markup";
    gio.free(static_cast<gpointer>(names));
    gio.variantUnref(caps);
    gio.variantUnref(reply);
    return markup;
}

}  // namespace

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
            tag = true;
            break;
        }
        if (tag) continue;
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
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const GioBus& gio = LoadGio();
    if (!gio.Loaded()) return false;
    GError* error = nullptr;
    // The process's shared connection: made once and kept, GLib hands out references to it.
    GDBusConnection* bus = gio.busGet(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) gio.freeError(error);
        return false;
    }
    static const bool markup = HasBodyMarkup(gio, bus);
    const std::string body = NotificationBody(report, markup);
    GVariant* args = gio.variantNew("(susssasa{sv}i)", "Zelvo Dumaris", 0u, "Zelvodumaris",
                                    summary.c_str(), body.c_str(), nullptr, nullptr, timeoutMs);
    GVariant* reply = Call(gio, bus, "Notify", args);
    gio.unref(bus);
    if (!reply) return false;
    gio.variantUnref(reply);
    return true;
}

}  // namespace zd
