#pragma once
// What every benchmark shares: the median of repeated runs.
#include <algorithm>
#include <vector>

namespace benchsupport {

// The median of the runs made (a filter on the command line may leave some out: those are 0).
inline double Median(std::vector<double> v)
{
    v.erase(std::remove(v.begin(), v.end(), 0.0), v.end());
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace benchsupport
