// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The PC keyboard's scan codes (set 1, as int 16h reports them), the one table
// every front-end turns its own input into PC keys with: each key that is not
// a typing key, alone and with Shift, Ctrl and Alt; the typing keys of the US
// layout with their two characters; and the few rules that derive the rest
// (Ctrl + letter, Alt + typing key). A key with Alt, Ctrl or an extended scan
// gives character 0 unless its maker says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace pc {

// The keys that are not typing keys, by what their caps say.
// clang-format off
enum class KeyCap : uint8_t {
  kEscape, kBackspace, kTab, kEnter, kSpace,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
  kKeypad5, kKeypadMinus, kKeypadPlus, kKeypadMultiply, kKeypadDivide,
  kNonUsBackslash,  // the 102nd key, between left Shift and Z
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};
// clang-format on

// A key's scan code alone and with each modifier (the BIOS gives Alt
// precedence over Ctrl, and Ctrl over Shift).
struct ScanForms {
  uint8_t plain, shift, ctrl, alt;
};

namespace internal {
// In KeyCap's order.
// clang-format off
constexpr ScanForms kKeyCapScans[] = {
    {0x01, 0x01, 0x01, 0x01},  // Escape
    {0x0E, 0x0E, 0x0E, 0x0E},  // Backspace
    {0x0F, 0x0F, 0x94, 0xA5},  // Tab
    {0x1C, 0x1C, 0x1C, 0x1C},  // Enter
    {0x39, 0x39, 0x39, 0x39},  // Space
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // Page Up
    {0x51, 0x51, 0x76, 0xA1},  // Page Down
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
    {0x4C, 0x4C, 0x4C, 0x4C},  // keypad 5
    {0x4A, 0x4A, 0x4A, 0x4A},  // keypad -
    {0x4E, 0x4E, 0x4E, 0x4E},  // keypad +
    {0x37, 0x37, 0x37, 0x37},  // keypad *
    {0x35, 0x35, 0x35, 0x35},  // keypad /
    {0x56, 0x56, 0x56, 0x56},  // the 102nd key
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},  // F1..F3
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},  // F4..F6
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},  // F7..F9
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},  // F10..F12
};
// clang-format on
static_assert(std::size(kKeyCapScans) == static_cast<size_t>(KeyCap::kF12) + 1);

// The digit row's Alt forms: Alt+1 .. Alt+= are 78h .. 83h.
constexpr uint8_t kFirstDigitRowScan = 0x02, kLastDigitRowScan = 0x0D, kAltDigitRowScan = 0x78;
}  // namespace internal

constexpr ScanForms ScansOf(KeyCap key) { return internal::kKeyCapScans[static_cast<size_t>(key)]; }
// F1..F12 by number (1..12).
constexpr KeyCap FunctionKeyCap(int number) { return static_cast<KeyCap>(static_cast<int>(KeyCap::kF1) + number - 1); }

// A typing key of the US layout: its character alone and with Shift.
struct TypingKey {
  char plain, shifted;
  uint8_t scan;
};
constexpr TypingKey kTypingKeys[] = {
    {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},  {'6', '^', 0x07},
    {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C},  {'=', '+', 0x0D},
    {'q', 'Q', 0x10},  {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15},
    {'u', 'U', 0x16},  {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A},  {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},  {'h', 'H', 0x23},
    {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F},  {'b', 'B', 0x30},
    {'n', 'N', 0x31},  {'m', 'M', 0x32}, {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},
};

// The scan code of the typing key that gives `character` alone or with Shift
// (the space bar's for ' '); 0 for a character no typing key gives.
constexpr uint8_t TypingScan(char character) {
  if (character == ' ') return ScansOf(KeyCap::kSpace).plain;
  for (const TypingKey& key : kTypingKeys) {
    if (key.plain == character || key.shifted == character) return key.scan;
  }
  return 0;
}

// Ctrl with a letter key: the letter's control code (1..26) and its scan code.
constexpr Key CtrlLetterKey(char letter) { return {static_cast<uint8_t>(letter - 'a' + 1), TypingScan(letter)}; }

// Ctrl with a typing key that is not a letter: the control codes a PC gives
// (Ctrl+2 gives character 0, an extended key), with the key's own scan code.
// Every other such key gives nothing with Ctrl.
struct CtrlSign {
  char sign;  // the key's unshifted character
  uint8_t character;
};
constexpr CtrlSign kCtrlSigns[] = {
    {'2', 0x00}, {'6', 0x1E}, {'-', 0x1F}, {'[', 0x1B}, {']', 0x1D}, {'\\', 0x1C}, {' ', 0x20},
};
constexpr Key CtrlSignKey(const CtrlSign& sign) { return {sign.character, TypingScan(sign.sign)}; }

// Alt with a typing key of scan code `scan`: character 0 and the scan code,
// the digit row's own (Alt+1 .. Alt+= are 78h .. 83h).
constexpr Key AltTypingKey(uint8_t scan) {
  if (scan >= internal::kFirstDigitRowScan && scan <= internal::kLastDigitRowScan) {
    return {0, static_cast<uint8_t>(scan - internal::kFirstDigitRowScan + internal::kAltDigitRowScan)};
  }
  return {0, scan};
}

}  // namespace pc
