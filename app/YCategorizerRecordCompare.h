#pragma once

#include "app/YCategorizerLibrary.h"

// Compares two author records field by field, without regard to case: the
// first difference decides; 0 when all four fields are equal. The
// categorizer dialogs use it to see whether an entry changed.
int32 YCategorizerRecordCompare(const YCategorizerItemInfo& a, const YCategorizerItemInfo& b);
