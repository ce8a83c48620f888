// The game starter on a POSIX host: what the system says of a parameter
// file that cannot be read, links followed to the program itself, and an
// argument list the system refuses, said with its size by the starter
// built beside the tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/starter/host_folders.h"

using namespace starter;

namespace {

class StarterHostPosixTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::permissions(folder_, std::filesystem::perms::all);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string write(const std::string& name, const std::string& contents) const {
        std::ofstream(path(name), std::ios::binary) << contents;
        return path(name);
    }

    const std::string folder_ =
        (std::filesystem::temp_directory_path() / ("px-starter-host-" + std::to_string(getpid()))).string();
};

// Root reads every file whatever its mode: the file is read as nobody.
FileRead readAsNobody(const std::string& file) {
    if (geteuid() != 0) return readFileUpTo(file, 100);
    int pipeEnds[2] = {-1, -1};
    if (pipe(pipeEnds) != 0) return FileRead{};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        const FileRead read = dropped ? readFileUpTo(file, 100) : FileRead{};
        const std::string answer = std::to_string(static_cast<int>(read.outcome)) + " " + read.reason;
        const ssize_t written = ::write(pipeEnds[1], answer.data(), answer.size());
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    char answer[256] = {};
    const ssize_t length = read(pipeEnds[0], answer, sizeof answer - 1);
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    FileRead result;
    if (length < 2) return result;
    result.outcome = static_cast<FileRead::Outcome>(answer[0] - '0');
    result.reason = std::string(answer + 2, static_cast<size_t>(length - 2));
    return result;
}

TEST_F(StarterHostPosixTest, AFileThatCannotBeReadSaysWhatTheSystemSaid) {
    ASSERT_EQ(mkfifo(path("pipe.txt").c_str(), 0644), 0);
    std::filesystem::create_directory(path("folder"));
    const std::string locked = write("locked.txt", "-fast");
    chmod(locked.c_str(), 0);
    const std::string exact = write("exact.txt", std::string(100, 'x'));
    // A sparse file one byte over the bound: it is refused unread.
    truncate(write("big.txt", "").c_str(), 101);
    const struct {
        std::string file;
        FileRead::Outcome outcome;
    } cases[] = {
        {path("pipe.txt"), FileRead::Outcome::notRegular}, // and no wait for a writer
        {path("folder"), FileRead::Outcome::notRegular},
        {"/dev/zero", FileRead::Outcome::notRegular},
        {path("nosuch.txt"), FileRead::Outcome::notFound},
        {path("big.txt"), FileRead::Outcome::tooLarge},
        {"/proc/self/status", FileRead::Outcome::tooLarge}, // its size unknown before it is read
        {exact, FileRead::Outcome::read},
    };
    for (const auto& c : cases) EXPECT_EQ(readFileUpTo(c.file, 100).outcome, c.outcome) << c.file;
    EXPECT_EQ(readFileUpTo(exact, 100).contents.size(), 100u);
    const FileRead denied = readAsNobody(locked);
    EXPECT_EQ(denied.outcome, FileRead::Outcome::failed);
    EXPECT_EQ(denied.reason, "Permission denied");
}

TEST_F(StarterHostPosixTest, LinksAreFollowedToTheProgramItself) {
    const std::string program = write("dsda-doom", "#!/bin/sh\n");
    std::filesystem::create_directory(path("alternatives"));
    std::filesystem::create_symlink(program, path("alternatives/doom"));
    std::filesystem::create_symlink("alternatives/doom", path("doom"));
    EXPECT_EQ(linkChain(path("doom")), (std::vector<std::string>{path("doom"), path("alternatives/doom"), program}));
    EXPECT_EQ(linkChain(program), std::vector<std::string>{program});
    EXPECT_EQ(realPath(path("doom")), std::filesystem::canonical(program).string());
    // A loop of links ends where the system would stop following it.
    std::filesystem::create_symlink("loop-b", path("loop-a"));
    std::filesystem::create_symlink("loop-a", path("loop-b"));
    EXPECT_EQ(linkChain(path("loop-a")).size(), 41u);
}

// The starter beside this program, with the engine and data given and a
// parameter file holding one argument longer than Linux takes (128 KiB).
TEST_F(StarterHostPosixTest, AnArgumentListTheSystemRefusesIsSaidWithItsSize) {
    const std::string starter = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "DOOM2";
    ASSERT_TRUE(std::filesystem::exists(starter)) << starter;
    write("LONG.TXT", "-fast " + std::string(200000, 'x'));
    write("DOOM2.WAD", "IWAD");
    const std::string command = "cd '" + folder_ + "' && SDL_VIDEODRIVER=dummy PORTALIX_ENGINE=/bin/true '" +
                                starter + "' @long.txt 2>&1; echo \"status $?\"";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string said;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, output) != nullptr) said += buffer;
    pclose(output);
    EXPECT_EQ(said.substr(0, said.find(';')),
              "DOOM2: true could not be started: Argument list too long (the arguments are 200033 bytes, the "
              "longest 200000")
        << said;
    EXPECT_NE(said.find(" with the environment)\nstatus 1\n"), std::string::npos) << said;
}

} // namespace
