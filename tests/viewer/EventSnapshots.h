#pragma once
// A small match with events, shared by the session's unit tests and the window's tests.

#include <sstream>
#include <string>

// A snapshot whose red puck stands at x = 100 + 20 * index. Red takes puck 2 at index 4,
// blue puck 3 at 7 (a tie), blue puck 4 at 9 (blue leads), blue puck 5 at 11 (no change
// of lead): captures at 5, 8, 10 and 12 (numbers from 1), lead changes at 5, 8 and 10.
inline std::string EventSnapshot(double timeMs, int index) {
    std::ostringstream s;
    s << "snapshot " << timeMs << "\n112\n" << 100 + 20 * index << " 100 0\n700 100 1\n";
    const int taken[] = {4, 7, 9, 11};
    const int side[] = {0, 1, 1, 1};
    for (int i = 2; i < 112; ++i)
        s << "300 700 " << (i < 6 && index >= taken[i - 2] ? side[i - 2] : 2) << "\n";
    s << "4\n600 250 0\n700 250 1\n200 700 0\n300 650 1\n2\n650 400 0 0\n";
    s << "3 560 500 600 500 640 500\n650 600 1.5707964 1\n0\n";
    return s.str();
}
