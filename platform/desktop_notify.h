// Desktop notifications (org.freedesktop.Notifications on the session bus) for a process
// without a window: the scheduler service reports its runs through them.
//
// libdbus is loaded at the first notification: a service that never
// notifies pays nothing for it, and the connection is closed after each notification, so an
// idle service holds no bus connection. Without a session bus or a running notification
// server (no desktop session) NotifyDesktop does nothing and says so; no server is started.
#pragma once

#include <string>

namespace zd {

// The text of a popup report ("<b>", "</b>" and "<br>" its only tags) as a notification body:
// line breaks for "<br>"; with markup, bold kept and the rest escaped, else the tags left out.
std::string NotificationBody(const std::string& report, bool markup);

// Shows a notification for timeoutMs milliseconds; false when there is no desktop to show it.
bool NotifyDesktop(const std::string& summary, const std::string& report, int timeoutMs);

}  // namespace zd
