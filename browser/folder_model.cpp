#include "browser/folder_model.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "browser/node_path.h"
#include "ui/qstr.h"

namespace zd {
namespace {

// One collator per thread: a collator is not safe to share between threads. It orders as a
// QCollator for the locale in numeric mode, letter case aside.
UCollator* ThreadCollator() {
    struct Collator {
        UCollator* collator;
        ~Collator() { ucol_close(collator); }
    };
    thread_local const Collator collator = [] {
        // The C locale compares code points alone; names still sort as a reader expects.
        const QLocale locale = QLocale().language() == QLocale::C
                                   ? QLocale(QLocale::English, QLocale::UnitedStates)
                                   : QLocale();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(locale.name().toLatin1().constData(), &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);  // the root collation
        }
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        return Collator{c};
    }();
    return collator.collator;
}

// The collator's sort key of a name, without its closing zero. Bytes that are not UTF-8 count
// as the replacement character, as they show.
std::string SortKey(const std::string& name) {
    std::vector<UChar> text(name.size() + 1);
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(text.data(), static_cast<std::int32_t>(text.size()), &length, name.data(),
                         static_cast<std::int32_t>(name.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) length = 0;
    std::string key(64, '\0');
    const auto fill = [&] {
        return ucol_getSortKey(ThreadCollator(), text.data(), length,
                               reinterpret_cast<std::uint8_t*>(key.data()),
                               static_cast<std::int32_t>(key.size()));
    };
    std::int32_t size = fill();
    if (size > static_cast<std::int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(size));
        size = fill();
    }
    key.resize(size > 0 ? static_cast<std::size_t>(size) - 1 : 0);
    return key;
}

// What a node keeps of its lister's entry: all but the sort key.
ListedEntry WithoutKey(const ListedEntry& entry) {
    return {.name = entry.name,
            .link = entry.link,
            .subfolders = entry.subfolders,
            .error = entry.error};
}

}  // namespace

NameOrder LocaleNameOrder() {
    return NameOrder{.key = SortKey};
}

struct FolderModel::Node {
    ListedEntry entry;  // a root's name is its full path
    Node* parent = nullptr;
    int row = 0;
    bool fetched = false;  // expanded: its folder is open in the lister
    std::vector<std::unique_ptr<Node>> children;
};

FolderModel::FolderModel(FolderLister& lister, Icons icons, QObject* parent)
    : QAbstractItemModel(parent),
      lister_(lister),
      icons_(std::move(icons)),
      top_(std::make_unique<Node>()) {
    top_->fetched = true;
    open_.emplace("", top_.get());
    for (const ListedEntry& root : lister_.Find("")->entries)
        top_->children.push_back(NewNode(top_.get(), root));
    Renumber(top_.get(), 0);
}

FolderModel::~FolderModel() {
    // Closing may tell of folders gone: this model hears of them no more.
    const auto open = std::exchange(open_, {});
    for (const auto& [folder, node] : open)
        if (!folder.empty()) lister_.Close(folder);
}

std::unique_ptr<FolderModel::Node> FolderModel::NewNode(Node* parent,
                                                        const ListedEntry& entry) const {
    auto node = std::make_unique<Node>();
    node->entry = WithoutKey(entry);
    node->parent = parent;
    return node;
}

void FolderModel::Renumber(Node* node, int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < node->children.size(); ++i)
        node->children[i]->row = static_cast<int>(i);
}

void FolderModel::SetRoots(const std::vector<PaneRoot>& roots) {
    std::vector<std::string> paths;
    for (const PaneRoot& root : roots) {
        roots_[root.path] = root;
        paths.push_back(root.path);
    }
    lister_.SetRoots(paths);
}

FolderModel::Node* FolderModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : top_.get();
}

