// Nodes of a folder pane as the tests look at them: rows of the pane's model, found by the bytes
// they keep, expanded and waited for (the lister lists on its worker threads).
#pragma once

#include <QtTest>
#include <string>
#include <vector>

#include "browser/folder_pane.h"

namespace zd::test {

inline std::string Bytes(const QModelIndex& node) {
    return node.data(FolderModel::kBytesRole).toByteArray().toStdString();
}

// The captions of the node's rows (the roots for an invalid node).
inline QStringList Children(const FolderPane* pane, const QModelIndex& node) {
    QStringList names;
    for (int row = 0; row < pane->Model()->rowCount(node); ++row)
        names << pane->Model()->index(row, 0, node).data().toString();
    return names;
}

inline QModelIndex Child(const FolderPane* pane, const QModelIndex& node, const std::string& name) {
    for (int row = 0; node.isValid() && row < pane->Model()->rowCount(node); ++row)
        if (const QModelIndex child = pane->Model()->index(row, 0, node); Bytes(child) == name)
            return child;
    return {};
}

inline QModelIndex Root(const FolderPane* pane, int row) {
    return pane->Model()->index(row, 0);
}

inline bool HasButton(const FolderPane* pane, const QModelIndex& node) {
    return pane->Model()->hasChildren(node);
}

// Whether the node's folder is listed, every part of it, and its rows are there; with `probed`,
// every row's button is known too.
inline bool Settled(const FolderPane* pane, const QModelIndex& node, bool probed) {
    const CachedFolder* folder = pane->Model()->Lister().Find(pane->Model()->FolderOf(node));
    if (!folder || !folder->complete) return false;
    for (const ListedEntry& entry : folder->entries)
        if (probed && entry.subfolders == Subfolders::Unknown && entry.error == 0) return false;
    return pane->Model()->rowCount(node) == static_cast<int>(folder->entries.size());
}

// Expands the node and waits until its rows are there with their buttons (a mount point's
// button is never probed: the wait for it runs out).
inline bool Expand(FolderPane* pane, const QModelIndex& node) {
    pane->expand(node);
    if (!QTest::qWaitFor([&] { return Settled(pane, node, false); }, 5000)) return false;
    const bool probed = QTest::qWaitFor([&] { return Settled(pane, node, true); }, 2000);
    return probed || Settled(pane, node, false);
}

// Expands the path's nodes from the given node down; the last one, or invalid. Held as a
// persistent index: rows before it come and go while each expansion is waited for.
inline QPersistentModelIndex Open(FolderPane* pane, const QModelIndex& from,
                                  const std::string& below) {
    QPersistentModelIndex node = from;
    if (!node.isValid() || !Expand(pane, node)) return {};
    std::size_t at = 0;
    while (node.isValid() && at < below.size()) {
        const auto slash = below.find('/', at);
        node = Child(pane, node, below.substr(at, slash - at));
        if (node.isValid() && !Expand(pane, node)) return {};
        at = slash == std::string::npos ? below.size() : slash + 1;
    }
    return node;
}

// The nodes selected, the last one current (only siblings of the current node stay selected).
inline void Select(FolderPane* pane, const std::vector<QModelIndex>& nodes) {
    pane->clearSelection();
    if (!nodes.empty())
        pane->selectionModel()->setCurrentIndex(nodes.back(), QItemSelectionModel::NoUpdate);
    for (const QModelIndex& node : nodes)
        pane->selectionModel()->select(node, QItemSelectionModel::Select);
}

}  // namespace zd::test
