/* libcorvin: the multi-camera focus sync records. The host carries one 384-byte af_SyncRecord
 * from one camera's AF instance to another's through commands 16 to 20 and 38; the receiving
 * instance maps the sender's lens position into its own DAC scale from the two calibrations.
 * All fields are little-endian; bytes named reserved are not used. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AF_SYNC_ITEMS_H
#define AF_SYNC_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* A camera's lens calibration as the sync exchanges it (68 bytes; the item of AF_SET_OTP_INFO).
 * The first 23 bytes hold the module's 16 calibration values (logged in field order). */
typedef struct af_SyncOtpInfo {
    uint16_t cal0;
    uint16_t cal1;
    uint8_t cal2;
    uint8_t cal3;
    uint16_t cal4;      /* infinity code: the infinity reference when the tuning gives none */
    uint16_t cal5;      /* macro code: the macro reference when the tuning gives none */
    uint8_t cal6;
    uint8_t cal7;
    uint16_t cal8;
    uint16_t cal9;
    uint8_t cal10;
    uint8_t cal11;
    uint16_t cal12;
    uint8_t cal13;
    uint8_t cal14;
    uint8_t cal15;
    uint8_t tuning_byte; /* taken from the dual-camera tuning */
    uint8_t qty;         /* calibration points; below 3: infinity and macro only */
    uint8_t reserved_25[3];
    int32_t inf_ref;     /* conditions the infinity and macro positions were calibrated at */
    int32_t macro_ref;
    int32_t macro_shift; /* percent of the infinity-macro range */
    int32_t inf_shift;   /* percent of the infinity-macro range */
    uint8_t carried[24]; /* passed on unchanged */
} af_SyncOtpInfo;

CAM3A_ABI_ASSERT(sizeof(af_SyncOtpInfo) == 68);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, cal4) == 6);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, cal5) == 8);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, cal12) == 18);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, cal15) == 22);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, qty) == 24);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, inf_ref) == 28);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, inf_shift) == 40);
CAM3A_ABI_ASSERT(offsetof(af_SyncOtpInfo, carried) == 44);

/* The record one camera hands the other. "First" and "second" camera are the two sides of a
 * mapping: positions go from the first camera's OTP range to the second's. */
typedef struct af_SyncRecord {
    int32_t reserved_0[4];
    int32_t sync_mode;        /* the sender's sync mode (3 master, 1 slave, 2, 0 none) */
    int32_t otp1_inf;         /* first camera's infinity, macro and middle DAC */
    int32_t otp1_macro;
    int32_t otp1_mid;
    int32_t otp2_inf;         /* second camera's */
    int32_t otp2_macro;
    int32_t otp2_mid;
    int32_t reserved_44[2];
    int32_t af_result;        /* the sender's last AF result (lens DAC) */
    int32_t sync_dac;         /* range limits (low x 65536 + high) or the mapped DAC; 65535: none */
    int32_t reserved_60[3];
    int32_t carry[6];         /* carried between the cameras: a word, then the focus area x, y, w, h, type */
    int32_t reserved_96;
    int32_t reference;        /* the sender's face status */
    int32_t reserved_104[29];
    int32_t own_dac;          /* the slave's own DAC before synchronisation */
    int32_t sync_status;      /* printed only */
    int32_t af_state;         /* the sender's AF state */
    int32_t reserved_232[2];
    int32_t ae;               /* the sender's AE value */
    af_SyncOtpInfo sender_otp; /* the sender's calibration (command 38) or the mapping camera's (17) */
    af_SyncOtpInfo output_otp; /* written by command 16, read by command 17 */
    int32_t reserved_380;
} af_SyncRecord;

CAM3A_ABI_ASSERT(sizeof(af_SyncRecord) == 384);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, sync_mode) == 16);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, otp1_inf) == 20);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, otp2_inf) == 32);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, af_result) == 52);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, sync_dac) == 56);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, carry) == 72);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, reference) == 100);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, own_dac) == 220);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, sync_status) == 224);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, af_state) == 228);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, ae) == 240);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, sender_otp) == 244);
CAM3A_ABI_ASSERT(offsetof(af_SyncRecord, output_otp) == 312);

CAM3A_EXTERN_C_END

#endif /* AF_SYNC_ITEMS_H */
