/*
 * Holds the table of module pages and answers lookups in it: by page code, by page class name, or
 * as a plain walk over the rows. It also turns a model text such as "QMR-3116D" into the identity
 * a module of that model has: device type, suffix letters and the extended-series mark. The rows
 * are constant, and the lookups hand out pointers into that one table, so a row found by code and
 * the same row found by class have the same address. IdentityOfRow starts from the row's model
 * text and lets the caller's variant and the row's own fields replace what the text says.
 */
#include "core/PageRows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace kiv::pages {

namespace {

// Ordered by code as the tree's table lists them; looked up through a sorted index.
const PageRow kPageRows[] = {
    {.code = 0x0210, .className = "CQMR3210TS", .model = "QMR-3210TS", .templateId = 299, .built = true},
    {.code = 0x1210, .className = "CQMR3210LC", .model = "QMR-3210LC", .templateId = 286, .built = true},
    {.code = 0x1908, .className = "CQMR3908HB", .model = "QMR-3908HB", .templateId = 309, .built = true, .channels = {.ai = 8}},
    {.code = 0x2104, .className = "CQMR3104N", .model = "QMR-3104N", .templateId = 236, .built = true, .channels = {.ai = 16}},
    {.code = 0x2176, .className = "CQMR3176N", .model = "QMR-3176N", .templateId = 307, .built = true, .variants = "NT"},
    {.code = 0x2210, .className = "CQMR3210N", .model = "QMR-3210N", .templateId = 300, .built = true, .variants = "NT"},
    {.code = 0x2353, .className = "CQMR3353V", .model = "QMR-3353V", .templateId = 192, .built = true, .channels = {.ao = 4}},
    {.code = 0x2362, .className = "CQMR3362N", .model = "QMR-3362N", .templateId = 245, .built = true, .channels = {.ai = 8}},
    {.code = 0x2386, .className = "CQMR3386N", .model = "QMR-3386N", .templateId = 305, .built = true, .channels = {.di = 1, .do_ = 2}, .variants = "NT"},
    {.code = 0x239D, .className = "CQMR339D_K", .model = "QMR-339D-K", .templateId = 311, .built = true, .channels = {.di = 4, .do_ = 4, .ai = 4}},
    {.code = 0x2481, .className = "CQMR3481H", .model = "QMR-3481H", .templateId = 338, .built = true, .channels = {.ai = 8}},
    {.code = 0x2485, .className = "CQMR3485N", .model = "QMR-3485N", .templateId = 315, .built = true, .variants = "NT"},
    {.code = 0x2639, .className = "CQMR3639P", .model = "QMR-3639P", .templateId = 182, .built = true, .channels = {.ai = 8}},
    {.code = 0x2647, .className = "CQMR3647N", .model = "QMR-3647N", .templateId = 109, .built = true, .channels = {.di = 8, .do_ = 8}},
    {.code = 0x2721, .className = "CQMR3481", .model = "QMR-3481", .templateId = 263, .built = true, .channels = {.ai = 8}, .deviceType = 0x3721, .suffix = "N"},
    {.code = 0x2828, .className = "CQMR3828N", .model = "QMR-3828N", .templateId = 302, .built = true},
    {.code = 0x2850, .className = "CQMR3850N", .model = "QMR-3850N", .templateId = 322, .built = true, .channels = {.ai = 7}, .variants = "NS"},
    {.code = 0x2908, .className = "CQMR3908HA", .model = "QMR-3908HA", .templateId = 308, .built = true, .channels = {.ai = 8}},
    {.code = 0x2927, .className = "CQMR3927N", .model = "QMR-3927N", .templateId = 316, .built = true, .variants = "NT"},
    {.code = 0x3104, .className = "CQMR3104", .model = "QMR-3104", .templateId = 205, .built = true, .channels = {.ai = 16}},
    {.code = 0x3107, .className = "CQMR3107", .model = "QMR-3107", .templateId = 317, .built = true, .channels = {.ai = 3}},
    {.code = 0x3116, .className = "CQMR3116", .model = "QMR-3116D", .templateId = 180, .built = true, .channels = {.di = 8, .do_ = 8}, .suffix = ""},
    {.code = 0x3142, .className = "CQMR3142", .model = "QMR-3142", .templateId = 327, .built = true, .channels = {.di = 4, .do_ = 4, .ai = 4, .ao = 4}},
    {.code = 0x3163, .className = "CQMR3163", .model = "QMR-3163D", .templateId = 143, .built = true, .channels = {.di = 4, .do_ = 4}, .suffix = ""},
    {.code = 0x3170, .className = "CQMR3170", .model = "QMR-3170", .templateId = 225, .built = true, .channels = {.di = 8}},
    {.code = 0x3176, .className = "CQMR3176", .model = "QMR-3176", .templateId = 179, .built = true, .variants = "T,AT,A"},
    {.code = 0x3184, .className = "CQMR3184", .model = "QMR-3184", .templateId = 274, .built = true, .channels = {.do_ = 4, .ai = 4}},
    {.code = 0x3186, .className = "CQMR3186", .model = "QMR-3186D", .templateId = 160, .built = true, .channels = {.do_ = 7}, .suffix = ""},
    {.code = 0x3187, .className = "CQMR3187", .model = "QMR-3187D", .templateId = 207, .built = true, .channels = {.di = 32}, .suffix = ""},
    {.code = 0x3201, .className = "CQMR3201", .model = "QMR-3201", .templateId = 266, .built = true, .channels = {.ao = 6}},
    {.code = 0x3204, .className = "CQMR3204", .model = "QMR-3204F", .templateId = 154, .built = true, .channels = {.ai = 8}, .variants = "S,AH"},
    {.code = 0x3209, .className = "CQMR3209", .model = "QMR-3209BD", .templateId = 161, .built = true, .channels = {.ai = 1}},
    {.code = 0x3210, .className = "CQMR3210", .model = "QMR-3210", .templateId = 189, .built = true, .variants = "T"},
    {.code = 0x3222, .className = "CQMR3222N", .model = "QMR-3222N", .templateId = 294, .built = true},
    {.code = 0x3275, .className = "CQMR3275", .model = "QMR-3275", .templateId = 213, .built = true},
    {.code = 0x3289, .className = "CQMR3289", .model = "QMR-3289", .templateId = 185, .built = true, .channels = {.ai = 8}, .variants = "AH,BH"},
    {.code = 0x3312, .className = "CQMR3312", .model = "QMR-3312D", .templateId = 353, .built = true, .channels = {.do_ = 8}, .suffix = "", .variants = "D,DY"},
    {.code = 0x3333, .className = "CQMR3333", .model = "QMR-3333F", .templateId = 191, .built = true, .channels = {.ai = 12}, .variants = "R"},
    {.code = 0x3338, .className = "CQMR3338", .model = "QMR-3338", .templateId = 365, .built = true, .channels = {.ai = 12}},
    {.code = 0x3341, .className = "CQMR3341", .model = "QMR-3341", .templateId = 277, .built = true, .channels = {.ai = 4}},
    {.code = 0x3342, .className = "CQMR3342", .model = "QMR-3342", .templateId = 261, .built = true, .channels = {.ai = 4}},
    {.code = 0x3349, .className = "CQMR3349", .model = "QMR-3349", .templateId = 198, .built = true, .channels = {.di = 1}},
    {.code = 0x3353, .className = "CQMR3353C", .model = "QMR-3353C", .templateId = 172, .built = true, .channels = {.ao = 4}},
    {.code = 0x3357, .className = "CQMR3357", .model = "QMR-3357", .templateId = 170, .built = true, .channels = {.ao = 2}},
    {.code = 0x3362, .className = "CQMR3362", .model = "QMR-3362", .templateId = 194, .built = true, .channels = {.ai = 8}, .variants = "A,AH,F,R,S"},
    {.code = 0x3374, .className = "CQMR3374", .model = "QMR-3374", .templateId = 162, .built = true, .channels = {.ai = 6}},
    {.code = 0x3385, .className = "CQMR3385", .model = "QMR-3385B", .templateId = 171, .built = true, .channels = {.ai = 1}},
    {.code = 0x3386, .className = "CQMR3386", .model = "QMR-3386", .templateId = 188, .built = true, .channels = {.di = 1, .do_ = 2}, .variants = "T"},
    {.code = 0x339D, .className = "CQMR339D", .model = "QMR-339D", .templateId = 270, .built = true, .channels = {.di = 4, .do_ = 4, .ai = 4}},
    {.code = 0x3401, .className = "CQMR3401", .model = "QMR-3401D", .templateId = 169, .built = true, .channels = {.do_ = 16}, .suffix = "", .variants = "D0"},
    {.code = 0x3403, .className = "CQMR3403", .model = "QMR-3403", .templateId = 184, .built = true, .channels = {.di = 4, .do_ = 5}, .suffix = "D"},
    {.code = 0x3425, .className = "CQMR3425", .model = "QMR-3425D", .templateId = 164, .built = true, .channels = {.di = 8}, .suffix = ""},
    {.code = 0x3437, .className = "CQMR3437", .model = "QMR-3437", .templateId = 258, .built = true, .channels = {.di = 1, .do_ = 1, .ai = 4}},
    {.code = 0x3444, .className = "CQMR3444", .model = "QMR-3444", .templateId = 224, .built = true, .channels = {.ai = 8}, .variants = "W"},
    {.code = 0x3449, .className = "CQMR3449", .model = "QMR-3449", .templateId = 230, .built = true, .channels = {.ai = 8}, .variants = "A,12,15,20,C"},
    {.code = 0x3452, .className = "CQMR3452", .model = "QMR-3452", .templateId = 219, .built = true, .channels = {.ai = 4}},
    {.code = 0x3481, .className = "CQMR3481", .model = "QMR-3481", .templateId = 263, .built = true, .channels = {.ai = 8}},
    {.code = 0x3485, .className = "CQMR3485", .model = "QMR-3485", .templateId = 193, .built = true, .variants = "T,A,AT"},
    {.code = 0x3574, .className = "CQMR3574", .model = "QMR-3574", .templateId = 202, .built = true},
    {.code = 0x3575, .className = "CQMR3575H", .model = "QMR-3575H", .templateId = 262, .built = true, .channels = {.ai = 1}, .variants = "HC,HV"},
    {.code = 0x3577, .className = "CQMR3577", .model = "QMR-3577", .templateId = 256, .built = true, .channels = {.ai = 8}},
    {.code = 0x3578, .className = "CQMR3578F", .model = "QMR-3578F", .templateId = 142, .built = true, .channels = {.ai = 8}},
    {.code = 0x3604, .className = "CQMR3604", .model = "QMR-3604D", .templateId = 166, .built = true, .channels = {.do_ = 16}, .suffix = ""},
    {.code = 0x3622, .className = "CQMR3622", .model = "QMR-3622", .templateId = 320, .built = true, .channels = {.ai = 16}},
    {.code = 0x3631, .className = "CQMR3631", .model = "QMR-3631", .templateId = 157, .built = true, .channels = {.ao = 4}},
    {.code = 0x3636, .className = "CQMR3636", .model = "QMR-3636BD", .templateId = 159, .built = true, .channels = {.ai = 1}},
    {.code = 0x3639, .className = "CQMR3639", .model = "QMR-3639", .templateId = 199, .built = true, .channels = {.ai = 4}, .variants = "AH,BH"},
    {.code = 0x3647, .className = "CQMR3647", .model = "QMR-3647", .templateId = 187, .built = true, .channels = {.di = 8, .do_ = 8}, .suffix = "D"},
    {.code = 0x3672, .className = "CQMR3672", .model = "QMR-3672", .templateId = 206, .built = true, .channels = {.ai = 8}, .variants = "AH"},
    {.code = 0x3721, .className = "CQMR3721", .model = "QMR-3721", .templateId = 196, .built = true, .channels = {.ai = 8}, .variants = "W"},
    {.code = 0x3735, .className = "CQMR3735", .model = "QMR-3735", .templateId = 314, .built = true, .channels = {.ai = 8}},
    {.code = 0x3741, .className = "CQMR3741", .model = "QMR-3741", .templateId = 212, .built = true, .channels = {.ai = 4}},
    {.code = 0x3749, .className = "CQMR3749", .model = "QMR-3749D", .templateId = 167, .built = true, .channels = {.di = 8, .do_ = 3}},
    {.code = 0x3758, .className = "CQMR3758", .model = "QMR-3758D", .templateId = 168, .built = true, .channels = {.di = 14}},
    {.code = 0x3765, .className = "CQMR3765", .model = "QMR-3765", .templateId = 210, .built = true, .channels = {.do_ = 4}},
    {.code = 0x3766, .className = "CQMR3766", .model = "QMR-3766", .templateId = 229, .built = true, .channels = {.ai = 6}},
    {.code = 0x3769, .className = "CQMR3769", .model = "QMR-3769", .templateId = 231, .built = true, .channels = {.ai = 8}, .variants = "A,H,Y"},
    {.code = 0x3808, .className = "CQMR3808", .model = "QMR-3808", .templateId = 208, .built = true},
    {.code = 0x3811, .className = "CQMR3811", .model = "QMR-3811D", .templateId = 165, .built = true, .channels = {.di = 4, .do_ = 5}, .suffix = ""},
    {.code = 0x3828, .className = "CQMR3828", .model = "QMR-3828", .templateId = 197, .built = true, .variants = "T"},
    {.code = 0x3857, .className = "CQMR3857", .model = "QMR-3857", .templateId = 190, .built = true, .channels = {.di = 4, .do_ = 8}},
    {.code = 0x3870, .className = "CQMR3870", .model = "QMR-3870", .templateId = 204, .built = true},
    {.code = 0x3876, .className = "CQMR3876", .model = "QMR-3876D", .templateId = 140, .built = true, .channels = {.do_ = 8}, .suffix = "", .variants = "DY,A"},
    {.code = 0x3885, .className = "CQMR3885", .model = "QMR-3885", .templateId = 214, .built = true},
    {.code = 0x38F5, .className = "CQMR38F5", .model = "QMR-38F5", .templateId = 269, .built = true, .channels = {.ai = 12}},
    {.code = 0x3905, .className = "CQMR3905", .model = "QMR-3905", .templateId = 354, .built = true, .channels = {.ao = 16}},
    {.code = 0x3909, .className = "CQMR3909", .model = "QMR-3909", .templateId = 221, .built = true, .channels = {.ai = 14}},
    {.code = 0x3926, .className = "CQMR3926", .model = "QMR-3926", .templateId = 173, .built = true, .channels = {.do_ = 2}},
    {.code = 0x3927, .className = "CQMR3927", .model = "QMR-3927", .templateId = 186, .built = true, .variants = "T,A,AT"},
    {.code = 0x3928, .className = "CQMR3928", .model = "QMR-3928", .templateId = 228, .built = true, .channels = {.di = 4, .ao = 4}},
    {.code = 0x3956, .className = "CQMR3956", .model = "QMR-3956", .templateId = 163, .built = true, .channels = {.ai = 3}},
    {.code = 0x3958, .className = "CQMR3958", .model = "QMR-3958D", .templateId = 135, .built = true, .channels = {.di = 16}},
    {.code = 0x3977, .className = "CQMR3977", .model = "QMR-3977", .templateId = 267, .built = true, .channels = {.ai = 2}},
    {.code = 0x4210, .className = "CQMR3210H", .model = "QMR-3210H", .templateId = 325, .built = true},
    {.code = 0x4908, .className = "CQMR3908HE", .model = "QMR-3908HE", .templateId = 360, .built = true, .channels = {.ai = 8}},
    {.code = 0x2639A, .className = "CQMR3639PA", .model = "QMR-3639PA", .templateId = 108, .built = true, .channels = {.ai = 8}},
    {.code = 0x28741, .className = "CQMR3874V1", .model = "QMR-3874V1", .templateId = 118, .built = true, .channels = {.ai = 8}},
    {.code = 0x3210A, .className = "CQMR3210A", .model = "QMR-3210A", .templateId = 297, .built = true, .variants = "AT"},
    {.code = 0x3210C, .className = "CQMR3210CT", .model = "QMR-3210CT", .templateId = 298, .built = true},
    {.code = 0x323BF, .className = "CQMR323BF", .model = "QMR-323BF", .templateId = 272, .built = true, .channels = {.di = 8, .do_ = 4}},
    {.code = 0x3374C, .className = "CQMR3374C", .model = "QMR-3374C", .templateId = 226, .built = true, .channels = {.ai = 6}},
    {.code = 0x3374D, .className = "CQMR3374D", .model = "QMR-3374D", .templateId = 340, .built = true, .channels = {.ai = 6}},
    {.code = 0x3386A, .className = "CQMR3386A", .model = "QMR-3386A", .templateId = 304, .built = true, .channels = {.di = 1, .do_ = 2}, .variants = "AT"},
    {.code = 0x339DA, .className = "CQMR339D_A", .model = "QMR-339D-A", .templateId = 323, .built = true, .channels = {.do_ = 6, .ai = 6}},
    {.code = 0x3469A, .className = "CQMR3469A", .model = "QMR-3469A", .templateId = 319, .built = true, .channels = {.do_ = 16}},
    {.code = 0x3469B, .className = "CQMR3469B", .model = "QMR-3469B", .templateId = 343, .built = true, .channels = {.do_ = 16}},
    {.code = 0x3574A, .className = "CQMR3574", .model = "QMR-3574A", .templateId = 202, .built = true},
    {.code = 0x3574B, .className = "CQMR3574", .model = "QMR-3574B", .templateId = 202, .built = true},
    {.code = 0x3681A, .className = "CQMR3681A", .model = "QMR-3681A", .templateId = 346, .built = true, .channels = {.do_ = 4}},
    {.code = 0x3681B, .className = "CQMR3681B", .model = "QMR-3681B", .templateId = 348, .built = true, .channels = {.do_ = 4}},
    {.code = 0x37691, .className = "CQMR3769_1", .model = "QMR-3769-1", .templateId = 335, .built = true, .channels = {.ai = 8}},
    {.code = 0x37694, .className = "CQMR3769V4", .model = "QMR-3769V4", .templateId = 106, .built = true, .channels = {.ai = 8}},
    {.code = 0x3808D, .className = "CQMR3808D", .model = "QMR-3808D", .templateId = 209, .built = true},
    {.code = 0x3808E, .className = "CQMR3808E", .model = "QMR-3808E", .templateId = 218, .built = true},
    {.code = 0x3828A, .className = "CQMR3828A", .model = "QMR-3828A", .templateId = 301, .built = true, .variants = "AT"},
    {.code = 0x3828C, .className = "CQMR3828CX", .model = "QMR-3828CX", .templateId = 303, .built = true},
    {.code = 0x38741, .className = "CQMR3874_1", .model = "QMR-3874-1", .templateId = 339, .built = true, .channels = {.ai = 8}},
    {.code = 0x38742, .className = "CQMR3874_2", .model = "QMR-3874-2", .templateId = 336, .built = true, .channels = {.ai = 8}},
    {.code = 0x38743, .className = "CQMR3874_3", .model = "QMR-3874-3", .templateId = 334, .built = true, .channels = {.ai = 8}},
    {.code = 0x38744, .className = "CQMR3874_4", .model = "QMR-3874-4", .templateId = 351, .built = true, .channels = {.ai = 8}},
    // Reached by its code only: a QMR-3927A module is served by the QMR-3927 row (variant A).
    {.code = 0x3927A, .className = "CQMR3927A", .model = "QMR-3927A", .templateId = 178, .built = true},
    {.code = 0x3170DA, .className = "CQMR3170DA", .model = "QMR-3170DA", .templateId = 341, .built = true, .channels = {.di = 14}},
    {.code = 0x320402, .className = "CQMR3204S2", .model = "QMR-3204S2", .templateId = 310, .built = true, .channels = {.ai = 8}},
    {.code = 0x3769C4, .className = "CQMR3769C4", .model = "QMR-3769C4", .templateId = 107, .built = true, .channels = {.ai = 8}},
    {.code = 0x3874A1, .className = "CQMR3874A1", .model = "QMR-3874A1", .templateId = 113, .built = true, .channels = {.ai = 8}},
    {.code = 0x3874A2, .className = "CQMR3874A2", .model = "QMR-3874A2", .templateId = 114, .built = true, .channels = {.ai = 8}},
    {.code = 0x3874A3, .className = "CQMR3874A3", .model = "QMR-3874A3", .templateId = 115, .built = true, .channels = {.ai = 8}},
    {.code = 0x3874A4, .className = "CQMR3874A4", .model = "QMR-3874A4", .templateId = 116, .built = true, .channels = {.ai = 8}},
    {.code = 0x3874A5, .className = "CQMR3874A5", .model = "QMR-3874A5", .templateId = 117, .built = true, .channels = {.ai = 8}},
    {.code = 0x22244C65, .className = "CQMR3457R", .model = "QMR-3457R", .templateId = 232, .built = true, .channels = {.ai = 8}},
    {.code = 0x22CEC8B2, .className = "CQMR3783A", .model = "QMR-3783A", .templateId = 174, .built = true},
    {.code = 0x22CF4BD4, .className = "CQMR3107C", .model = "QMR-3107C", .templateId = 234, .built = true, .channels = {.ai = 3}},
    {.code = 0x237EBFA1, .className = "CQMR3876AA", .model = "QMR-3876AA", .templateId = 362, .built = true, .channels = {.do_ = 8}},
    {.code = 0x237ED084, .className = "CQMR3876BA", .model = "QMR-3876BA", .templateId = 369, .built = true, .channels = {.do_ = 8}},
    {.code = 0x237ED107, .className = "CQMR3876CA", .model = "QMR-3876CA", .templateId = 409, .box = PageBox::NotYetSupported, .built = true, .channels = {.do_ = 8}},
    {.code = 0x237ED12D, .className = "CQMR3876CG", .model = "QMR-3876CG", .templateId = 514, .box = PageBox::NotYetSupported, .built = true, .channels = {.do_ = 8}},
    {.code = 0x23A123C0, .className = "CQMR3647MA", .model = "QMR-3647MA", .templateId = 123, .built = true, .channels = {.di = 8, .do_ = 8}},
    {.code = 0x23E5BFAB, .className = "CQMR3909NS", .model = "QMR-3909NS", .templateId = 393, .built = true, .channels = {.ai = 8}},
    {.code = 0x2406A702, .className = "CQMR3672AC", .model = "QMR-3672AC", .templateId = 241, .built = true, .channels = {.ai = 7}},
    {.code = 0x2406B8EB, .className = "CQMR3672DC", .model = "QMR-3672DC", .templateId = 239, .built = true, .channels = {.ai = 7}},
    {.code = 0x24070221, .className = "CQMR3639PL", .model = "QMR-3639PL", .templateId = 407, .box = PageBox::NotYetSupported, .built = true, .channels = {.ai = 8}},
    {.code = 0x24083938, .className = "CQMR3362AC", .model = "QMR-3362AC", .templateId = 425, .built = true, .channels = {.ai = 8}},
    {.code = 0x2408394B, .className = "CQMR3362AV", .model = "QMR-3362AV", .templateId = 251, .built = true, .channels = {.ai = 8}},
    {.code = 0x248FF2FC, .className = "CQMR3635KS", .model = "QMR-3635KS", .templateId = 363, .built = true, .channels = {.ai = 6}},
    {.code = 0x352EDD14, .className = "CQMR3449S2", .model = "QMR-3449S2", .templateId = 253, .built = true, .channels = {.ai = 8}},
    {.code = 0x35947842, .className = "CQMR3874V3", .model = "QMR-3874V3", .templateId = 428, .built = true, .channels = {.ai = 8}},
    {.code = 0x35947843, .className = "CQMR3874V4", .model = "QMR-3874V4", .templateId = 433, .built = true, .channels = {.ai = 8}},
    {.code = 0x3595C20E, .className = "CQMR3769KS", .model = "QMR-3769KS", .templateId = 465, .built = true, .channels = {.ai = 8}},
    {.code = 0x359600BD, .className = "CQMR3908C1", .model = "QMR-3908C1", .templateId = 385, .built = true, .channels = {.ai = 8}},
    {.code = 0x3596037F, .className = "CQMR3908HD", .model = "QMR-3908HD", .templateId = 361, .built = true, .channels = {.ai = 8}},
    {.code = 0x35960381, .className = "CQMR3908HF", .model = "QMR-3908HF", .templateId = 248, .built = true, .channels = {.ai = 8}},
    {.code = 0x36E8CD79, .className = "CQMR3449_30", .model = "QMR-3449-30", .templateId = 449, .built = true, .channels = {.ai = 8}},
    {.code = 0x5F2B5318, .className = "CR6352I", .model = "R6352I", .templateId = 426, .built = true, .channels = {.ai = 1, .ao = 1}, .deviceType = 0x6352, .suffix = "N"},
    {.code = 0x6BA11D68, .className = "CQMR3769G_4", .model = "QMR-3769G-4", .templateId = 148, .built = true, .channels = {.ai = 4}},
    {.code = 0x78509273, .className = "CQMR3647MB", .model = "QMR-3647MB", .templateId = 150, .built = true, .channels = {.di = 8, .do_ = 8}},
    {.code = 0x78509295, .className = "CQMR3647MC", .model = "QMR-3647MC", .templateId = 396, .built = true, .channels = {.di = 8, .do_ = 8}},
    {.code = 0x7B204CA6, .className = "CQMR3210HR", .model = "QMR-3210HR", .templateId = 271, .built = true},
    {.code = 0x7B204CA8, .className = "CQMR3210HT", .model = "QMR-3210HT", .templateId = 254, .built = true},
    {.code = 0x7B20D5CC, .className = "CQMR3275NT", .model = "QMR-3275NT", .templateId = 249, .built = true},
    {.code = 0x7B2118D5, .className = "CQMR3885NT", .model = "QMR-3885NT", .templateId = 422, .built = true},
    {.code = 0x8000EC08, .className = "CQMR3622D", .model = "QMR-3622D", .templateId = 389, .built = true, .channels = {.ai = 16}},
    {.code = 0x8A43CBD9, .className = "CQMR3874A6", .model = "QMR-3874A6", .templateId = 222, .built = true, .channels = {.ai = 8}},
    {.code = 0x8A43E6F4, .className = "CQMR3874V2", .model = "QMR-3874V2", .templateId = 183, .built = true, .channels = {.ai = 8}},
    {.code = 0xB937E4F6, .className = "CQMR3457", .model = "QMR-3457", .templateId = 413, .built = true, .channels = {.ai = 8}},
    {.code = 0xB937E4FD, .className = "CQMR3850", .model = "QMR-3850", .templateId = 220, .built = true, .channels = {.ai = 7}},
    {.code = 0xB937E4FF, .className = "CQMR3914", .model = "QMR-3914", .templateId = 522, .box = PageBox::NotYetSupported, .built = true, .channels = {.ai = 16}},
    {.code = 0xB937E680, .className = "CQMR3394", .model = "QMR-3394", .templateId = 367, .box = PageBox::NotYetSupported, .built = true, .channels = {.do_ = 16}},
    {.code = 0xB937E788, .className = "CQMR3635", .model = "QMR-3635", .templateId = 467, .built = true, .channels = {.ai = 6}},
    {.code = 0xB9382882, .className = "CQMR3738", .model = "QMR-3738", .templateId = 378, .built = true, .channels = {.ai = 24}},
    {.code = 0xB9382883, .className = "CQMR3730", .model = "QMR-3730", .templateId = 379, .built = true, .channels = {.ai = 32}},
    {.code = 0xB9382885, .className = "CQMR3874", .model = "QMR-3874", .templateId = 469, .built = true, .channels = {.ai = 8}},
    {.code = 0xB9382889, .className = "CQMR3790", .model = "QMR-3790", .templateId = 242, .built = true, .channels = {.ai = 8}},
    {.code = 0xB9382907, .className = "CQMR3981", .model = "QMR-3981", .templateId = 412, .box = PageBox::NotYetSupported, .built = true, .channels = {.ao = 8}},
    {.code = 0xB939331D, .className = "CQMR3407", .model = "QMR-3407", .templateId = 366, .box = PageBox::NotYetSupported, .built = true, .channels = {.ai = 16}},
    {.code = 0xB93A3EF4, .className = "CQMR37BB", .model = "QMR-37BB", .templateId = 503, .built = true, .channels = {.ai = 16}},
    {.code = 0xB93A415E, .className = "CQMR344E", .model = "QMR-344E", .templateId = 435, .built = true, .channels = {.ai = 8, .ao = 2}},
    {.code = 0xB93A41D1, .className = "CQMR3518", .model = "QMR-3518", .templateId = 456, .built = true, .channels = {.di = 4, .do_ = 4, .ai = 4, .ao = 2}},
    {.code = 0xC799612A, .className = "CQMR3806C", .model = "QMR-3806C", .templateId = 415, .box = PageBox::NotYetSupported, .built = true, .channels = {.do_ = 16}},
    {.code = 0xC79962BE, .className = "CQMR3958N", .model = "QMR-3958N", .templateId = 121, .built = true, .channels = {.di = 16}},
    {.code = 0xC799A84B, .className = "CQMR3647C", .model = "QMR-3647C", .templateId = 372, .built = true, .channels = {.di = 8, .do_ = 8}},
    {.code = 0xC79A2DDF, .className = "CQMR3850H", .model = "QMR-3850H", .templateId = 437, .box = PageBox::NotYetSupported, .built = true, .channels = {.ai = 7}},
    {.code = 0xC79A2DE4, .className = "CQMR3850M", .model = "QMR-3850M", .templateId = 485, .built = true, .channels = {.ai = 7}, .variants = "MS"},
    {.code = 0xC79A2E67, .className = "CQMR3909M", .model = "QMR-3909M", .templateId = 368, .box = PageBox::NotYetSupported, .built = true, .channels = {.ai = 8}},
    {.code = 0xC79A2E68, .className = "CQMR3909N", .model = "QMR-3909N", .templateId = 237, .built = true, .channels = {.ai = 8}},
    {.code = 0xC79A6FE7, .className = "CQMR3104M", .model = "QMR-3104M", .templateId = 502, .box = PageBox::NotSupportedForNow, .built = true, .channels = {.ai = 16}},
    {.code = 0xC79A71EE, .className = "CQMR3362H", .model = "QMR-3362H", .templateId = 431, .box = PageBox::NotYetSupported, .built = true, .channels = {.ai = 8}},
    {.code = 0xC79A71F2, .className = "CQMR3362L", .model = "QMR-3362L", .templateId = 417, .built = true, .channels = {.ai = 8}},
    {.code = 0xC79A71F3, .className = "CQMR3362M", .model = "QMR-3362M", .templateId = 416, .built = true, .channels = {.ai = 8}},
    {.code = 0xC79A71F6, .className = "CQMR3362P", .model = "QMR-3362P", .templateId = 482, .built = true, .channels = {.ai = 8}},
    {.code = 0xC7BBF3DB, .className = "CQMR3877D", .model = "QMR-3877D", .templateId = 275, .built = true, .channels = {.di = 2, .do_ = 2}},
    {.code = 0xC7BBF45E, .className = "CQMR3387D", .model = "QMR-3387D", .templateId = 498, .built = true, .channels = {.di = 4, .do_ = 4}},
    {.code = 0xC7BBF5E5, .className = "CQMR3449B", .model = "QMR-3449B", .templateId = 505, .built = true, .channels = {.ai = 8}},
    {.code = 0xC7BC34DA, .className = "CQMR3622F", .model = "QMR-3622F", .templateId = 278, .built = true, .channels = {.ai = 16}},
    {.code = 0xC7BCBCBD, .className = "CQMR3342Plus", .model = "QMR-3342+", .templateId = 447, .built = true, .channels = {.ai = 2}},
    {.code = 0xC844A233, .className = "CQMR3452N", .model = "QMR-3452N", .templateId = 458, .built = true, .channels = {.di = 4, .do_ = 4}, .variants = "NT"},
    {.code = 0xC844A2AB, .className = "CQMR3927C", .model = "QMR-3927C", .templateId = 371, .built = true},
    {.code = 0xC844A5BE, .className = "CQMR3275D", .model = "QMR-3275D", .templateId = 400, .box = PageBox::NotYetSupported, .built = true},
    {.code = 0xC844A64B, .className = "CQMR3885N", .model = "QMR-3885N", .templateId = 273, .built = true},
    {.code = 0xC844A6D4, .className = "CQMR3783T", .model = "QMR-3783T", .templateId = 451, .built = true},
    {.code = 0xC84529CE, .className = "CQMR3107N", .model = "QMR-3107N", .templateId = 442, .box = PageBox::NotYetSupported, .built = true, .channels = {.ai = 3}},
    {.code = 0xC8452CE0, .className = "CQMR3650N", .model = "QMR-3650N", .templateId = 497, .built = true, .channels = {.do_ = 2, .ai = 8}},
    {.code = 0xC8CEE59C, .className = "CQMR3679A", .model = "QMR-3679A", .templateId = 357, .built = true, .channels = {.do_ = 2}},
    {.code = 0xC8CEE5BD, .className = "CQMR3679B", .model = "QMR-3679B", .templateId = 374, .built = true, .channels = {.do_ = 2}},
    {.code = 0xC8CEE610, .className = "CQMR35642", .model = "QMR-35642", .templateId = 507, .box = PageBox::NotYetSupported, .built = true, .channels = {.do_ = 32}},
    {.code = 0xC8CF279F, .className = "CQMR3549A", .model = "QMR-3549A", .templateId = 411, .built = true, .channels = {.di = 16, .do_ = 16}},
    {.code = 0xC8CF27C0, .className = "CQMR3549B", .model = "QMR-3549B", .templateId = 390, .built = true, .channels = {.di = 16, .do_ = 16}},
    {.code = 0xC8CF27C1, .className = "CQMR3549C", .model = "QMR-3549C", .templateId = 414, .built = true, .channels = {.di = 16, .do_ = 16}},
    {.code = 0xF2950E58, .className = "CQMR3976", .model = "QMR-3976", .templateId = 177, .built = true, .channels = {.ai = 16}},
    {.code = 0xF2950E60, .className = "CQMR3627", .model = "QMR-3627", .templateId = 158, .built = true, .channels = {.ai = 8}},
    {.code = 0xF29618FB, .className = "CQMR3783", .model = "QMR-3783", .templateId = 156, .built = true},
    {.code = 0xF9FC9424, .className = "CQMRE3721N", .model = "QMR-E3721N", .templateId = 504, .box = PageBox::NotSupportedForNow, .built = true, .channels = {.ai = 8}},
};

// Index for FindPageRow: pointers to the table's rows in ascending order of code. The table itself
// is never moved or copied, so the pointers hold for the whole run and the order seen through
// PageTable stays as written. A new row may therefore stand anywhere in the table without
// upsetting the search by code.
const std::vector<const PageRow*>& SortedRows() {
  // A function-local static is built on the first call, by one thread while others that arrive
  // meanwhile wait. After that the vector is only read, so lookups from several threads need no
  // lock of their own.
  static const std::vector<const PageRow*> rows = [] {
    std::vector<const PageRow*> v;
    // The loop variable has to be a reference. With a copy, &row would be the address of a loop
    // variable that is gone after each pass, and the index would point at nothing valid.
    for (const PageRow& row : kPageRows) v.push_back(&row);
    // The key must be the same one FindPageRow searches by, compared as unsigned numbers: 0x2639A
    // sorts after 0x4908, and 0xF9FC9424 comes last. Codes have to be unique in the table.
    // std::sort does not keep equal elements in their original order, so with two rows of the same
    // code it would be open which one a lookup returns, and the other could never be reached by
    // code.
    std::sort(v.begin(), v.end(), [](const PageRow* a, const PageRow* b) { return a->code < b->code; });
    return v;
  }();
  // Returned by reference, so a lookup costs no copy of the vector. The reference stays valid
  // between calls because the static lives until the program ends.
  return rows;
}

// Value of one hexadecimal digit, or -1 for any other character. IdentityOfModel uses the -1 as
// its stop sign, and since the terminating zero also gives -1, reading digits cannot run past the
// end of a text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Capitals only: 'D' gives 'D' - 'A' + 10 = 13, while 'd' falls through to -1. A model text with
  // small letters in its number, such as "QMR-339d", would end the number after 339.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The rows in the order written above, not in the order of the sorted index. The span takes its
// length from the array, so a row added to the table needs no count changed elsewhere. It owns
// nothing and stays valid for the whole run.
std::span<const PageRow> PageTable() { return std::span<const PageRow>(kPageRows); }

// Row of a page code, found by binary search in the sorted index, or null when no row has that
// code. Callers must be ready for null: the fixed codes of port nodes (0x0000) and of the root
// (0xFFFF) have no row here. The row belongs to the table and must not be deleted.
const PageRow* FindPageRow(uint32_t code) {
  const auto& rows = SortedRows();
  // Finds the first row whose code is not below the one asked for. The comparison takes a row
  // pointer on the left and a bare code on the right, so no dummy row has to be made for the
  // search. It must order rows just as the sort in SortedRows does, or the search can miss rows
  // that exist.
  auto it = std::lower_bound(rows.begin(), rows.end(), code,
                             [](const PageRow* row, uint32_t c) { return row->code < c; });
  // The search also stops somewhere when the code is absent, so the hit has to be checked. For
  // 0x3300 it stops at the row of 0x3312, the codes differ and the result is null. For a code
  // above the last one, such as 0xFFFFFFFF, it stops at end(), which must be ruled out before it
  // is dereferenced; hence the order of the two tests.
  return it != rows.end() && (*it)->code == code ? *it : nullptr;
}

// Row of a page class, by exact and case-sensitive name, or null. A class may serve several rows,
// and then the first in table order wins: "CQMR3481" gives the row of code 0x2721, not that of
// 0x3481, and "CQMR3574" gives 0x3574 rather than 0x3574A or 0x3574B. Moving such rows changes the
// answer. Where the exact row matters, look it up by code. The name must not be null.
const PageRow* FindPageRowByClass(const char* className) {
  // Walks the table itself and not the sorted index, so "first" means first as written. Each row
  // is compared by a string compare, which makes the cost grow with the table, unlike the search
  // by code. The reference matters here too, since the address of the row is what is returned.
  for (const PageRow& row : kPageRows)
    if (std::strcmp(row.className, className) == 0) return &row;
  return nullptr;
}

// Takes a model text apart from left to right: series prefix, up to four hex digits of device
// type, then the suffix. "QMR-3210TS" gives type 0x3210 and suffix "TS". A non-null suffixOverride
// replaces the suffix only; the type and the series mark still come from the text. There is no
// error result: a text without digits after its prefix leaves the device type as it started. The
// model must not be null.
ModuleIdentity IdentityOfModel(const char* model, const char* suffixOverride) {
  // The digits below are added onto whatever deviceType holds at this point, so the result is
  // right only if a fresh ModuleIdentity starts with a device type of zero.
  ModuleIdentity id;
  // Read position, shared by all the steps below. Each step leaves it on the first character it
  // did not use, so the steps cannot change places.
  const char* p = model;
  // Both spellings of the extended series are accepted. This test has to come before the one for
  // "QMR-", because "QMR-E3721N" matches that prefix too. The E would then count as a hex digit,
  // and the result would be type 0xE372 with suffix "1N" instead of 0x3721 with "N". It follows
  // that a device type beginning with E cannot be written after "QMR-".
  if (std::strncmp(p, "QMRE-", 5) == 0 || std::strncmp(p, "QMR-E", 5) == 0) {
    // Set from the prefix alone. The E is not kept in the device type or the suffix, so this flag
    // is what tells "QMR-E3721N" from a "QMR-3721N", which otherwise has the same type and suffix.
    id.extendedSeries = true;
    // Both prefixes are five characters long, so one step serves either: "QMR-E3721N" goes on at
    // "3721N".
    p += 5;
  } else if (std::strncmp(p, "QMR-", 4) == 0) {
    p += 4;
  } else if (*p == 'R' || *p == 'S') {
    // A single letter in front of the number, as in "R6352I", which goes on at "6352I" and yields
    // type 0x6352. Neither letter is a hex digit, so without this step the digit loop would stop
    // at once and the type would stay unread. A text with none of the known prefixes is read from
    // its first character.
    ++p;
  }
  // Each digit shifts the earlier ones up by one hex place: for "339D-K" the value runs 0x3, 0x33,
  // 0x339, 0x339D. The limit of four matters because suffix letters can be hex digits themselves;
  // without it "3116D" would become 0x3116D with no suffix left, and "35642" would lose its "2". A
  // shorter number ends at the first character that is not a digit.
  for (int i = 0; i < 4 && HexValue(p[0]) >= 0; ++i, ++p) id.deviceType = id.deviceType * 16 + uint32_t(HexValue(*p));
  // The rest of the first word: "D", "AA", "G-4" (letters G and 4), "-30" (digits 3 and 0).
  std::string rest;
  // Collects what follows the number, punctuation included: "+" for "QMR-3342+", "-1" for
  // "QMR-3769-1", nothing for "QMR-3210". The end of the text is tested first; a space or a slash
  // also ends the suffix, so "QMR-3176T 2" gives "T".
  for (; *p && *p != ' ' && *p != '/'; ++p) rest += *p;
  // The suffix is cut to two characters further down, so the dash has to go first. "QMR-3769G-4"
  // leaves "G-4", which becomes "G4" here; uncut it would end as "G-" and lose the 4. The size
  // test comes first so that the characters looked at exist.
  if (rest.size() == 3 && rest[0] == 'G' && rest[1] == '-') rest.erase(1, 1);
  // The same for a dash followed by two characters, the first of them a digit: "QMR-3449-30"
  // leaves "-30", which becomes "30" instead of "-3". A rest of two characters keeps its dash, so
  // "QMR-3874-1" has the suffix "-1" and "QMR-339D-K" has "-K". A rest shortened by the step
  // before has only two characters and is passed over. The cast is needed because isdigit is
  // undefined for a negative char.
  if (rest.size() == 3 && rest[0] == '-' && std::isdigit(static_cast<unsigned char>(rest[1]))) rest.erase(0, 1);
  // The choice depends on the pointer and not on the content: null means "use the text", while an
  // override of no characters still replaces the suffix, with nothing. An override is taken at
  // full length; only a suffix read from the text is cut to two characters. A shorter or empty
  // rest passes through substr unchanged.
  id.suffix = suffixOverride ? std::string(suffixOverride) : rest.substr(0, 2);
  return id;
}

// Identity of a module that the row's page serves, for one variant of the model or, with a null
// variant, for the row's own model. The variant is a single suffix such as "AT", not the
// comma-separated list in the row, and it is not checked against that list. An identity does not
// lead back to one row: "QMR-3927A" read by IdentityOfModel gives 0x3927 and "A", and so does the
// QMR-3927 row with variant "A".
ModuleIdentity IdentityOfRow(const PageRow& row, const char* variant) {
  // The suffix is chosen in three steps: the caller's variant, else the row's suffix, else, when
  // both are null, the letters in the model text. The row of QMR-3176 with variant "AT" gives
  // 0x3176 and "AT"; the row of QMR-3647, whose suffix field is "D", gives "D" without a variant
  // although its text has no letters.
  ModuleIdentity id = IdentityOfModel(row.model, variant ? variant : row.suffix);
  // Must follow the call above, which sets the type from the text. It is for rows whose model text
  // names another type than the module reports: the row of code 0x2721 has the text "QMR-3481", so
  // 0x3481 is read first and then replaced by 0x3721. Zero means the type from the text stands.
  // The row's code is no substitute, since it can differ from the type: code 0x2176 belongs to
  // "QMR-3176N", type 0x3176.
  if (row.deviceType) id.deviceType = row.deviceType;
  return id;
}

}  // namespace kiv::pages
