/*
 * Searches an integer list front to back; an empty list gives false.
 */
#include "core/YListHelpers.h"

bool YListContainsInt(const YList<int32>& list, int32 value) {
    for (int32 i = 0; i < list.count; ++i) {
        if (list.items[i] == value) return true;
    }
    return false;
}
