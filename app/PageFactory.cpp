#include "app/PageFactory.h"

#include "pages/base/CBaseDlgClass.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <vector>

using kiv::pages::PageBox;
using kiv::pages::PageRow;

// A row of a built page calls the creator its library defines with KIV_PAGE_CREATOR.
#define PAGE_ROW(code, Class, model, tpl, box)                                                    \
  PageRow{code, #Class, model, tpl, PageBox::box, [](int p, int a, uint32_t c) -> CBaseDlgClass* { \
            CBaseDlgClass* kivCreatePage_##Class(int, int, uint32_t);                               \
            return kivCreatePage_##Class(p, a, c);                                                   \
          }}
// A row whose page class is not built yet: the placeholder page.
#define PLACEHOLDER_ROW(code, Class, model, tpl, box) PageRow{code, #Class, model, tpl, PageBox::box, nullptr}

// Device type code -> page class, dialog template, message box (ordered by code as the tree's
// table lists them; looked up through a sorted index).
static const PageRow kPageRows[] = {
    PLACEHOLDER_ROW(0x0210, CQMR3210TS, "QMR-3210TS", 299, None),
    PLACEHOLDER_ROW(0x1210, CQMR3210LC, "QMR-3210LC", 286, None),
    PLACEHOLDER_ROW(0x1908, CQMR3908HB, "QMR-3908HB", 309, None),
    PLACEHOLDER_ROW(0x2104, CQMR3104N, "QMR-3104N", 236, None),
    PLACEHOLDER_ROW(0x2176, CQMR3176N, "QMR-3176N", 307, None),
    PLACEHOLDER_ROW(0x2210, CQMR3210N, "QMR-3210N", 300, None),
    PLACEHOLDER_ROW(0x2353, CQMR3353V, "QMR-3353V", 192, None),
    PLACEHOLDER_ROW(0x2362, CQMR3362N, "QMR-3362N", 245, None),
    PLACEHOLDER_ROW(0x2386, CQMR3386N, "QMR-3386N", 305, None),
    PLACEHOLDER_ROW(0x239D, CQMR339D_K, "QMR-339D-K", 311, None),
    PLACEHOLDER_ROW(0x2481, CQMR3481H, "QMR-3481H", 338, None),
    PLACEHOLDER_ROW(0x2485, CQMR3485N, "QMR-3485N", 315, None),
    PLACEHOLDER_ROW(0x2639, CQMR3639P, "QMR-3639P", 182, None),
    PLACEHOLDER_ROW(0x2647, CQMR3647N, "QMR-3647N", 109, None),
    PLACEHOLDER_ROW(0x2721, CQMR3481, "QMR-3481", 263, None),
    PLACEHOLDER_ROW(0x2828, CQMR3828N, "QMR-3828N", 302, None),
    PLACEHOLDER_ROW(0x2850, CQMR3850N, "QMR-3850N", 322, None),
    PLACEHOLDER_ROW(0x2908, CQMR3908HA, "QMR-3908HA", 308, None),
    PLACEHOLDER_ROW(0x2927, CQMR3927N, "QMR-3927N", 316, None),
    PLACEHOLDER_ROW(0x3104, CQMR3104, "QMR-3104", 205, None),
    PLACEHOLDER_ROW(0x3107, CQMR3107, "QMR-3107", 317, None),
    PLACEHOLDER_ROW(0x3116, CQMR3116, "QMR-3116D", 180, None),
    PLACEHOLDER_ROW(0x3142, CQMR3142, "QMR-3142", 327, None),
    PLACEHOLDER_ROW(0x3163, CQMR3163, "QMR-3163D", 143, None),
    PLACEHOLDER_ROW(0x3170, CQMR3170, "QMR-3170", 225, None),
    PLACEHOLDER_ROW(0x3176, CQMR3176, "QMR-3176", 179, None),
    PLACEHOLDER_ROW(0x3184, CQMR3184, "QMR-3184", 274, None),
    PAGE_ROW(0x3186, CQMR3186, "QMR-3186D", 160, None),
    PLACEHOLDER_ROW(0x3187, CQMR3187, "QMR-3187D", 207, None),
    PLACEHOLDER_ROW(0x3201, CQMR3201, "QMR-3201", 266, None),
    PLACEHOLDER_ROW(0x3204, CQMR3204, "QMR-3204F", 154, None),
    PLACEHOLDER_ROW(0x3209, CQMR3209, "QMR-3209BD", 161, None),
    PLACEHOLDER_ROW(0x3210, CQMR3210, "QMR-3210", 189, None),
    PLACEHOLDER_ROW(0x3222, CQMR3222N, "QMR-3222N", 294, None),
    PLACEHOLDER_ROW(0x3275, CQMR3275, "QMR-3275", 213, None),
    PLACEHOLDER_ROW(0x3289, CQMR3289, "QMR-3289", 185, None),
    PLACEHOLDER_ROW(0x3312, CQMR3312, "QMR-3312D/3312DY 8-relay output", 353, None),
    PLACEHOLDER_ROW(0x3333, CQMR3333, "QMR-3333F", 191, None),
    PLACEHOLDER_ROW(0x3338, CQMR3338, "QMR-3338", 365, None),
    PLACEHOLDER_ROW(0x3341, CQMR3341, "QMR-3341", 277, None),
    PLACEHOLDER_ROW(0x3342, CQMR3342, "QMR-3342", 261, None),
    PLACEHOLDER_ROW(0x3349, CQMR3349, "QMR-3349", 198, None),
    PLACEHOLDER_ROW(0x3353, CQMR3353C, "QMR-3353C", 172, None),
    PLACEHOLDER_ROW(0x3357, CQMR3357, "QMR-3357", 170, None),
    PLACEHOLDER_ROW(0x3362, CQMR3362, "QMR-3362", 194, None),
    PLACEHOLDER_ROW(0x3374, CQMR3374, "QMR-3374", 162, None),
    PLACEHOLDER_ROW(0x3385, CQMR3385, "QMR-3385B", 171, None),
    PLACEHOLDER_ROW(0x3386, CQMR3386, "QMR-3386", 188, None),
    PLACEHOLDER_ROW(0x339D, CQMR339D, "QMR-339D", 270, None),
    PAGE_ROW(0x3401, CQMR3401, "QMR-3401D", 169, None),
    PLACEHOLDER_ROW(0x3403, CQMR3403, "QMR-3403", 184, None),
    PAGE_ROW(0x3425, CQMR3425, "QMR-3425D", 164, None),
    PLACEHOLDER_ROW(0x3437, CQMR3437, "QMR-3437", 258, None),
    PLACEHOLDER_ROW(0x3444, CQMR3444, "QMR-3444", 224, None),
    PLACEHOLDER_ROW(0x3449, CQMR3449, "QMR-3449", 230, None),
    PLACEHOLDER_ROW(0x3452, CQMR3452, "QMR-3452", 219, None),
    PLACEHOLDER_ROW(0x3481, CQMR3481, "QMR-3481", 263, None),
    PLACEHOLDER_ROW(0x3485, CQMR3485, "QMR-3485", 193, None),
    PLACEHOLDER_ROW(0x3574, CQMR3574, "QMR-3574", 202, None),
    PLACEHOLDER_ROW(0x3575, CQMR3575H, "QMR-3575H", 262, None),
    PLACEHOLDER_ROW(0x3577, CQMR3577, "QMR-3577", 256, None),
    PLACEHOLDER_ROW(0x3578, CQMR3578F, "QMR-3578F", 142, None),
    PAGE_ROW(0x3604, CQMR3604, "QMR-3604D", 166, None),
    PLACEHOLDER_ROW(0x3622, CQMR3622, "QMR-3622", 320, None),
    PLACEHOLDER_ROW(0x3631, CQMR3631, "QMR-3631", 157, None),
    PLACEHOLDER_ROW(0x3636, CQMR3636, "QMR-3636BD", 159, None),
    PLACEHOLDER_ROW(0x3639, CQMR3639, "QMR-3639", 199, None),
    PLACEHOLDER_ROW(0x3647, CQMR3647, "QMR-3647", 187, None),
    PLACEHOLDER_ROW(0x3672, CQMR3672, "QMR-3672", 206, None),
    PLACEHOLDER_ROW(0x3721, CQMR3721, "QMR-3721", 196, None),
    PLACEHOLDER_ROW(0x3735, CQMR3735, "QMR-3735", 314, None),
    PLACEHOLDER_ROW(0x3741, CQMR3741, "QMR-3741", 212, None),
    PLACEHOLDER_ROW(0x3749, CQMR3749, "QMR-3749D", 167, None),
    PLACEHOLDER_ROW(0x3758, CQMR3758, "QMR-3758D", 168, None),
    PLACEHOLDER_ROW(0x3765, CQMR3765, "QMR-3765", 210, None),
    PLACEHOLDER_ROW(0x3766, CQMR3766, "QMR-3766", 229, None),
    PLACEHOLDER_ROW(0x3769, CQMR3769, "QMR-3769", 231, None),
    PLACEHOLDER_ROW(0x3808, CQMR3808, "QMR-3808", 208, None),
    PLACEHOLDER_ROW(0x3811, CQMR3811, "QMR-3811D", 165, None),
    PLACEHOLDER_ROW(0x3828, CQMR3828, "QMR-3828", 197, None),
    PLACEHOLDER_ROW(0x3857, CQMR3857, "QMR-3857", 190, None),
    PLACEHOLDER_ROW(0x3870, CQMR3870, "QMR-3870", 204, None),
    PAGE_ROW(0x3876, CQMR3876, "QMR-3876D", 140, None),
    PLACEHOLDER_ROW(0x3885, CQMR3885, "QMR-3885", 214, None),
    PLACEHOLDER_ROW(0x38F5, CQMR38F5, "QMR-38F5", 269, None),
    PLACEHOLDER_ROW(0x3905, CQMR3905, "QMR-3905", 354, None),
    PLACEHOLDER_ROW(0x3909, CQMR3909, "QMR-3909", 221, None),
    PLACEHOLDER_ROW(0x3926, CQMR3926, "QMR-3926", 173, None),
    PLACEHOLDER_ROW(0x3927, CQMR3927, "QMR-3927", 186, None),
    PLACEHOLDER_ROW(0x3928, CQMR3928, "QMR-3928", 228, None),
    PLACEHOLDER_ROW(0x3956, CQMR3956, "QMR-3956", 163, None),
    PLACEHOLDER_ROW(0x3958, CQMR3958, "QMR-3958D", 135, None),
    PLACEHOLDER_ROW(0x3977, CQMR3977, "QMR-3977", 267, None),
    PLACEHOLDER_ROW(0x4210, CQMR3210H, "QMR-3210H", 325, None),
    PLACEHOLDER_ROW(0x4908, CQMR3908HE, "QMR-3908HE", 360, None),
    PLACEHOLDER_ROW(0x2639A, CQMR3639PA, "QMR-3639PA", 108, None),
    PLACEHOLDER_ROW(0x28741, CQMR3874V1, "QMR-3874V1", 118, None),
    PLACEHOLDER_ROW(0x3210A, CQMR3210A, "QMR-3210A", 297, None),
    PLACEHOLDER_ROW(0x3210C, CQMR3210CT, "QMR-3210CT", 298, None),
    PLACEHOLDER_ROW(0x323BF, CQMR323BF, "QMR-323BF", 272, None),
    PLACEHOLDER_ROW(0x3374C, CQMR3374C, "QMR-3374C", 226, None),
    PLACEHOLDER_ROW(0x3374D, CQMR3374D, "QMR-3374D", 340, None),
    PLACEHOLDER_ROW(0x3386A, CQMR3386A, "QMR-3386A", 304, None),
    PLACEHOLDER_ROW(0x339DA, CQMR339D_A, "QMR-339D-A", 323, None),
    PLACEHOLDER_ROW(0x3469A, CQMR3469A, "QMR-3469A 16-channel DO", 319, None),
    PLACEHOLDER_ROW(0x3469B, CQMR3469B, "QMR-3469B 16-channel DO", 343, None),
    PLACEHOLDER_ROW(0x3574A, CQMR3574, "QMR-3574A", 202, None),
    PLACEHOLDER_ROW(0x3574B, CQMR3574, "QMR-3574B", 202, None),
    PLACEHOLDER_ROW(0x3681A, CQMR3681A, "QMR-3681A", 346, None),
    PLACEHOLDER_ROW(0x3681B, CQMR3681B, "QMR-3681B", 348, None),
    PLACEHOLDER_ROW(0x37691, CQMR3769_1, "QMR-3769-1", 335, None),
    PLACEHOLDER_ROW(0x37694, CQMR3769V4, "QMR-3769V4", 106, None),
    PLACEHOLDER_ROW(0x3808D, CQMR3808D, "QMR-3808D", 209, None),
    PLACEHOLDER_ROW(0x3808E, CQMR3808E, "QMR-3808E", 218, None),
    PLACEHOLDER_ROW(0x3828A, CQMR3828A, "QMR-3828A", 301, None),
    PLACEHOLDER_ROW(0x3828C, CQMR3828CX, "QMR-3828CX", 303, None),
    PLACEHOLDER_ROW(0x38741, CQMR3874_1, "QMR-3874-1", 339, None),
    PLACEHOLDER_ROW(0x38742, CQMR3874_2, "QMR-3874-2", 336, None),
    PLACEHOLDER_ROW(0x38743, CQMR3874_3, "QMR-3874-3", 334, None),
    PLACEHOLDER_ROW(0x38744, CQMR3874_4, "QMR-3874-4", 351, None),
    PLACEHOLDER_ROW(0x3170DA, CQMR3170DA, "QMR-3170DA", 341, None),
    PLACEHOLDER_ROW(0x320402, CQMR3204S2, "QMR-3204S2", 310, None),
    PLACEHOLDER_ROW(0x3769C4, CQMR3769C4, "QMR-3769C4", 107, None),
    PLACEHOLDER_ROW(0x3874A1, CQMR3874A1, "QMR-3874A1", 113, None),
    PLACEHOLDER_ROW(0x3874A2, CQMR3874A2, "QMR-3874A2", 114, None),
    PLACEHOLDER_ROW(0x3874A3, CQMR3874A3, "QMR-3874A3", 115, None),
    PLACEHOLDER_ROW(0x3874A4, CQMR3874A4, "QMR-3874A4", 116, None),
    PLACEHOLDER_ROW(0x3874A5, CQMR3874A5, "QMR-3874A5", 117, None),
    PLACEHOLDER_ROW(0x22244C65, CQMR3457R, "QMR-3457R", 232, None),
    PLACEHOLDER_ROW(0x22CEC8B2, CQMR3783A, "QMR-3783A", 174, None),
    PLACEHOLDER_ROW(0x22CF4BD4, CQMR3107C, "QMR-3107C", 234, None),
    PLACEHOLDER_ROW(0x237EBFA1, CQMR3876AA, "QMR-3876AA", 362, None),
    PLACEHOLDER_ROW(0x237ED084, CQMR3876BA, "QMR-3876BA", 369, None),
    PLACEHOLDER_ROW(0x237ED107, CQMR3876CA, "QMR-3876CA", 409, NotYetSupported),
    PLACEHOLDER_ROW(0x237ED12D, CQMR3876CG, "QMR-3876CG", 514, NotYetSupported),
    PLACEHOLDER_ROW(0x23A123C0, CQMR3647MA, "QMR-3647MA", 123, None),
    PLACEHOLDER_ROW(0x23E5BFAB, CQMR3909NS, "QMR-3909NS", 393, None),
    PLACEHOLDER_ROW(0x2406A702, CQMR3672AC, "QMR-3672AC seven-channel AC power-meter", 241, None),
    PLACEHOLDER_ROW(0x2406B8EB, CQMR3672DC, "QMR-3672DC seven-channel DC power-meter", 239, None),
    PLACEHOLDER_ROW(0x24070221, CQMR3639PL, "QMR-3639PL", 407, NotYetSupported),
    PLACEHOLDER_ROW(0x24083938, CQMR3362AC, "QMR-3362AC", 425, None),
    PLACEHOLDER_ROW(0x2408394B, CQMR3362AV, "QMR-3362AV", 251, None),
    PLACEHOLDER_ROW(0x248FF2FC, CQMR3635KS, "QMR-3635KS", 363, None),
    PLACEHOLDER_ROW(0x352EDD14, CQMR3449S2, "QMR-3449S2", 253, None),
    PLACEHOLDER_ROW(0x35947842, CQMR3874V3, "QMR-3874V3", 428, None),
    PLACEHOLDER_ROW(0x35947843, CQMR3874V4, "QMR-3874V4", 433, None),
    PLACEHOLDER_ROW(0x3595C20E, CQMR3769KS, "QMR-3769KS", 465, None),
    PLACEHOLDER_ROW(0x359600BD, CQMR3908C1, "QMR-3908C1", 385, None),
    PLACEHOLDER_ROW(0x3596037F, CQMR3908HD, "QMR-3908HD", 361, None),
    PLACEHOLDER_ROW(0x35960381, CQMR3908HF, "QMR-3908HF", 248, None),
    PLACEHOLDER_ROW(0x36E8CD79, CQMR3449_30, "QMR-3449-30", 449, None),
    PLACEHOLDER_ROW(0x5F2B5318, CR6352I, "R6352I", 426, None),
    PLACEHOLDER_ROW(0x6BA11D68, CQMR3769G_4, "QMR-3769G-4", 148, None),
    PLACEHOLDER_ROW(0x78509273, CQMR3647MB, "QMR-3647MB", 150, None),
    PLACEHOLDER_ROW(0x78509295, CQMR3647MC, "QMR-3647MC", 396, None),
    PLACEHOLDER_ROW(0x7B204CA6, CQMR3210HR, "QMR-3210HR", 271, None),
    PLACEHOLDER_ROW(0x7B204CA8, CQMR3210HT, "QMR-3210HT", 254, None),
    PLACEHOLDER_ROW(0x7B20D5CC, CQMR3275NT, "QMR-3275NT", 249, None),
    PLACEHOLDER_ROW(0x7B2118D5, CQMR3885NT, "QMR-3885NT", 422, None),
    PLACEHOLDER_ROW(0x8000EC08, CQMR3622D, "QMR-3622D", 389, None),
    PLACEHOLDER_ROW(0x8A43CBD9, CQMR3874A6, "QMR-3874A6", 222, None),
    PLACEHOLDER_ROW(0x8A43E6F4, CQMR3874V2, "QMR-3874V2", 183, None),
    PLACEHOLDER_ROW(0xB937E4F6, CQMR3457, "QMR-3457", 413, None),
    PLACEHOLDER_ROW(0xB937E4FD, CQMR3850, "QMR-3850", 220, None),
    PLACEHOLDER_ROW(0xB937E4FF, CQMR3914, "QMR-3914", 522, NotYetSupported),
    PLACEHOLDER_ROW(0xB937E680, CQMR3394, "QMR-3394", 367, NotYetSupported),
    PLACEHOLDER_ROW(0xB937E788, CQMR3635, "QMR-3635", 467, None),
    PLACEHOLDER_ROW(0xB9382882, CQMR3738, "QMR-3738", 378, None),
    PLACEHOLDER_ROW(0xB9382883, CQMR3730, "QMR-3730", 379, None),
    PLACEHOLDER_ROW(0xB9382885, CQMR3874, "QMR-3874", 469, None),
    PLACEHOLDER_ROW(0xB9382889, CQMR3790, "QMR-3790", 242, None),
    PLACEHOLDER_ROW(0xB9382907, CQMR3981, "QMR-3981", 412, NotYetSupported),
    PLACEHOLDER_ROW(0xB939331D, CQMR3407, "QMR-3407 16-channel AC current acquisition", 366, NotYetSupported),
    PLACEHOLDER_ROW(0xB93A3EF4, CQMR37BB, "QMR-37BB", 503, None),
    PLACEHOLDER_ROW(0xB93A415E, CQMR344E, "QMR-344E", 435, None),
    PLACEHOLDER_ROW(0xB93A41D1, CQMR3518, "QMR-3518", 456, None),
    PLACEHOLDER_ROW(0xC799612A, CQMR3806C, "QMR-3806C", 415, NotYetSupported),
    PLACEHOLDER_ROW(0xC79962BE, CQMR3958N, "QMR-3958N", 121, None),
    PLACEHOLDER_ROW(0xC799A84B, CQMR3647C, "QMR-3647C", 372, None),
    PLACEHOLDER_ROW(0xC79A2DDF, CQMR3850H, "QMR-3850H", 437, NotYetSupported),
    PLACEHOLDER_ROW(0xC79A2DE4, CQMR3850M, "QMR-3850M", 485, None),
    PLACEHOLDER_ROW(0xC79A2E67, CQMR3909M, "QMR-3909M", 368, NotYetSupported),
    PLACEHOLDER_ROW(0xC79A2E68, CQMR3909N, "QMR-3909N", 237, None),
    PLACEHOLDER_ROW(0xC79A6FE7, CQMR3104M, "QMR-3104M", 502, NotSupportedForNow),
    PLACEHOLDER_ROW(0xC79A71EE, CQMR3362H, "QMR-3362H", 431, NotYetSupported),
    PLACEHOLDER_ROW(0xC79A71F2, CQMR3362L, "QMR-3362L", 417, None),
    PLACEHOLDER_ROW(0xC79A71F3, CQMR3362M, "QMR-3362M", 416, None),
    PLACEHOLDER_ROW(0xC79A71F6, CQMR3362P, "QMR-3362P", 482, None),
    PLACEHOLDER_ROW(0xC7BBF3DB, CQMR3877D, "QMR-3877D", 275, None),
    PLACEHOLDER_ROW(0xC7BBF45E, CQMR3387D, "QMR-3387D", 498, None),
    PLACEHOLDER_ROW(0xC7BBF5E5, CQMR3449B, "QMR-3449B", 505, None),
    PLACEHOLDER_ROW(0xC7BC34DA, CQMR3622F, "QMR-3622F", 278, None),
    PLACEHOLDER_ROW(0xC7BCBCBD, CQMR3342Plus, "QMR-3342+", 447, None),
    PLACEHOLDER_ROW(0xC844A233, CQMR3452N, "QMR-3452N", 458, None),
    PLACEHOLDER_ROW(0xC844A2AB, CQMR3927C, "QMR-3927C", 371, None),
    PLACEHOLDER_ROW(0xC844A5BE, CQMR3275D, "QMR-3275D", 400, NotYetSupported),
    PLACEHOLDER_ROW(0xC844A64B, CQMR3885N, "QMR-3885N", 273, None),
    PLACEHOLDER_ROW(0xC844A6D4, CQMR3783T, "QMR-3783T", 451, None),
    PLACEHOLDER_ROW(0xC84529CE, CQMR3107N, "QMR-3107N", 442, NotYetSupported),
    PLACEHOLDER_ROW(0xC8452CE0, CQMR3650N, "QMR-3650N", 497, None),
    PLACEHOLDER_ROW(0xC8CEE59C, CQMR3679A, "QMR-3679A", 357, None),
    PLACEHOLDER_ROW(0xC8CEE5BD, CQMR3679B, "QMR-3679B", 374, None),
    PLACEHOLDER_ROW(0xC8CEE610, CQMR35642, "QMR-35642 32-channel DO", 507, NotYetSupported),
    PLACEHOLDER_ROW(0xC8CF279F, CQMR3549A, "QMR-3549A", 411, None),
    PLACEHOLDER_ROW(0xC8CF27C0, CQMR3549B, "QMR-3549B", 390, None),
    PLACEHOLDER_ROW(0xC8CF27C1, CQMR3549C, "QMR-3549C", 414, None),
    PLACEHOLDER_ROW(0xF2950E58, CQMR3976, "QMR-3976", 177, None),
    PLACEHOLDER_ROW(0xF2950E60, CQMR3627, "QMR-3627", 158, None),
    PLACEHOLDER_ROW(0xF29618FB, CQMR3783, "QMR-3783", 156, None),
    PLACEHOLDER_ROW(0xF9FC9424, CQMRE3721N, "QMR-E3721N", 504, NotSupportedForNow),
};

