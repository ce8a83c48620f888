// appendLine on the real host file system, in a directory of its own that
// the test makes the working directory for its run.
#include "platform/posix/fatal_cleanup_posix.h"
#include "platform/posix/files/file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "fake_platform.h"
#include "platform/posix/system/system_posix.h"

namespace {

// The descriptor that opendir itself uses is in the listing as well, so the count is one more than
// the caller had open. That is the same at each call, so two counts can still be compared. Names
// starting with a dot are the folder's own "." and "..". Where the folder cannot be opened the
// result is -1 both times, and the comparison in append then says nothing.
int openDescriptors() {
    int count = 0;
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) return -1;
    while (const dirent* entry = ::readdir(listing)) count += entry->d_name[0] != '.';
    ::closedir(listing);
    return count;
}

// Gives each test a console on the real PosixFileSystem with fakes for the rest of the platform,
// and makes a new directory the working directory. Names such as "P.TXT" therefore mean the same
// file to the console and to the test's own host calls.
class PosixFiles : public testing::Test {
protected:
    // The old working directory is read before chdir, since the destructor has to return to it.
    // The checks are EXPECTs because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    PosixFiles() {
        // mkdtemp writes the chosen name over the six X, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pxXXXXXX"; // 8 characters, so a DOS name can reach it
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
        char here[4096];
        EXPECT_NE(::getcwd(here, sizeof here), nullptr);
        previous = here;
        EXPECT_EQ(::chdir(directory.c_str()), 0);
        installFailureHandler(&handler);
    }
    ~PosixFiles() override {
        // The handler is a member of this object, so it is uninstalled before it is destroyed.
        installFailureHandler(nullptr);
        EXPECT_EQ(::chdir(previous.c_str()), 0);
        // rm cannot empty a directory that has no write permission, and tests set such modes, so
        // the permission is given back first.
        const std::string command = "chmod -R u+w '" + directory + "' && rm -rf '" + directory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Turns the exception that carries a failure into a value: nullopt means that appendLine
    // returned normally. The catch comes before the descriptor count, so a failing append too must
    // have closed what it opened.
    std::optional<Failure> append(const char* name, const char* text) {
        const int before = openDescriptors();
        std::optional<Failure> raised;
        try {
            console.appendLine(name, text);
        } catch (const Raised& failure) {
            raised = failure.failure;
        }
        EXPECT_EQ(openDescriptors(), before) << name;
        return raised;
    }

    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return. Binary mode keeps CR LF as given, and an existing file is replaced.
    static void makeFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A missing file gives an empty string, just as an empty file does; a test that must tell them
    // apart uses exists.
    static std::string contentOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The name is taken exactly as spelled, which lets a test prove which letter case was created.
    // lstat also finds a link whose target is gone.
    static bool exists(const std::string& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    }

    std::string directory;
    std::string previous;
    ThrowingHandler handler;
    FakeClock clock;
    // Takes the clock, which is therefore declared above it.
    FakeKeys keys{clock};
    FakeDisplay display;
    FakeEnvironment environment;
    FakeCommandRunner commands;
    PosixFileSystem files;
    FakeProcess process;
    // Members are built in the order of their declaration, so the console comes after all the
    // parts it is given.
    Console console{Platform{display, keys, clock, environment, commands, files, process}};
};

TEST_F(PosixFiles, DriveCIsTheHostAndItsCurrentDirectoryTheWorkingDirectory) {
    EXPECT_EQ(files.currentDrive(), 'C');
    EXPECT_TRUE(files.driveExists('C'));
    EXPECT_FALSE(files.driveExists('D'));
    EXPECT_EQ(files.currentDirectoryDepth('C'), 2); // /tmp/pxXXXXXX
    // Without a backslash after the colon the name depends on the current directory of D:, and
    // there is no such drive.
    EXPECT_EQ(append("d:x", "x"), Failure::deviceUnavailable);
    // A full name goes on to the open, whose folder is not found, as DOS has it.
    EXPECT_EQ(append("d:\\x", "x"), Failure::pathNotFound);
    // The working directory is two levels deep: two steps up reach the root and the third has
    // nowhere to go.
    EXPECT_EQ(append("..\\..\\..\\x", "x"), Failure::badFileName);
}

