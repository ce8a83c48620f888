// PC file names on Windows: where they land, the file services on the
// real file system (under Wine in the tests), and a line that the disk
// cuts short put back on it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "console/file_name.h"
#include "tests/unit/fake_platform.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/path_mapping.h"

namespace {

// A name that carries its own drive, such as "e:/doom/a.b", wins over the drive passed in, which
// only fills the gap. The check is an EXPECT because a function that returns a value cannot use
// ASSERT, so a refused name is reported and the path is still returned.
FilePath pathOf(const char* name, uint8_t drive = 'C') {
    FilePath path;
    EXPECT_EQ(normaliseFileName(Text(name), drive, path), NameVerdict::ok) << name;
    return path;
}

TEST(PathMapping, NamesLandOnTheirDriveFromItsCurrentFolder) {
    struct Case {
        const char* name;
        const wchar_t* currentFolder;
        const wchar_t* expected;
    };
    // "sub\\parameters" has ten letters and no dot: the first eight become the name and the other
    // two the extension, giving PARAMETE.RS. Two ".." from a folder two levels deep end at the
    // root. In the last row the bytes are code page 437: 0x82 is a small e acute and 0xE9 a
    // capital theta, and only the plain letters are raised.
    const Case cases[] = {
        {"params.txt", L"C:\\GAMES\\DOOM", L"C:\\GAMES\\DOOM\\PARAMS.TXT"},
        {"params.txt", L"C:\\", L"C:\\PARAMS.TXT"},
        {"sub\\parameters", L"C:\\GAMES\\", L"C:\\GAMES\\SUB\\PARAMETE.RS"},
        {"..\\x", L"C:\\GAMES\\DOOM", L"C:\\GAMES\\X"},
        {"..\\..\\x", L"C:\\GAMES\\DOOM", L"C:\\X"},
        {"d:x", L"D:\\SAVES", L"D:\\SAVES\\X"},
        {"\\doom\\a.b", L"C:\\ELSEWHERE", L"C:\\DOOM\\A.B"},
        {"e:/doom/a.b", L"C:\\ELSEWHERE", L"E:\\DOOM\\A.B"},
        {"\x82t\xe9.txt", L"C:\\", L"C:\\\u00E9T\u0398.TXT"}, // accented letters keep their case
    };
    for (const Case& c : cases) {
        const FilePath path = pathOf(c.name);
        // The current folder counts only for a name without a leading separator. The rooted rows
        // give it as ELSEWHERE to show that nothing of it gets into the result.
        EXPECT_EQ(windowsPathOf(path, c.currentFolder), c.expected) << c.name;
    }
}

// A closing backslash adds no level: "C:\\" is 0 and "C:\\GAMES\\DOOM\\" is 2, not 3.
TEST(PathMapping, DepthCountsTheFoldersBelowTheRoot) {
    EXPECT_EQ(folderDepth(L"C:\\"), 0);
    EXPECT_EQ(folderDepth(L"C:\\GAMES"), 1);
    EXPECT_EQ(folderDepth(L"C:\\GAMES\\DOOM\\"), 2);
}

// A fresh folder as the current one, gone afterwards.
class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // GetTempPathW ends its path with a backslash, so none is added here. The process id and
        // the test name keep runs side by side, and the tests of one run, in separate folders.
        folder_ = std::wstring(temp) + L"portalix-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::wstring(test, test + strlen(test));
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        wchar_t previous[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, previous);
        // Kept before the current folder changes, because TearDown has to leave the test folder
        // before it can remove it.
        previous_ = previous;
        ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
    }
    void TearDown() override {
        // Windows does not remove a folder that is the current one of a running process, so this
        // must come before the removal.
        SetCurrentDirectoryW(previous_.c_str());
        SHFileRemove(folder_);
    }
    // Empties the folder depth first and then removes it, since RemoveDirectoryW takes only an
    // empty folder. A subfolder goes through the same steps by recursion.
    static void SHFileRemove(const std::wstring& folder) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // Following these two entries would recurse into the same folder without end or
                // climb out into its parent.
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                // DeleteFileW refuses a read-only file, and one of the tests leaves such a file
                // behind.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) SHFileRemove(full);
                else DeleteFileW(full.c_str());
            } while (FindNextFileW(search, &found));
            // The search holds the folder open, so it is closed before the folder is removed.
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
    // Goes straight to Win32, so the name keeps the case it is given and the file system under
    // test has no part in it. CREATE_NEW makes a name that is already there a failure. The content
    // ends at its first zero byte, because its length comes from strlen.
    void makeFile(const wchar_t* name, const char* content) {
        const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
        CloseHandle(file);
    }
    // The drive is asked for at each call, because the temporary folder need not be on C.
    FilePath relative(const char* name) { return pathOf(name, files_.currentDrive()); }

    WindowsFileSystem files_;
    std::wstring folder_;
    std::wstring previous_;
};

