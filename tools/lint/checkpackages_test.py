#!/usr/bin/env python3
"""The package check's reading of a trace: a small trace of its own, written
as strace writes it, with each kind of line the check must read or pass over,
and a file table in place of dpkg's lists."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkpackages  # noqa: E402

# pid 100 is the command; it starts bootstrap (101, which runs dpkg-query as
# 102) and make (103), whose thread 104 opens a library, and the compiler 105.
TRACE = """\
100 execve("/work/clone/scripts/run", ["scripts/run"], 0x7ffd /* 30 vars */) = 0
100   clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|SIGCHLD, child_tidptr=0x7f) = 101
101 execve("/work/clone/scripts/bootstrap", ["scripts/bootstrap", "build", "run"], 0x55 /* 30 vars */) = 0
101 clone(child_stack=NULL, flags=SIGCHLD) = 102
102 execve("/usr/bin/dpkg-query", ["dpkg-query", "-W"], 0x55 /* 30 vars */) = 0
102 openat(AT_FDCWD, "/usr/share/tool-only-bootstrap-uses", O_RDONLY) = 3
100 clone3({flags=CLONE_VM, exit_signal=SIGCHLD, stack=0x7f, stack_size=0x9000}, 88 <unfinished ...>
100 <... clone3 resumed>) = 103
103 execve("/usr/bin/make", ["make", "-j4", "all"], 0x55 /* 30 vars */) = 0
103 clone(child_stack=0x7f, flags=CLONE_VM|CLONE_THREAD) = 104
104 openat(AT_FDCWD, "/lib/x86_64-linux-gnu/libneeded.so.1", O_RDONLY|O_CLOEXEC) = 3
103 openat(AT_FDCWD, "/usr/share/absent", O_RDONLY) = -1 ENOENT (No such file or directory)
103 openat(AT_FDCWD, "/usr/share/fonts", O_RDONLY|O_DIRECTORY) = 3
103 openat(AT_FDCWD, "relative/file", O_RDONLY) = 3
103 openat(AT_FDCWD, "/tmp/scratch", O_RDONLY) = 3
103 open("/etc/base.conf", O_RDONLY) = 3
103  vfork( <unfinished ...>
103  <... vfork resumed>) = 105
105 execve("/usr/bin/cc", ["cc", "-c", "x.c"], 0x55 /* 30 vars */ <unfinished ...>
105 <... execve resumed>) = 0
105 openat(3</usr/include>, "/usr/include/grouped.h", O_RDONLY) = 4
"""

TABLE = {
    "/usr/share/tool-only-bootstrap-uses": {"bootstraponly"},
    "/usr/bin/make": {"make"},
    "/usr/lib/x86_64-linux-gnu/libneeded.so.1": {"libneeded1"},
    "/usr/share/absent": {"absent"},
    "/etc/base.conf": {"base-files"},
    "/usr/bin/cc": {"gcc"},
    "/usr/include/grouped.h": {"libgrouped-dev"},
    "/usr/bin/dpkg-query": {"dpkg"},
}


def read(text):
    trace = checkpackages.Trace()
    for line in text.splitlines():
        trace.feed(line)
    return trace


class CheckPackagesTest(unittest.TestCase):
    def test_reads_the_groups_that_the_command_asks_bootstrap_for(self):
        self.assertEqual(read(TRACE).groups(), ["build", "run"])

    def test_reports_each_needed_package_outside_the_allowed_ones_once(self):
        missing = checkpackages.missing_packages(read(TRACE), TABLE,
                                                 {"base-files", "gcc", "libgrouped-dev"})
        self.assertEqual(missing, {
            # a library that a thread opened, by the merged-/usr spelling,
            # named with the program of its process
            "libneeded1": ("/lib/x86_64-linux-gnu/libneeded.so.1", "make -j4 all"),
            "make": ("/usr/bin/make", "make -j4 all"),
        })

    def test_passes_when_every_package_is_allowed(self):
        self.assertEqual(checkpackages.missing_packages(
            read(TRACE), TABLE, {"base-files", "gcc", "libgrouped-dev", "make", "libneeded1"}), {})

    def test_what_bootstrap_runs_and_failed_calls_need_nothing(self):
        needed = {path for path, _ in read(TRACE).needs()}
        self.assertNotIn("/usr/share/tool-only-bootstrap-uses", needed)
        self.assertNotIn("/usr/bin/dpkg-query", needed)
        self.assertNotIn("/usr/share/absent", needed)  # only looked for
        self.assertNotIn("/tmp/scratch", needed)
        self.assertIn("/usr/include/grouped.h", needed)  # an absolute path beside a folder

    def test_merged_usr_spellings_meet(self):
        for path, spelling in [("/bin/sh", "/usr/bin/sh"), ("/lib64/ld.so", "/usr/lib64/ld.so"),
                               ("/sbin/x", "/usr/sbin/x"), ("/usr/bin/y", "/usr/bin/y"),
                               ("/etc/z", "/etc/z")]:
            with self.subTest(path=path):
                self.assertEqual(checkpackages.normalized(path), spelling)


if __name__ == "__main__":
    unittest.main()
