// PC file names on Windows: where they land, and the file services on the
// real file system (under Wine in the tests).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "console/file_name.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/path_mapping.h"

namespace {

// Checks which Windows path a PC file name ends up at, and which status the file services give on
// a real disk. The PathMapping tests touch no files: pathOf normalises a name and windowsPathOf
// joins it to a current folder passed in. The WindowsFiles tests run in a folder of their own,
// which SetUp makes the current one, so that relative names mean the same place to files_ and to
// the direct Win32 calls that prepare or inspect the disk. A name that pathOf cannot normalise
// fails the test without stopping it.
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
    // A name part of more than eight letters without a dot spills into the extension: "parameters"
    // becomes PARAMETE.RS. A name that starts at the root, as "\doom\a.b" does, takes nothing from
    // the current folder.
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
        EXPECT_EQ(windowsPathOf(path, c.currentFolder), c.expected) << c.name;
    }
}

TEST(PathMapping, DepthCountsTheFoldersBelowTheRoot) {
    EXPECT_EQ(folderDepth(L"C:\\"), 0);
    EXPECT_EQ(folderDepth(L"C:\\GAMES"), 1);
    EXPECT_EQ(folderDepth(L"C:\\GAMES\\DOOM\\"), 2);
}

// A fresh folder as the current one, gone afterwards.
class WindowsFiles : public ::testing::Test {
protected:
    // The process id and the test's name keep runs and tests apart. CreateDirectoryW fails on a
    // folder that exists, so a test that starts has an empty one. The old current folder is noted
    // before the switch, for TearDown to return to.
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = std::wstring(temp) + L"portalix-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::wstring(test, test + strlen(test));
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        wchar_t previous[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = previous;
        ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
    }
    // The order matters: Windows does not remove a folder that is a process's current one.
    void TearDown() override {
        SetCurrentDirectoryW(previous_.c_str());
        SHFileRemove(folder_);
    }
    // Empties the folder depth first, because RemoveDirectoryW takes only empty folders. "." and
    // ".." are skipped, or the recursion would circle in the folder and climb out of it.
    // Attributes are reset first since DeleteFileW refuses read-only files, such as the
    // READONLY.TXT of one test. The search is closed before the folder goes, as its open handle
    // would keep the folder in use.
    static void SHFileRemove(const std::wstring& folder) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) SHFileRemove(full);
                else DeleteFileW(full.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
    void makeFile(const wchar_t* name, const char* content) {
        const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
        CloseHandle(file);
    }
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
    ASSERT_EQ(files_.write(handle, reinterpret_cast<const uint8_t*>("-fast\r\n"), 7, written), FileStatus::ok);
    EXPECT_EQ(written, 7);
    ASSERT_EQ(files_.close(handle), FileStatus::ok);

    // The search reports the name as the disk stores it, which opening the file could not show,
    // since Windows finds names in any case.
    WIN32_FIND_DATAW found{};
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
    const HANDLE held = CreateFileW(L"HELD.TXT", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    uint8_t missingDrive = 0;
    const DWORD drives = GetLogicalDrives();
    // Bit 0 of the mask is A, so Z is bit 25. The search runs down from Z and stops at the first
    // clear bit: with only C and Z present it passes Z and takes Y.
    for (uint8_t d = 'Z'; d >= 'D' && missingDrive == 0; --d) {
        if ((drives & (1u << (d - 'A'))) == 0) missingDrive = d;
    }
    ASSERT_NE(missingDrive, 0);
    const std::string onMissingDrive = std::string(1, static_cast<char>(missingDrive)) + ":\\X.TXT";

    struct Case {
        std::string name;
        FileStatus status;
    };
    // Since pathOf expects every one of these names to normalise, the refusals have to come from
    // open. FOLDER exists, so "folder\com1" is refused for its last part and not for a missing
    // path.
    const Case cases[] = {
        {"nofolder\\x.txt", FileStatus::pathNotFound},
        {"readonly.txt", FileStatus::accessDenied},
        {"folder", FileStatus::accessDenied},
        {"nul", FileStatus::accessDenied},
        {"con", FileStatus::accessDenied},
        {"aux.txt", FileStatus::accessDenied},
        {"folder\\com1", FileStatus::accessDenied},
        {"held.txt", FileStatus::sharingViolation},
        {onMissingDrive, FileStatus::noSuchDrive},
    };
    for (const Case& c : cases) {
        FileHandle handle{};
        EXPECT_EQ(files_.open(relative(c.name.c_str()), handle), c.status) << c.name;
    }
    FileHandle handle{};
    EXPECT_EQ(files_.create(relative("held.txt"), handle), FileStatus::accessDenied) << "an existing name";
    // Released before TearDown, which could not delete a file held open without sharing.
    CloseHandle(held);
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
    // A\B alone adds two levels, wherever the temporary folder lies.
    EXPECT_GE(files_.currentDirectoryDepth(drive), 2);
    ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
}

} // namespace