namespace kiv::pages {

namespace {

// Page of a model whose page class this version does not have.
class CPlaceholderPage : public CBaseDlgClass {
 public:
  CPlaceholderPage(int nComPort, int nAddress, const PageRow& row) {
    m_nComPort = nComPort;
    m_nAddress = nAddress;
    m_strModel = QString::fromUtf8(row.model);
  }

 protected:
  void CreateControls(unsigned) override {
    auto* layout = new QVBoxLayout(this);
    auto* model = new QLabel(m_strModel, this);
    QFont font = model->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    model->setFont(font);
    auto* text = new QLabel(QStringLiteral("此版本上位机程序尚未提供该型号的操作页面。"), this);
    auto* where = new QLabel(QStringLiteral("串口 COM%1，模块地址 %2").arg(m_nComPort).arg(m_nAddress), this);
    layout->addWidget(model);
    layout->addWidget(text);
    layout->addWidget(where);
    layout->addStretch(1);
    setObjectName(QStringLiteral("placeholderPage"));
  }
};

const std::vector<const PageRow*>& SortedRows() {
  static const std::vector<const PageRow*> rows = [] {
    std::vector<const PageRow*> v;
    for (const PageRow& row : kPageRows) v.push_back(&row);
    std::sort(v.begin(), v.end(), [](const PageRow* a, const PageRow* b) { return a->code < b->code; });
    return v;
  }();
  return rows;
}

std::mutex g_settingsMutex;
QString g_webSiteAddress = QStringLiteral("http://www.example.com");
PortSettingsHooks g_portSettingsHooks;

}  // namespace

std::span<const PageRow> PageTable() { return std::span<const PageRow>(kPageRows); }

const PageRow* FindPageRow(uint32_t nDeviceTypeCode) {
  const auto& rows = SortedRows();
  auto it = std::lower_bound(rows.begin(), rows.end(), nDeviceTypeCode,
                             [](const PageRow* row, uint32_t code) { return row->code < code; });
  return it != rows.end() && (*it)->code == nDeviceTypeCode ? *it : nullptr;
}

CBaseDlgClass* ConstructPage(const PageRow& row, int nComPort, int nAddress, uint32_t nDeviceTypeCode) {
  if (row.create) return row.create(nComPort, nAddress, nDeviceTypeCode);
  return new CPlaceholderPage(nComPort, nAddress, row);
}

bool IsPlaceholderPage(const QWidget* page) { return dynamic_cast<const CPlaceholderPage*>(page) != nullptr; }

QString PageBoxText(PageBox box) {
  switch (box) {
    case PageBox::NotYetSupported:
      return QStringLiteral("此版本上位机程序尚不支持此型号，请联系您的供货商，我们会尽快处理此情况。");
    case PageBox::NotSupportedForNow:
      return QStringLiteral("此版本上位机程序暂不支持此型号，请联系您的供货商，我们会尽快处理此情况。");
    case PageBox::None:
      break;
  }
  return {};
}

QString UnsupportedModelText() {
  return QStringLiteral("当前软件不支持此型号设备。\r\n请到官网下载最新版本软件。") + GetWebSiteAddress() +
         QStringLiteral(" ->下载中心 ->产品驱动 ->搜索“8642K”。");
}

void SetWebSiteAddress(const QString& address) {
  std::lock_guard lock(g_settingsMutex);
  g_webSiteAddress = address;
}

QString GetWebSiteAddress() {
  std::lock_guard lock(g_settingsMutex);
  return g_webSiteAddress;
}

void SetPortSettingsHooks(PortSettingsHooks hooks) { g_portSettingsHooks = std::move(hooks); }
const PortSettingsHooks& GetPortSettingsHooks() { return g_portSettingsHooks; }

}  // namespace kiv::pages
