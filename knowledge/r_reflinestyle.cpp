// R_RefLineStyle (see r_reflinestyle.h): a fixed table for 3 to 6 lines, a
// rule from the middle outwards for larger sets.
#include "r_reflinestyle.h"

namespace {
const int kStyles3[] = {2, 0, 2};
const int kStyles4[] = {2, 1, 1, 2};
const int kStyles5[] = {1, 2, 0, 2, 1};
const int kStyles6[] = {1, 2, 0, 0, 2, 1};
const int* const kTables[] = {kStyles3, kStyles4, kStyles5, kStyles6};
}  // namespace

int R_RefLineStyle(int i, int n) {
    if (n < 2) return 0;
    if (n == 2) return 1;
    if (n <= 6) {
        if (i < 0 || i >= n) return 2;
        return kTables[n - 3][i];
    }
    bool middle = (n % 2 == 1) ? i == (n - 1) / 2 : (i == n / 2 - 1 || i == n / 2);
    if (middle) return 0;
    if (i == 1 || i == n - 2) return 1;
    return 2;
}