TEST_F(WindowsFiles, ANewFileGetsTheUpperCaseNameAndIsFoundInAnyCase) {
    FileHandle handle{};
    ASSERT_EQ(files_.open(relative("params.txt"), handle), FileStatus::fileNotFound);
    ASSERT_EQ(files_.create(relative("params.txt"), handle), FileStatus::ok);
    uint16_t written = 0;
    // Seven bytes are the five of "-fast" plus CR and LF; the closing zero of the literal stays
    // out of the file.
    ASSERT_EQ(files_.write(handle, reinterpret_cast<const uint8_t*>("-fast\r\n"), 7, written), FileStatus::ok);
    EXPECT_EQ(written, 7);
    ASSERT_EQ(files_.close(handle), FileStatus::ok);

    WIN32_FIND_DATAW found{};
    // The search ignores case but reports the name as stored, which is what the comparison needs.
    // PARAMS.TXT is the only match, as lower.txt is made further down.
    const HANDLE search = FindFirstFileW((folder_ + L"\\*.txt").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, L"PARAMS.TXT");
    FindClose(search);

    makeFile(L"lower.txt", "abc");
    ASSERT_EQ(files_.open(relative("LOWER.TXT"), handle), FileStatus::ok);
    uint32_t bytes = 0;
    EXPECT_EQ(files_.size(handle, bytes), FileStatus::ok);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(files_.close(handle), FileStatus::ok);
}

