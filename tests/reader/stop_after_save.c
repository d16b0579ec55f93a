/* SPDX-License-Identifier: GPL-2.0-or-later
 * SPDX-FileCopyrightText: the Glimmervoxhaven authors
 *
 * Loaded with LD_PRELOAD by the shared-folder test: the run stops itself
 * (SIGSTOP) once it has written its screen-save file, so that another run can
 * use the same folder while this one holds its file; SIGCONT lets it go on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

static int stopped = 0;

ssize_t write(int fd, const void* buffer, size_t count) {
  ssize_t (*real)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  const ssize_t written = real(fd, buffer, count);
  struct stat file, saved;
  if (!stopped && count == 4000 && written == 4000 && fstat(fd, &file) == 0 && stat("KVX$SV.1", &saved) == 0 &&
      file.st_dev == saved.st_dev && file.st_ino == saved.st_ino) {
    stopped = 1;
    raise(SIGSTOP);
  }
  return written;
}
