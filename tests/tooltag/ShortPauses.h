#pragma once
// The fixed pauses of the head's exchanges, shortened to a quarter (at least 50 ms, time
// enough for the simulated head to answer) and recorded.
#include "TagProtocol.h"

#include <QThread>
#include <algorithm>
#include <vector>

class ShortPauses {
public:
    ShortPauses()
    {
        tooltag::SetPauseHook([this](int ms) {
            asked.push_back(ms);
            QThread::msleep(static_cast<unsigned long>(std::max(ms / 4, 50)));
        });
    }
    ~ShortPauses() { tooltag::SetPauseHook(nullptr); }
    ShortPauses(const ShortPauses &) = delete;
    ShortPauses &operator=(const ShortPauses &) = delete;
    std::vector<int> asked;   // the pauses as the program asked for them, in ms
};