TEST_F(WindowsFiles, RefusalsGetThePcStatuses) {
    makeFile(L"READONLY.TXT", "x");
    SetFileAttributesW(L"READONLY.TXT", FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(CreateDirectoryW(L"FOLDER", nullptr));
    makeFile(L"HELD.TXT", "x");
    // Share mode 0 shuts out other opens for as long as this handle lives, so it stays open until
    // the last check is done.
    const HANDLE held = CreateFileW(L"HELD.TXT", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    uint8_t missingDrive = 0;
    const DWORD drives = GetLogicalDrives();
    // Looks from Z down to D for a letter whose bit is clear in the drive mask, where A is bit 0,
    // D bit 3 and Z bit 25. The search ends at the first one found; zero afterwards means that all
    // of them are taken.
    for (uint8_t d = 'Z'; d >= 'D' && missingDrive == 0; --d) {
        if ((drives & (1u << (d - 'A'))) == 0) missingDrive = d;
    }
    ASSERT_NE(missingDrive, 0);
    const std::string onMissingDrive = std::string(1, static_cast<char>(missingDrive)) + ":\\X.TXT";

    struct Case {
        std::string name;
        FileStatus status;
    };
    // A missing folder is told apart from a missing file, which gives fileNotFound. Device names
    // are refused as they stand, with an extension (aux.txt) and behind a folder (folder\\com1).
    const Case cases[] = {
        {"nofolder\\x.txt", FileStatus::pathNotFound},
        {"readonly.txt", FileStatus::accessDenied},
        {"folder", FileStatus::accessDenied},
        {"nul", FileStatus::accessDenied},
        {"con", FileStatus::accessDenied},
        {"aux.txt", FileStatus::accessDenied},
        {"folder\\com1", FileStatus::accessDenied},
        {"held.txt", FileStatus::sharingViolation},
        {onMissingDrive, FileStatus::pathNotFound},
    };
    for (const Case& c : cases) {
        FileHandle handle{};
        EXPECT_EQ(files_.open(relative(c.name.c_str()), handle), c.status) << c.name;
    }
    FileHandle handle{};
    // That the name exists counts before the lock on it: the same file gave sharingViolation when
    // opened.
    EXPECT_EQ(files_.create(relative("held.txt"), handle), FileStatus::alreadyExists) << "an existing name";
    // TearDown could not delete the file while this handle is open.
    CloseHandle(held);
}

// Uses no fixture: WindowsFiles holds a WindowsFileSystem of its own, which would have changed the
// thread's mode before it is read here. The inner block ends the object's life, so the last check
// sees what its destructor puts back.
TEST(WindowsFileErrors, DiskErrorsAreStatusesForPortalixAndTheUsersForACommand) {
    const DWORD process = GetErrorMode();
    const DWORD thread = GetThreadErrorMode();
    {
        WindowsFileSystem files;
        EXPECT_NE(GetThreadErrorMode() & SEM_FAILCRITICALERRORS, 0u) << "no message box for Portalix's own files";
        EXPECT_EQ(GetErrorMode(), process) << "what a command inherits stays the user's";
    }
    EXPECT_EQ(GetThreadErrorMode(), thread);
}

TEST_F(WindowsFiles, DrivesAndDepthAreTheConsoles) {
    ASSERT_TRUE(CreateDirectoryW(L"A", nullptr));
    ASSERT_TRUE(CreateDirectoryW(L"A\\B", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(L"A\\B"));
    const uint8_t drive = files_.currentDrive();
    EXPECT_TRUE(files_.driveExists(drive));
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(files_.currentDirectoryDepth(drive), folderDepth(current));
    // The comparison above would also hold if both sides were wrong in the same way; A\\B alone
    // makes at least two levels.
    EXPECT_GE(files_.currentDirectoryDepth(drive), 2);
    ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
}

// The Windows file system on a disk that fills up during the first write:
// it takes the first bytes of it and refuses the rest. Later writes, which
// put bytes back where they were, need no room and go through.
class FillingDisk final : public FileSystem {
public:
    // The disk is borrowed and must outlive this object. The room is the number of bytes the first
    // write may take.
    FillingDisk(FileSystem& disk, uint16_t room) : disk_(disk), room_(room) {}

    uint8_t currentDrive() const override { return disk_.currentDrive(); }
    bool driveExists(uint8_t drive) const override { return disk_.driveExists(drive); }
    uint16_t currentDirectoryDepth(uint8_t drive) const override { return disk_.currentDirectoryDepth(drive); }
    FileStatus open(const FilePath& path, FileHandle& handle) override { return disk_.open(path, handle); }
    FileStatus create(const FilePath& path, FileHandle& handle) override { return disk_.create(path, handle); }
    FileStatus size(FileHandle handle, uint32_t& bytes) override { return disk_.size(handle, bytes); }
    FileStatus seek(FileHandle handle, uint32_t position) override { return disk_.seek(handle, position); }
    FileStatus read(FileHandle handle, uint8_t* into, uint16_t count, uint16_t& got) override {
        return disk_.read(handle, into, count, got);
    }
    FileStatus write(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t& written) override {
        if (filled_) return disk_.write(handle, bytes, count, written);
        // Set on the first write whether it fits or not, so the limit applies once.
        filled_ = true;
        written = 0;
        // With no room the real disk is not touched and written stays 0. A failure of the real
        // disk comes back as deviceError, so that it cannot pass for the full disk a test expects.
        if (room_ > 0 && disk_.write(handle, bytes, count < room_ ? count : room_, written) != FileStatus::ok) {
            return FileStatus::deviceError;
        }
        // With room 8, a first write of 12 bytes stores 8 and gives diskFull; one of 8 or fewer
        // gives ok.
        return written < count ? FileStatus::diskFull : FileStatus::ok;
    }
    FileStatus setLength(FileHandle handle, uint32_t length) override { return disk_.setLength(handle, length); }
    FileStatus close(FileHandle handle) override { return disk_.close(handle); }
    FileStatus remove(const FilePath& path) override { return disk_.remove(path); }

private:
    FileSystem& disk_;
    uint16_t room_;
    bool filled_ = false;
};

// appendLine of the core on the Windows file system, the rest of the
// machine faked.
class CutShort : public WindowsFiles {
protected:
    void SetUp() override {
        WindowsFiles::SetUp();
        installFailureHandler(&handler_);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture goes.
        installFailureHandler(nullptr);
        WindowsFiles::TearDown();
    }

    // The failure appending text to name raised on a disk with room bytes left.
    Failure appendOnFillingDisk(const char* name, const char* text, uint16_t room) {
        // A new disk for each call, so the first write of each append is the one that runs short.
        FillingDisk disk(files_, room);
        Console console{Platform{display_, keys_, clock_, environment_, commands_, disk, process_}};
        try {
            console.appendLine(Text(name), Text(text));
        } catch (const Raised& raised) {
            return raised.failure;
        }
        // Reached only when nothing was raised. The value returned below merely completes the
        // function and differs from the diskFull the tests expect.
        ADD_FAILURE() << "the append did not fail";
        return Failure::illegalFunctionCall;
    }
    // Gives "(none)" when the file cannot be opened, and otherwise at most its first 256 bytes.
    // The length comes from the read, so zero bytes would be kept.
    std::string contentOf(const wchar_t* name) {
        const HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "(none)";
        char bytes[256] = {};
        DWORD got = 0;
        ReadFile(file, bytes, sizeof bytes, &got, nullptr);
        CloseHandle(file);
        return std::string(bytes, got);
    }

    ThrowingHandler handler_;
    FakeClock clock_;
    // Built from clock_, which therefore has to be declared before it.
    FakeKeys keys_{clock_};
    FakeDisplay display_;
    FakeEnvironment environment_;
    FakeCommandRunner commands_;
    FakeProcess process_;
};

TEST_F(CutShort, AnExistingFileGetsBackEveryByteItHad) {
    // The line runs past the old end before the disk is full.
    const std::string old = std::string("-fast\r\n\x1a") + "kept";
    makeFile(L"PARAMS.TXT", old.c_str());
    EXPECT_EQ(appendOnFillingDisk("params.txt", "-nomonsters", 8), Failure::diskFull);
    EXPECT_EQ(contentOf(L"PARAMS.TXT"), old);
}

TEST_F(CutShort, AFileTheCallCreatedIsRemoved) {
    // The text alone is 11 bytes, so with room for 5 a part of it is on the disk when the append
    // fails, and the new file must still go.
    EXPECT_EQ(appendOnFillingDisk("params.txt", "-nomonsters", 5), Failure::diskFull);
    EXPECT_EQ(contentOf(L"PARAMS.TXT"), "(none)");
}

} // namespace
