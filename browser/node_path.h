// Nodes of a folder pane and the paths they stand for. A root node keeps its volume's full
// path; every other node keeps its folder's name. Both are bytes, exactly as the file system
// gave them, so a name that is not valid UTF-8 still addresses its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace zd {

// The path below a root: "" for the root itself; nothing when `path` lies outside it.
std::optional<std::string_view> BelowRoot(std::string_view path, const std::string& root);

// The bytes a node keeps: a root's full path, any other node's folder name.
std::string NodeBytes(const QTreeWidgetItem* node);
void SetNodeBytes(QTreeWidgetItem* node, const std::string& bytes);

// The node's folder: a root's path with a trailing "/" ("/" for the root itself), any deeper
// path without one.
std::string PutUzla(const QTreeWidgetItem* node);
// The path handed to the monitor: always with a trailing "/".
std::string WatchedPath(const QTreeWidgetItem* node);
// Every node of the pane that shows the folder (a folder may be shown under two roots).
// Compared byte for byte; a doubled "/" or an empty path finds nothing.
std::vector<QTreeWidgetItem*> NaitiUzel(const QTreeWidget* pane, const std::string& path);

}  // namespace zd
