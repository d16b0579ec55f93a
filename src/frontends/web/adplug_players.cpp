// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// AdPlug's player registry, as far as this program has one: the HSC player is
// made directly, so the table of every format (adplug.cpp, which links all the
// players in) is left out, and with it the song database nothing here sets.
#include <adplug/adplug.h>

CAdPlugDatabase* CAdPlug::database = nullptr;
