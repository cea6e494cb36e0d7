#pragma once

// Moves `from` (relative to fromFd) to `to` (relative to toFd), never over anything already
// named `to`. Where the file system refuses the flag that makes a rename refuse a taken name (NFS
// and some FUSE file systems answer EINVAL), anything but a folder moves by a new link at `to`,
// which fails when the name is taken; `from` is then renamed to a name of this program's own in
// its folder and unlinked there only when it is the file linked, so that a file another program
// saved at `from` meanwhile stays there. A folder has no such way and does not move. 0, or the errno of the failure: EEXIST
// when the name is taken, ENOTSUP when no move can be made without the risk of replacing.
int renameWithoutReplacing(int fromFd, const char *from, int toFd, const char *to);

// Moves `from` into a folder of the caller's own, where no other program puts names and the
// caller never leaves one under `to`: where the file system refuses that flag, anything but a
// folder is renamed as it is, so that the name it leaves is taken in one step. A folder does not
// move then (it could not be put back), and the answer is ENOTSUP.
int renameIntoOwnFolder(int fromFd, const char *from, int toFd, const char *to);

// Swaps the two names in one step; 0, or the errno of the failure (EINVAL where the file system
// cannot).
int exchangeNames(int fromFd, const char *from, int toFd, const char *to);

// For tests: every rename flag is refused with EINVAL, as some file systems do, on any file
// system.
void refuseRenameFlagsForTesting(bool refused);