QModelIndex FolderModel::IndexOf(const Node* node) const {
    if (node == top_.get()) return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

std::string FolderModel::FolderOf(const Node* node) const {
    if (node == top_.get()) return std::string();
    return FolderLister::ChildPath(FolderOf(node->parent), node->entry.name);
}

std::string FolderModel::FolderOf(const QModelIndex& index) const {
    return FolderOf(NodeOf(index));
}

std::string FolderModel::PutUzla(const QModelIndex& index) const {
    const Node* node = NodeOf(index);
    const std::string folder = FolderOf(node);
    return node->parent == top_.get() && folder != "/" ? folder + "/" : folder;
}

std::vector<QModelIndex> FolderModel::NaitiUzel(const std::string& path) const {
    std::vector<QModelIndex> found;
    std::string_view wanted = path;
    if (wanted.size() > 1 && wanted.ends_with('/')) wanted.remove_suffix(1);
    if (wanted.empty()) return found;
    for (const auto& root : top_->children) {
        const auto rest = BelowRoot(wanted, root->entry.name);
        if (!rest) continue;
        const Node* node = root.get();
        std::string_view parts = *rest;
        while (node && !parts.empty()) {
            const auto slash = parts.find('/');
            const std::string_view part = parts.substr(0, slash);
            const auto& kids = node->children;
            const auto it = std::find_if(kids.begin(), kids.end(),
                                         [&](const auto& k) { return k->entry.name == part; });
            node = it == kids.end() ? nullptr : it->get();
            parts = slash == std::string_view::npos ? std::string_view() : parts.substr(slash + 1);
            if (slash != std::string_view::npos && parts.empty()) node = nullptr;  // trailing "//"
        }
        if (node) found.push_back(IndexOf(node));
    }
    return found;
}

int FolderModel::ListingError(const QModelIndex& index) const {
    const Node* node = NodeOf(index);
    const CachedFolder* folder = node->fetched ? lister_.Find(FolderOf(node)) : nullptr;
    return folder ? folder->error : 0;
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
    return child.isValid() ? IndexOf(NodeOf(child)->parent) : QModelIndex();
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* node = NodeOf(index);
    const ListedEntry& entry = node->entry;
    const bool isRoot = node->parent == top_.get();
    const auto root = isRoot ? roots_.find(entry.name) : roots_.end();
    switch (role) {
        case Qt::DisplayRole:
            // A name that is not UTF-8 shows with replacement characters; kBytesRole keeps it.
            return root != roots_.end() ? Q(root->second.caption) : Q(entry.name);
        case Qt::DecorationRole:
            if (root == roots_.end()) return entry.link ? icons_.link : icons_.folder;
            switch (root->second.kind) {
                case PaneRoot::Kind::Home:
                    return icons_.home;
                case PaneRoot::Kind::Removable:
                    return icons_.removable;
                default:
                    return icons_.drive;
            }
        case Qt::ForegroundRole:
            if (entry.error == 0) return {};
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        case Qt::ToolTipRole:
            if (entry.error == 0) return {};
            return QString::fromLocal8Bit(std::strerror(entry.error));
        case kBytesRole:
            return QByteArray::fromStdString(entry.name);
        case kLinkRole:
            return entry.link;
        default:
            return {};
    }
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

bool FolderModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    if (!node->children.empty()) return true;
    if (node->fetched) {
        const CachedFolder* folder = node == top_.get() ? nullptr : lister_.Find(FolderOf(node));
        return folder && !folder->listed;  // the button stays while the listing runs
    }
    // One that cannot be opened keeps its button: expanding it says why.
    return node->entry.error != 0 || node->entry.MayExpand(lister_.ShowHidden());
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const {
    return parent.isValid() && !NodeOf(parent)->fetched;
}

void FolderModel::fetchMore(const QModelIndex& parent) {
    Node* node = NodeOf(parent);
    if (node->fetched) return;
    node->fetched = true;
    const std::string folder = FolderOf(node);
    open_.emplace(folder, node);
    lister_.Open(folder);
    Fill(node);  // already listed for another node or pane
}

void FolderModel::Fill(Node* node) {
    const CachedFolder* folder = lister_.Find(FolderOf(node));
    if (!folder || !folder->listed || !node->children.empty() || folder->entries.empty()) {
        const QModelIndex index = IndexOf(node);
        emit dataChanged(index, index);
        emit buttonChanged();  // it may go
        return;
    }
    FillSlice(node, *folder);
}

// The next rows of a node being filled: a big folder arrives a slice per event-loop turn, so
// its first rows show at once and the window never waits for the rest. The rows shown are
// always the first ones of the lister's folder.
void FolderModel::FillSlice(Node* node, const CachedFolder& folder) {
    const std::size_t from = node->children.size();
    const std::size_t to = std::min(folder.entries.size(), from + kFillSlice);
    if (from < to) {
        beginInsertRows(IndexOf(node), static_cast<int>(from), static_cast<int>(to) - 1);
        node->children.reserve(folder.entries.size());
        for (std::size_t i = from; i < to; ++i)
            node->children.push_back(NewNode(node, folder.entries[i]));
        Renumber(node, static_cast<int>(from));
        endInsertRows();
    }
    const bool more = to < folder.entries.size();
    const auto pending = std::find(filling_.begin(), filling_.end(), node);
    if (more && pending == filling_.end()) filling_.push_back(node);
    if (!more && pending != filling_.end()) filling_.erase(pending);
    if (!filling_.empty() && !fillQueued_) {
        fillQueued_ = true;
        QMetaObject::invokeMethod(this, &FolderModel::FillMore, Qt::QueuedConnection);
    }
}

void FolderModel::FillMore() {
    fillQueued_ = false;
    for (Node* node : std::vector<Node*>(filling_)) {
        const CachedFolder* folder = lister_.Find(FolderOf(node));
        if (folder) FillSlice(node, *folder);
    }
}

// Whether the lister's row is one the node shows yet.
bool FolderModel::Shown(const Node* node, int row) {
    return row < static_cast<int>(node->children.size());
}

void FolderModel::Apply(const ListerEvent& event) {
    std::vector<Node*> nodes;
    const auto [from, to] = open_.equal_range(event.folder);
    for (auto it = from; it != to; ++it)
        nodes.push_back(it->second);
    for (Node* node : nodes) {
        switch (event.kind) {
            case ListerEventKind::Listed:
                Fill(node);
                break;
            case ListerEventKind::Arrived:
                Merge(node, event.rows);
                break;
            case ListerEventKind::Added:
                // A row past those shown comes with the rest of the filling.
                if (Shown(node, event.row) || !Filling(node)) Insert(node, event.row);
                break;
            case ListerEventKind::Removed:
                if (Shown(node, event.row)) Remove(node, event.row);
                break;
            case ListerEventKind::Renamed:
                if (Shown(node, event.row) && Shown(node, event.newRow))
                    Move(node, event.row, event.newRow);
                else if (Shown(node, event.row))
                    Remove(node, event.row);
                else if (Shown(node, event.newRow))
                    Insert(node, event.newRow);
                break;
            case ListerEventKind::Subfolders:
                Refresh(node, event.rows);
                break;
            case ListerEventKind::Gone:
                Forget(node);
                Empty(node);
                if (node != top_.get()) emit closed(IndexOf(node));
                break;
        }
    }
}

// New rows of a listing's later part, at their rows in the lister's folder (ascending). They
// are added at the end, then moved into their places in one layout change: a part spread over
// a big folder costs one pass, not a shift of the rows behind each new one. A node still being
// filled takes those among the rows it shows; the rest come with the filling.
void FolderModel::Merge(Node* node, const std::vector<int>& rows) {
    const CachedFolder* folder = lister_.Find(FolderOf(node));
    const int shown = static_cast<int>(node->children.size());
    std::vector<int> places;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!Filling(node) || rows[i] - static_cast<int>(i) < shown) places.push_back(rows[i]);
    if (places.empty()) return;
    const QModelIndex parent = IndexOf(node);
    beginInsertRows(parent, shown, shown + static_cast<int>(places.size()) - 1);
    for (const int row : places)
        node->children.push_back(NewNode(node, folder->entries.at(static_cast<std::size_t>(row))));
    Renumber(node, shown);
    endInsertRows();

    emit layoutAboutToBeChanged({QPersistentModelIndex(parent)},
                                QAbstractItemModel::VerticalSortHint);
    QModelIndexList from, to;
    for (const QModelIndex& index : persistentIndexList())
        if (index.parent() == parent) from.push_back(index);
    // Into their places from the back, the rows before them moving down once.
    auto& children = node->children;
    std::vector<std::unique_ptr<Node>> added(
        std::make_move_iterator(children.end() - std::ssize(places)),
        std::make_move_iterator(children.end()));
    std::size_t old = static_cast<std::size_t>(shown), write = children.size();
    for (std::size_t j = places.size(); j-- > 0;) {
        const auto place = static_cast<std::size_t>(places[j]);
        while (write > place + 1)
            children[--write] = std::move(children[--old]);
        children[--write] = std::move(added[j]);
    }
    Renumber(node, places.front());
    for (const QModelIndex& index : from)
        to.push_back(IndexOf(NodeOf(index)));
    changePersistentIndexList(from, to);
    emit layoutChanged({QPersistentModelIndex(parent)}, QAbstractItemModel::VerticalSortHint);
}

// Rows whose subfolders, link mark or error changed: one change for them all, so that a view
// repaints once instead of looking each row up.
void FolderModel::Refresh(Node* node, const std::vector<int>& rows) {
    const CachedFolder* folder = lister_.Find(FolderOf(node));
    int first = -1, last = -1;
    bool buttons = false;
    for (const int row : rows) {
        if (!Shown(node, row)) continue;
        Node* child = node->children[static_cast<std::size_t>(row)].get();
        const bool button = hasChildren(IndexOf(child));
        child->entry = WithoutKey(folder->entries.at(static_cast<std::size_t>(row)));
        buttons = buttons || hasChildren(IndexOf(child)) != button;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first < 0) return;
    const QModelIndex parent = IndexOf(node);
    emit dataChanged(index(first, 0, parent), index(last, 0, parent));
    if (buttons) emit buttonChanged();
}

void FolderModel::Insert(Node* node, int row) {
    const ListedEntry& entry =
        lister_.Find(FolderOf(node))->entries.at(static_cast<std::size_t>(row));
    beginInsertRows(IndexOf(node), row, row);
    node->children.insert(node->children.begin() + row, NewNode(node, entry));
    Renumber(node, row);
    endInsertRows();
}

void FolderModel::Remove(Node* node, int row) {
    Node* child = node->children.at(static_cast<std::size_t>(row)).get();
    beginRemoveRows(IndexOf(node), row, row);
    Forget(child);
    node->children.erase(node->children.begin() + row);
    Renumber(node, row);
    endRemoveRows();
}

void FolderModel::Move(Node* node, int row, int newRow) {
    Node* child = node->children.at(static_cast<std::size_t>(row)).get();
    child->entry.name =
        lister_.Find(FolderOf(node))->entries.at(static_cast<std::size_t>(newRow)).name;
    const QModelIndex parent = IndexOf(node);
    // Qt counts the destination with the moved row still in place.
    const int destination = newRow > row ? newRow + 1 : newRow;
    if (destination != row && destination != row + 1) {
        beginMoveRows(parent, row, row, parent, destination);
        auto moved = std::move(node->children[static_cast<std::size_t>(row)]);
        node->children.erase(node->children.begin() + row);
        node->children.insert(node->children.begin() + newRow, std::move(moved));
        Renumber(node, std::min(row, newRow));
        endMoveRows();
    }
    const QModelIndex index = IndexOf(child);
    emit dataChanged(index, index);
}

bool FolderModel::Filling(const Node* node) const {
    return std::find(filling_.begin(), filling_.end(), node) != filling_.end();
}

// The node's rows go; it is no longer expanded.
void FolderModel::Empty(Node* node) {
    if (!node->children.empty()) {
        beginRemoveRows(IndexOf(node), 0, static_cast<int>(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    if (node != top_.get()) node->fetched = false;
}

// The node and everything expanded below it leave the open list; the lister has closed them.
void FolderModel::Forget(Node* node) {
    std::erase(filling_, node);
    if (node->fetched && node != top_.get()) {
        const auto [from, to] = open_.equal_range(FolderOf(node));
        for (auto it = from; it != to; ++it)
            if (it->second == node) {
                open_.erase(it);
                break;
            }
    }
    for (const auto& child : node->children)
        Forget(child.get());
}

void FolderModel::Collapse(const QModelIndex& index) {
    Node* node = NodeOf(index);
    if (!index.isValid() || !node->fetched) return;
    // What is expanded below closes first, the deepest first, then the node itself.
    std::vector<Node*> fetched;
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->fetched) fetched.push_back(n);
        for (const auto& child : n->children)
            stack.push_back(child.get());
    }
    std::vector<std::string> folders;
    for (Node* n : fetched)
        folders.push_back(FolderOf(n));
    Forget(node);
    Empty(node);
    std::sort(folders.rbegin(), folders.rend());
    for (const std::string& folder : folders)
        lister_.Close(folder);
}

}  // namespace zd
