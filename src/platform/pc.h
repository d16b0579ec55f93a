// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The virtual PC: what the magazine reached through memory, ports and
 * interrupts on a real PC, offered as plain functions with the same meaning.
 *
 *   B800:0000  text page, 80 x 25 cells of (character, attribute)      TextPage()
 *   A000:0000  mode 13h frame buffer, 320 x 200 bytes                   FrameBuffer()
 *   F000:FA6E  ROM 8 x 8 character shapes for codes 0..127              RomFont8x8()
 *   0040:006C  BIOS tick count, ticks since midnight                    BiosTickCount()
 *   ports      3C7h/3C8h/3C9h DAC, 3DAh input status, 388h/389h FM      In(), Out()
 *   int 10h    video BIOS                                               VideoBios()
 *   int 16h    BIOS keyboard                                            KeyboardStatus(), KeyboardRead()
 *   int 1Ch    timer-tick hook                                          SetTickHandler()
 *   int 21h    DOS file services and exit                               Dos*(), Terminate()
 *   run time   the heap                                                 GetMem(), FreeMem()
 *
 * The magazine includes this header and nothing else of the platform. Every
 * poll (3DAh, the keyboard, the tick count) is a point where the front-end may
 * pump input, present a frame or let time pass.
 */
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// --- Memory ---------------------------------------------------------------
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextPageBytes = kTextColumns * kTextRows * 2;  // 4000
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr int kFrameBytes = kFrameWidth * kFrameHeight;  // 64000

uint8_t* TextPage();            // segment B800h
uint8_t* FrameBuffer();         // segment A000h
const uint8_t* RomFont8x8();    // F000:FA6E, 8 bytes per code 0..127, bit 7 leftmost
uint32_t BiosTickCount();       // 0040:006C, read as one 32-bit value

// --- I/O ports --------------------------------------------------------------
uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);

constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;   // bit 3 set during vertical retrace
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint16_t kFmAddress = 0x388;
constexpr uint16_t kFmData = 0x389;

// --- Video BIOS (int 10h) ---------------------------------------------------
// A register block: 16-bit registers whose byte halves can be read and set.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  static uint8_t Low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
  static uint8_t High(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
  static void SetLow(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }
  static void SetHigh(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0x00FF) | (v << 8)); }
  uint8_t al() const { return Low(ax); }
  uint8_t ah() const { return High(ax); }
  uint8_t bl() const { return Low(bx); }
  uint8_t bh() const { return High(bx); }
  uint8_t cl() const { return Low(cx); }
  uint8_t ch() const { return High(cx); }
  uint8_t dl() const { return Low(dx); }
  uint8_t dh() const { return High(dx); }
  void set_al(uint8_t v) { SetLow(ax, v); }
  void set_ah(uint8_t v) { SetHigh(ax, v); }
  void set_bl(uint8_t v) { SetLow(bx, v); }
  void set_bh(uint8_t v) { SetHigh(bx, v); }
  void set_cl(uint8_t v) { SetLow(cx, v); }
  void set_ch(uint8_t v) { SetHigh(cx, v); }
  void set_dl(uint8_t v) { SetLow(dx, v); }
  void set_dh(uint8_t v) { SetHigh(dx, v); }
};

// Services: 00h set mode (AL = 03h or 13h), 01h cursor shape (CH start, CL end),
// 02h set cursor (DH row, DL column, 0-based), 03h get cursor (DH, DL, CX shape),
// 06h/07h scroll a rectangle up/down (AL lines, BH fill attribute, CH/CL top-left,
// DH/DL bottom-right), 08h read character (AL) and attribute (AH) at the cursor,
// 0Fh get mode (AL) and active page (BH), 1003h blink toggle (BL 0 bright
// backgrounds, 1 blinking).
void VideoBios(Registers& regs);

// --- Keyboard (int 16h) -----------------------------------------------------
// A key is (character, scan code); extended keys have character 0.
struct Key {
  uint8_t character;
  uint8_t scan;
};
bool KeyboardStatus(Key* next = nullptr);  // function 01h: is a key waiting?
Key KeyboardRead();                        // function 00h: waits for a key, takes it

// --- Timer (int 1Ch) ----------------------------------------------------------
// Called once per timer tick (about 18.2 a second). A handler that chains
// calls the one it replaced itself, as an interrupt handler jumps to the old
// vector; it returns true when it ended the tick without chaining.
using TickHandler = bool (*)();
// Installs a handler and returns the one it replaces (nullptr: none).
TickHandler SetTickHandler(TickHandler handler);

// Interrupts off and on (CLI/STI): the timer-tick handler and the FM chip may
// run on a front-end's audio thread, so code that shares state with the handler
// brackets it with these. They nest.
void DisableInterrupts();
void EnableInterrupts();

// --- Time -------------------------------------------------------------------
void DelayMs(uint32_t ms);      // busy pause, as a calibrated delay loop
uint32_t TimeOfDaySeconds();    // DOS get time, for seeding a generator

// --- DOS file services (int 21h) in the current directory ------------------------
// Handles are small non-negative numbers; -1 is a failed open or create. A
// failing call leaves its error pending: further file calls do nothing until
// FileError() has read it.
int DosCreate(const char* name);                 // 3Ch: create or empty, normal attributes
int DosOpen(const char* name, uint8_t access);   // 3Dh: 0 read, 1 write, 2 read/write
int32_t DosRead(int handle, void* buffer, uint16_t bytes);         // 3Fh: bytes read
int32_t DosWrite(int handle, const void* buffer, uint16_t bytes);  // 40h: bytes written
void DosClose(int handle);                       // 3Eh
void DosDelete(const char* name);                // 41h
int FileError();                                 // the pending error (0: none), cleared

// --- Heap (the run time's GetMem and FreeMem) ----------------------------------
// A block of `bytes` from the program's heap; nullptr when the heap cannot supply it.
void* GetMem(uint32_t bytes);
void FreeMem(void* block, uint32_t bytes);

// Trace hooks for the music kit, which lives beside the machine.
void TraceEvent(const char* event);

// Ends the program with this status: removes the files it created and left,
// lets the front-end restore the screen, then leaves the process.
[[noreturn]] void Terminate(int status);

}  // namespace pc