TEST_F(PosixFiles, ANewFileGetsTheUpperCaseShortNameAndNormalPermissions) {
    // The name is cut to eight and three letters: "params" fits, "text" becomes "TEX".
    EXPECT_EQ(append("params.text", "-devparm -fast"), std::nullopt);
    EXPECT_EQ(contentOf("PARAMS.TEX"), "-devparm -fast\r\n");
    EXPECT_FALSE(exists("params.text"));
    struct stat status {};
    ASSERT_EQ(::stat("PARAMS.TEX", &status), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. A mask of
    // 0022, for example, leaves 0644 of the 0666.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(append("PARAMS.TEX", " -devparm"), std::nullopt);
    EXPECT_EQ(contentOf("PARAMS.TEX"), "-devparm -fast\r\n -devparm\r\n");
}

TEST_F(PosixFiles, ExistingEntriesAreFoundWithoutRegardToLetterCase) {
    ASSERT_EQ(::mkdir("games", 0777), 0);
    ASSERT_EQ(::mkdir("games/Doom", 0777), 0);
    makeFile("games/Doom/game.rsp", "old\r\n");
    // Three things differ from the disk at once: the case of both folders, the case of the file,
    // and the mix of backslash and slash as separators.
    EXPECT_EQ(append("GAMES\\doom/Game.Rsp", "new"), std::nullopt);
    EXPECT_EQ(contentOf("games/Doom/game.rsp"), "old\r\nnew\r\n");
    EXPECT_FALSE(exists("games/Doom/GAME.RSP"));
    // The same file by its full name from the root, and from a level up.
    const std::string fromRoot = "\\tmp\\" + directory.substr(5) + "\\games\\doom\\game.rsp";
    // substr(5) drops "/tmp/" and leaves the directory's own name.
    EXPECT_EQ(append(fromRoot.c_str(), "a"), std::nullopt);
    const std::string fromAbove = "..\\" + directory.substr(5) + "\\games\\doom\\game.rsp";
    EXPECT_EQ(append(fromAbove.c_str(), "b"), std::nullopt);
    EXPECT_EQ(contentOf("games/Doom/game.rsp"), "old\r\nnew\r\na\r\nb\r\n");
}

TEST_F(PosixFiles, TheUpperCaseShortNameIsPreferredAmongCaseVariants) {
    makeFile("p.txt", "lower\r\n");
    makeFile("P.TXT", "upper\r\n");
    // The typed name is exactly that of the lower-case file, and still the upper-case one gets the
    // line.
    EXPECT_EQ(append("p.txt", "x"), std::nullopt);
    EXPECT_EQ(contentOf("P.TXT"), "upper\r\nx\r\n");
    EXPECT_EQ(contentOf("p.txt"), "lower\r\n");
}

TEST_F(PosixFiles, TheLineGoesAtTheEndMarkAndTheFileIsNotShortened) {
    std::string before(300, 'a');
    // 26 is Ctrl-Z, the DOS end-of-file mark.
    before[250] = 26;
    makeFile("P", before);
    EXPECT_EQ(append("p", "0123456789"), std::nullopt);
    // The line and its CR LF are 12 bytes. They cover the mark at 250 and the 11 letters after it,
    // so 300 - 250 - 12 = 38 letters remain and the size is still 300.
    EXPECT_EQ(contentOf("P"), std::string(250, 'a') + "0123456789\r\n" + std::string(38, 'a'));
}

TEST_F(PosixFiles, RefusalsOfTheHostBecomeTheirFailures) {
    makeFile("locked.txt", "keep");
    ASSERT_EQ(::chmod("locked.txt", 0444), 0);
    ASSERT_EQ(::mkdir("sub", 0777), 0);
    // A regular file used as a folder below; it has to give the same failure as a folder that does
    // not exist.
    makeFile("plain", "");
    ASSERT_EQ(::mkfifo("pipe", 0666), 0);
    EXPECT_EQ(append("locked.txt", "x"), Failure::pathFileAccessError);
    EXPECT_EQ(contentOf("locked.txt"), "keep");
    EXPECT_EQ(append("nodir\\x", "x"), Failure::pathNotFound);
    EXPECT_EQ(append("plain\\x", "x"), Failure::pathNotFound);
    EXPECT_EQ(append("sub", "x"), Failure::pathFileAccessError);
    EXPECT_EQ(append("pipe", "x"), Failure::pathFileAccessError);
    // A drive without a file name.
    EXPECT_EQ(append("C:", "x"), Failure::pathFileAccessError);
    EXPECT_FALSE(exists("NODIR"));
    EXPECT_FALSE(exists("sub/X"));
}

TEST_F(PosixFiles, ADirectoryWithoutWritePermissionRefusesTheNewFile) {
    // Root is not bound by permission bits, so the append would succeed and the expectation fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
    ASSERT_EQ(::mkdir("shut", 0555), 0);
    EXPECT_EQ(append("shut\\new", "x"), Failure::pathFileAccessError);
}

// Either kind of lock another program may hold: flock's, or a record
// lock taken with fcntl or lockf.
TEST_F(PosixFiles, AFileLockedByAnotherWriterIsPermissionDenied) {
    struct Case {
        const char* kind;
        int (*lock)(int fd);
    };
    const Case cases[] = {
        {"flock", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }},
        {"fcntl",
         [](int fd) {
             // The start and length stay zero, and a length of zero locks up to the end of the
             // file, whatever its size.
             struct flock whole {};
             whole.l_type = F_WRLCK;
             whole.l_whence = SEEK_SET;
             return ::fcntl(fd, F_SETLK, &whole);
         }},
        {"lockf", [](int fd) { return ::lockf(fd, F_TLOCK, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        makeFile("P", "keep");
        // The lock is held by the same process that runs append. flock ties it to this open, so a
        // second open conflicts. fcntl and lockf locks belong to the process, so a test made with
        // an ordinary record lock would meet no conflict here.
        const int other = ::open("P", O_RDWR);
        ASSERT_GE(other, 0);
        ASSERT_EQ(c.lock(other), 0);
        EXPECT_EQ(append("p", "x"), Failure::permissionDenied);
        ::close(other);
        EXPECT_EQ(contentOf("P"), "keep");
    }
}

// The exit code of a child that ran body, or -1 when a signal ended it.
template <typename Body>
int inChild(Body body) {
    // The child leaves through _exit, so it never runs the fixture's destructor, which would
    // delete the directory the parent still uses. A failed EXPECT inside body is not counted in
    // the parent either: only the exit code comes back, so body must put its verdict there.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PosixFiles, APipeIsRefusedWithoutReleasingItsWaitingReader) {
    ASSERT_EQ(::mkfifo("PIPE", 0666), 0);
    int released[2] = {-1, -1};
    ASSERT_EQ(::pipe(released), 0);
    // Opening a pipe for reading blocks until some writer opens it. If append opened the pipe for
    // writing even briefly, this child would wake and send its byte.
    const pid_t reader = ::fork();
    if (reader == 0) { // waits in open for a writer, then says so
        ::open("PIPE", O_RDONLY);
        ::_exit(::write(released[1], "r", 1) == 1 ? 0 : 1);
    }
    ::close(released[1]);
    ::usleep(100 * 1000);
    EXPECT_EQ(append("pipe", "x"), Failure::pathFileAccessError);
    pollfd news{released[0], POLLIN, 0};
    // Zero means that 300 ms passed with no byte from the reader.
    EXPECT_EQ(::poll(&news, 1, 300), 0) << "the reader was released";
    // With O_NONBLOCK this open fails when no reader is waiting, so its success shows that the
    // reader is still there. It also releases the reader, which the next poll sees.
    const int writer = ::open("PIPE", O_WRONLY | O_NONBLOCK);
    EXPECT_GE(writer, 0);
    EXPECT_EQ(::poll(&news, 1, 5000), 1);
    ::close(writer);
    ::close(released[0]);
    ::waitpid(reader, nullptr, 0);
}

// Beyond the file size limit a write fails as on a full disk, instead of
// the limit's signal ending the process half-way through the line.
TEST_F(PosixFiles, TheFileSizeLimitIsAFullDisk) {
    const std::string before(1000, 'k');
    makeFile("P.TXT", before);
    const int code = inChild([&] {
        // Set in a child because a lowered hard limit cannot be raised again without privilege and
        // would bind the later tests. The file has 1000 bytes and the line adds 102, so only 24 of
        // them would fit.
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Comes before the append: by default the limit's signal ends the process, and inChild
        // would return -1.
        prepareProcess();
        const std::string line(100, 'x');
        if (append("p.txt", line.c_str()) != Failure::diskFull) return 1;
        return contentOf("P.TXT") == before ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "-1: ended by the signal, 1: another failure, 2: the file changed";
    EXPECT_EQ(contentOf("P.TXT"), before);
}

// A signal that ends the program in the middle of the line's write (the
// file size limit's, left to end the process, stands for any) first puts
// the file back: a new file goes, an existing one keeps every byte it had,
// its end-of-file mark too.
TEST_F(PosixFiles, ASignalEndingTheProgramMidLineLeavesNoPartOfIt) {
    struct Case {
        const char* name;
        bool existed;
        std::string before;
    };
    const Case cases[] = {
        {"a new file", false, ""},
        {"an existing file", true, std::string(1000, 'k')},
        {"an existing file with its end mark", true, std::string(1000, 'k') + "\x1a" + std::string(20, 'z')},
    };
    for (const Case& c : cases) {
        if (c.existed) makeFile("P.TXT", c.before);
        const int code = inChild([&] {
            // The line is 2002 bytes with its CR LF, so it passes the limit in each case. In the
            // last one the file is 1021 bytes long with its mark at 1000, so the mark and the 20
            // letters behind it can be overwritten before the signal comes and have to be brought
            // back.
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            struct sigaction ending {};
            ending.sa_handler = [](int) {
                // Runs inside the signal handler while the append is still under way, so the
                // cleanup may use only what is allowed in a handler. The exit code 3 then proves
                // that this path was taken.
                fatal_cleanup::run();
                ::_exit(3);
            };
            ::sigaction(SIGXFSZ, &ending, nullptr);
            append("p.txt", std::string(2000, 'x').c_str());
            return 1;
        });
        EXPECT_EQ(code, 3) << c.name << ": the signal did not come";
        EXPECT_EQ(exists("P.TXT"), c.existed) << c.name;
        if (c.existed) {
            EXPECT_EQ(contentOf("P.TXT"), c.before) << c.name;
        }
        ::unlink("P.TXT");
    }
}

// Another program creates the file between this one's look and its create.
class CreatedMeanwhile final : public FileSystem {
public:
    explicit CreatedMeanwhile(FileSystem& host) : host_(host) {}
    uint8_t currentDrive() const override { return host_.currentDrive(); }
    bool driveExists(uint8_t drive) const override { return host_.driveExists(drive); }
    uint16_t currentDirectoryDepth(uint8_t drive) const override { return host_.currentDirectoryDepth(drive); }
    // The host is asked first and its answer is passed on unchanged. After the first fileNotFound
    // the file appears on disk, yet the caller is still told that it is missing and goes on to
    // create it.
    FileStatus open(const FilePath& path, FileHandle& handle) override {
        const FileStatus status = host_.open(path, handle);
        // Only the first miss starts the race; later calls just report what the host finds.
        if (status == FileStatus::fileNotFound && !raced_) {
            raced_ = true;
            std::ofstream("P.TXT", std::ios::binary) << "other\r\n";
        }
        return status;
    }
    FileStatus create(const FilePath& path, FileHandle& handle) override { return host_.create(path, handle); }
    FileStatus size(FileHandle handle, uint32_t& bytes) override { return host_.size(handle, bytes); }
    FileStatus seek(FileHandle handle, uint32_t position) override { return host_.seek(handle, position); }
    FileStatus read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) override {
        return host_.read(handle, into, count, got);
    }
    FileStatus write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) override {
        return host_.write(handle, bytes, count, written);
    }
    FileStatus setLength(FileHandle handle, uint32_t length) override { return host_.setLength(handle, length); }
    FileStatus close(FileHandle handle) override { return host_.close(handle); }
    FileStatus remove(const FilePath& path) override { return host_.remove(path); }

private:
    FileSystem& host_;
    bool raced_ = false;
};

TEST_F(PosixFiles, TheLoserOfACreateRaceAppendsToTheWinnersFile) {
    CreatedMeanwhile racing(files);
    Console racer{Platform{display, keys, clock, environment, commands, racing, process}};
    installFailureHandler(&handler);
    EXPECT_NO_THROW(racer.appendLine("p.txt", "mine"));
    // The other program's line is still there, so the create neither emptied nor replaced the
    // file.
    EXPECT_EQ(contentOf("P.TXT"), "other\r\nmine\r\n");
}

// A small file system of its own, filled up: only root may mount one.
class FullDisk {
public:
    // If the folder or the mount fails, mounted_ stays false, and the test skips instead of
    // failing.
    explicit FullDisk(const char* path) : path_(path) {
        if (::mkdir(path, 0777) != 0) return;
        mounted_ = ::mount("tmpfs", path, "tmpfs", 0, "size=8k") == 0;
    }
    // The path is relative, so this must run while the test's directory is current. As a local of
    // the test body the object goes before the fixture's destructor, whose rm would otherwise meet
    // a mounted folder.
    ~FullDisk() {
        if (mounted_) ::umount(path_);
    }
    bool mounted() const { return mounted_; }
    // Writes a filler file until the disk refuses another byte.
    void fill() const {
        const std::string filler = std::string(path_) + "/FILLER";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0666);
        const std::string block(512, 'f');
        // Near the end a write may take only part of the block; the loop goes on until one takes
        // nothing or fails. A failed open ends it at once, as writing to -1 fails.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

private:
    const char* path_ = nullptr;
    bool mounted_ = false;
};

TEST_F(PosixFiles, AFullDiskIsDiskFullAndLeavesEveryFileAsItWas) {
    const FullDisk disk("FULL");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string before = "-devparm\r\n" + std::string(100, 'k') + "\x1a" + "tail";
    // Written before the filler, which would leave no room for it.
    makeFile("FULL/P.TXT", before);
    disk.fill();
    const std::string longLine(6000, 'x'); // more than the page the file already has

    // With 4096-byte pages the start of the line fits in the page the file already owns, over the
    // mark and "tail", before the disk refuses more. The next check shows that those bytes are
    // restored.
    EXPECT_EQ(append("full\\p.txt", longLine.c_str()), Failure::diskFull);
    EXPECT_EQ(contentOf("FULL/P.TXT"), before);
    EXPECT_EQ(append("full\\new.txt", longLine.c_str()), Failure::diskFull);
    EXPECT_FALSE(exists("FULL/NEW.TXT"));
}

} // namespace
