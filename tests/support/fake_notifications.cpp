// A stand-in desktop notification server for tests: owns org.freedesktop.Notifications on the
// session bus, offers body markup, and appends the summary and body of each Notify call to the
// file named by its argument, as one line (line breaks of the body as "|"). Ends on SIGTERM.
#include <gio/gio.h>
#include <glib-unix.h>

#include <fstream>
#include <string>

namespace {

// GDBus checks incoming calls against this description, so Call can unpack its arguments without
// testing their types. Counted from 0, the summary is argument 3 of Notify and the body argument
// 4.
const char* kXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify">
    <arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/>
  </method>
</interface></node>)";

// Global because the callbacks without captures need it; main sets it before any of them can run.
std::string outPath;

// Answers both methods. Only those in kXml get here, so whatever is not GetCapabilities is Notify.
// Each path must answer the invocation exactly once, or the caller waits until its timeout.
void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
          GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "GetCapabilities") == 0) {
        // The "^as" format reads up to the closing nullptr.
        const gchar* caps[] = {"body", "body-markup", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        return;
    }
    const gchar *summary = nullptr, *body = nullptr;
    // "&s" lends pointers into params instead of copying. They are used up in line before the
    // reply, which gives the invocation away.
    g_variant_get_child(params, 3, "&s", &summary);
    g_variant_get_child(params, 4, "&s", &body);
    std::string line = std::string(summary) + ": " + body;
    for (char& c : line)
        if (c == '\n') c = '|';
    // Written and closed before the reply goes out, so a caller that has its answer can already
    // find the line. Summary "Done" with the body "a", line break, "b" gives "Done: a|b".
    std::ofstream(outPath, std::ios::app) << line << std::endl;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    outPath = argv[1];
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
    // Static, so that the lambda below can use it without a capture; one with captures could not
    // be passed as a C callback.
    static const GDBusInterfaceVTable vtable = {Call, nullptr, nullptr, {}};
    g_bus_own_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection* bus, const gchar*, gpointer data) {
            // Runs once the bus is connected but before the name is requested. When "ready" is
            // written the object is therefore already registered, and a test that waits for that
            // line can send at once.
            g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications",
                                              static_cast<GDBusNodeInfo*>(data)->interfaces[0],
                                              &vtable, nullptr, nullptr, nullptr);
        },
        [](GDBusConnection*, const gchar*, gpointer) {
            std::ofstream(outPath, std::ios::app) << "ready" << std::endl;
        },
        nullptr, info, nullptr);
    // GLib calls this from the main loop and not inside the signal handler, so quitting the loop
    // here is allowed.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer l) {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    return 0;
}
