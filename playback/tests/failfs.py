"""A memory stick that can be pulled: a FUSE view of one folder that, once a flag file exists,
answers as a removed drive does. Every name below its root is gone and reads of files already
open fail with an I/O error.
  failfs.py SOURCE MOUNTPOINT FLAGFILE   (runs until unmounted)
Caches are off, so the program under test sees the pull at once."""
import errno
import os
import sys

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class PullableStick(Operations):
    def __init__(self, root, flag):
        self.root, self.flag = root, flag

    def pulled(self):
        return os.path.exists(self.flag)

    def real(self, path):
        return os.path.join(self.root, path.lstrip('/'))

    def getattr(self, path, fh=None):
        if path != '/' and self.pulled():
            raise FuseOSError(errno.ENOENT)
        st = os.lstat(self.real(path))
        return {k: getattr(st, k) for k in ('st_atime', 'st_ctime', 'st_gid', 'st_mode', 'st_mtime', 'st_nlink',
                                            'st_size', 'st_uid')}

    def readdir(self, path, fh):
        if self.pulled():
            raise FuseOSError(errno.ENOENT)
        return ['.', '..'] + os.listdir(self.real(path))

    def open(self, path, flags):
        if self.pulled():
            raise FuseOSError(errno.ENOENT)
        return os.open(self.real(path), flags)

    def read(self, path, size, offset, fh):
        if self.pulled():
            raise FuseOSError(errno.EIO)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)
        return 0


if __name__ == '__main__':
    FUSE(PullableStick(sys.argv[1], sys.argv[3]), sys.argv[2], foreground=True, nothreads=True, attr_timeout=0,
         entry_timeout=0, negative_timeout=0)
