// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The terminal's modes and the signals around them: raw input (no echo, no
// line editing, Ctrl+C a key rather than SIGINT), the alternate screen with
// autowrap off while the magazine runs, and putting all of it back on every
// way out, a crash included.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Raw mode on standard input, the drawing state on standard output, and the
// signal handlers. False, with a reason, when either is not a terminal.
bool EnterTerminalMode(std::string& error);
// Raw mode and the drawing state again, after the process was stopped (the
// terminal was put back before it stopped) and continued.
void ReapplyTerminalMode();
// Everything as it was before EnterTerminalMode; does nothing the second time.
void LeaveTerminalMode();
// The process was stopped and gave the terminal back; true until ReapplyTerminalMode.
bool TerminalSuspended();
// Ctrl+Z, read raw: the job stops as SIGTSTP stops it (the terminal given back
// first); TakeContinued tells when it runs again.
void SuspendTerminal();
// Whether the bytes being written are inside a synchronised update (between
// ESC [ ? 2026 h and l): a way out in the middle of one ends it first.
void MarkFrameOpen(bool open);

// Bytes that give back something else the program changed on the terminal
// (the Linux console's palette, the sixel colour registers), sent after the
// rest on every way out, a crash included. Called before the change is made.
void RestoreOnLeave(const char* bytes);

// Writes to the terminal, waiting for room as long as it takes: with no
// deadline (-1), until an ending signal has come (left for TakeQuitSignal) or
// the process was stopped; with one (milliseconds from now, for the way out),
// until then whatever came.
enum class WriteEnd : uint8_t { kAll, kSignal, kStopped, kDeadline, kGone };
WriteEnd WriteTerminal(std::string_view bytes, int deadline_ms = -1);
// A write stopped midway, perhaps inside a sequence: the way out cancels it first.
void NoteOutputCut();
// How long the way out waits for a terminal that does not read: the modes are
// set back regardless, and the process ends.
constexpr int kLeaveDeadlineMs = 500;

// The terminal's size in cells; false when it cannot be told.
bool TerminalSize(int& columns, int& rows);

// Signals noted by the handlers and taken by the main thread.
int TakeQuitSignal();  // a signal that ends processes (end_signals.h); 0 when none came
bool QuitSignalPending();  // one came and is not taken yet
bool TakeResized();    // SIGWINCH
bool TakeContinued();  // SIGCONT, or a stop that did not happen
uint64_t TakeStoppedUs();  // how long the process stood stopped since last asked
// Becomes readable when a signal arrives, so that a sleep ends at once.
int SignalWakeFd();
void DrainSignalWake();
