#include "browser/node_path.h"

#include <QTreeWidget>
#include <optional>
#include <string_view>

namespace zd {
namespace {

constexpr int kBytesRole = Qt::UserRole;

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, std::string_view name) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (NodeBytes(parent->child(i)) == name) return parent->child(i);
    return nullptr;
}

}  // namespace

std::optional<std::string_view> BelowRoot(std::string_view path, const std::string& root) {
    if (path == root) return std::string_view();
    const std::string_view prefix = root == "/" ? std::string_view() : std::string_view(root);
    if (path.size() <= prefix.size() + 1 || !path.starts_with(prefix) || path[prefix.size()] != '/')
        return std::nullopt;
    return path.substr(prefix.size() + 1);
}

std::string NodeBytes(const QTreeWidgetItem* node) {
    return node->data(0, kBytesRole).toByteArray().toStdString();
}

void SetNodeBytes(QTreeWidgetItem* node, const std::string& bytes) {
    node->setData(0, kBytesRole, QByteArray::fromStdString(bytes));
}

std::string PutUzla(const QTreeWidgetItem* node) {
    if (!node->parent()) {
        const std::string root = NodeBytes(node);
        return root == "/" ? root : root + "/";
    }
    return PutUzla(node->parent()) + (node->parent()->parent() ? "/" : "") + NodeBytes(node);
}

std::string WatchedPath(const QTreeWidgetItem* node) {
    const std::string path = PutUzla(node);
    return path.ends_with('/') ? path : path + "/";
}

std::vector<QTreeWidgetItem*> NaitiUzel(const QTreeWidget* pane, const std::string& path) {
    std::vector<QTreeWidgetItem*> found;
    std::string_view wanted = path;
    if (wanted.size() > 1 && wanted.ends_with('/')) wanted.remove_suffix(1);
    if (wanted.empty()) return found;
    for (int r = 0; r < pane->topLevelItemCount(); ++r) {
        QTreeWidgetItem* node = pane->topLevelItem(r);
        const auto rest = BelowRoot(wanted, NodeBytes(node));
        if (!rest) continue;
        std::string_view parts = *rest;
        while (node && !parts.empty()) {
            const auto slash = parts.find('/');
            node = ChildNamed(node, parts.substr(0, slash));
            parts = slash == std::string_view::npos ? std::string_view() : parts.substr(slash + 1);
            if (slash != std::string_view::npos && parts.empty()) node = nullptr;  // trailing "//"
        }
        if (node) found.push_back(node);
    }
    return found;
}

}  // namespace zd
