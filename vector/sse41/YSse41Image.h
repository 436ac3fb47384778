#pragma once
#include <cstdint>

// Image kernels of the SSE4.1 build. They check nothing. The fill kernels take
// a pattern that holds the pixel repeated (at least 31 bytes, 63 for 3-, 6- and
// 12-byte pixels) and a byte length that is a multiple of the pixel size; the
// streaming flag only asks for cache-bypassing stores and never changes the
// bytes written. Masked kernels touch element i only where mask byte i is not 0.
extern "C" {
void p8_owniCopy8uas(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t rowBytes,
                     int32_t rows);
void p8_owniSet_8u_C1_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_8u_C3_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_8u_C4_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_16s_C1_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_16s_C3_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_16s_C4_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_32f_C3_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_32f_C4_W7(const uint8_t* pattern, uint8_t* dst, int32_t bytes, int32_t streaming);
void p8_owniSet_8u_C1M_W7(const uint8_t* pattern, uint8_t* dst, int32_t length, const uint8_t* mask);
void p8_owniSet_8u_C3M_W7(const uint8_t* pattern, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void p8_owniCopy_8u_C1_W7(const uint8_t* src, uint8_t* dst, int32_t length, int32_t streaming);
void p8_owniCopy_8u_C1M_W7(const uint8_t* src, uint8_t* dst, int32_t length, const uint8_t* mask);
void p8_owniCopy_8u_C3M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask);
// Bytes 0-2 of every 4-byte pixel; byte 3 of the destination is kept.
void p8_owniCopy8u_AC4_W7(const uint8_t* src, uint8_t* dst, int32_t bytes);
// Elements 0-2 of every four-element pixel; element 3 is kept.
void p8_owniCopy16s_AC4_W7(const int16_t* src, int16_t* dst, int32_t count);
// dst[4i] = src[i] (a plane into one channel) / dst[i] = src[4i] (a channel into a plane).
void p8_owniCopy8u_C1C4_W7(const uint8_t* src, uint8_t* dst, int32_t count);
void p8_owniCopy8u_C4C1_W7(const uint8_t* src, uint8_t* dst, int32_t count);
}
