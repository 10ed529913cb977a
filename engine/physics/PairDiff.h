#pragma once
// Which touching pairs began, went on or ended in a step: the pairs touching before the step and
// after it, each sorted by key with one entry a key, are walked together once. Every key is reported
// exactly once and in key order, so the events a step sends do not depend on the order in which the
// collision world happened to list its contacts.
#include <cstddef>
#include <vector>

namespace pv {

enum class PairChange { Enter, Stay, Exit };

// report(change, before, after): `before` is null for Enter, `after` is null for Exit.
template <class Before, class After, class Report>
void diffSortedPairs(const std::vector<Before>& before, const std::vector<After>& after, Report&& report) {
    size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && before[i].key < after[j].key)) {
            report(PairChange::Exit, &before[i++], static_cast<const After*>(nullptr));
        } else if (i == before.size() || after[j].key < before[i].key) {
            report(PairChange::Enter, static_cast<const Before*>(nullptr), &after[j++]);
        } else {
            report(PairChange::Stay, &before[i++], &after[j++]);
        }
    }
}

}  // namespace pv
