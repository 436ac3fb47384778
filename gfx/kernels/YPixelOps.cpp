#include "gfx/kernels/YPixelOps.h"

// The operation structs carry the value the dispatcher files them under.
static_assert(YPixelOp::Alphablend::kOp == 1 && YPixelOp::Modulate::kOp == 2 && YPixelOp::Copy::kOp == 3 &&
                  YPixelOp::Overlay::kOp == 4 && YPixelOp::Color::kOp == 5 && YPixelOp::Invert::kOp == 6 &&
                  YPixelOp::Add::kOp == 7 && YPixelOp::Subtract::kOp == 8 && YPixelOp::Lighten::kOp == 9 &&
                  YPixelOp::Darken::kOp == 10 && YPixelOp::Difference::kOp == 11 &&
                  YPixelOp::IncContrast::kOp == 12 && YPixelOp::DecContrast::kOp == 13 &&
                  YPixelOp::LightenByContrast::kOp == 14 && YPixelOp::DarkenByContrast::kOp == 15 &&
                  YPixelOp::AddAndOverflow::kOp == 16,
              "pixel operations are numbered as YColorOp");
