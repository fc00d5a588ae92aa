// Sorting a list by a clicked column, shared by the task list and the history: the same
// column again reverses the order, another column sorts ascending.
#pragma once

#include <QString>
#include <algorithm>

namespace zd {

struct SortState {
    int stolbec = 0;     // the column last sorted by
    bool obrat = false;  // descending

    void Klik(int column) {
        obrat = column == stolbec ? !obrat : false;
        stolbec = column;
    }
};

template <class T>
int SravnitChisla(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Texts compare upper-cased and without regard to case.
inline int SravnitTeksty(const QString& a, const QString& b) {
    return QString::localeAwareCompare(a.toUpper(), b.toUpper());
}

// Sorts a list of pointers; cmp(a, b, column) answers <0, 0 or >0 for the records.
template <class List, class Cmp>
void SortirovatSpisok(List& list, const SortState& s, Cmp cmp) {
    std::sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        const int r = cmp(*a, *b, s.stolbec);
        return s.obrat ? r > 0 : r < 0;
    });
}

}  // namespace zd
