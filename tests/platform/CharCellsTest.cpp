// The cells a character takes on a terminal, at the edges of every wide range.
#include "platform/CharCells.h"

#include <gtest/gtest.h>

namespace {

TEST(CharCells, WideAndFullwidthTakeTwoControlsNone) {
    struct Case {
        char32_t code;
        int cells;
    };
    const Case cases[] = {
        {0x00, 0},    {0x1F, 0},    {0x20, 1},    {0x7E, 1},     {0xE9, 1},    // controls, Latin
        {0x10FF, 1},  {0x1100, 2},  {0x115F, 2},  {0x1160, 1},                 // Hangul Jamo leads
        {0x2E7F, 1},  {0x2E80, 2},  {0x3042, 2},  {0x4E00, 2},   {0xA4CF, 2},  // CJK, kana
        {0xA4D0, 1},  {0xABFF, 1},  {0xAC00, 2},  {0xD7A3, 2},   {0xD7A4, 1},  // Hangul syllables
        {0xF8FF, 1},  {0xF900, 2},  {0xFAFF, 2},  {0xFB00, 1},                 // compatibility ideographs
        {0xFE2F, 1},  {0xFE30, 2},  {0xFE4F, 2},  {0xFE50, 1},                 // CJK compatibility forms
        {0xFEFF, 1},  {0xFF00, 2},  {0xFF01, 2},  {0xFF60, 2},   {0xFF61, 1},  // fullwidth, halfwidth kana
        {0xFF9F, 1},  {0xFFDF, 1},  {0xFFE0, 2},  {0xFFE6, 2},   {0xFFE7, 1},  // fullwidth signs
        {0x1FFFF, 1}, {0x20000, 2}, {0x2FFFD, 2}, {0x30000, 2},  {0x3FFFD, 2}, // planes 2 and 3
        {0x3FFFE, 1}, {0xE0001, 1}, {0xF0000, 1}, {0x10FFFD, 1},               // tags, private use
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::CharCells(c.code), c.cells) << std::hex << "U+" << static_cast<unsigned>(c.code);
}

} // namespace
