/*
 * Lines up the four fields of both records in parallel pointer arrays, so author outranks website,
 * website outranks email, and description decides last.
 */
#include "app/YCategorizerRecordCompare.h"

int32 YCategorizerRecordCompare(const YCategorizerItemInfo& a, const YCategorizerItemInfo& b) {
    const YString* left[4] = {&a.author, &a.website, &a.email, &a.description};
    const YString* right[4] = {&b.author, &b.website, &b.email, &b.description};
    for (int32 i = 0; i < 4; ++i) {
        int32 result = YString::CompareNoCase(*left[i], 0, *right[i], 0, 0x7FFFFFFF);
        if (result != 0)
            return result;
    }
    return 0;
}
