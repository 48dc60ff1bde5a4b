/* Shared by the exported headers of the four 3A libraries: the export marker and the
 * compile-time layout check for records that cross the C boundary. Plain C11 / C++17.
 * The call contract of the four libraries: docs/api.md. */
#ifndef CAMERA3A_ABI_H
#define CAMERA3A_ABI_H

#if defined(__GNUC__)
#define CAM3A_EXPORT __attribute__((visibility("default")))
#else
#define CAM3A_EXPORT
#endif

#ifdef __cplusplus
#define CAM3A_EXTERN_C_BEGIN extern "C" {
#define CAM3A_EXTERN_C_END }
#define CAM3A_ABI_ASSERT(cond) static_assert(cond, #cond)
#else
#define CAM3A_EXTERN_C_BEGIN
#define CAM3A_EXTERN_C_END
#define CAM3A_ABI_ASSERT(cond) _Static_assert(cond, #cond)
#endif

#endif /* CAMERA3A_ABI_H */
