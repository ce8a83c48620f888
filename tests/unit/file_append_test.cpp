// Appending a line on the in-memory disk: where the line goes, what each
// refusal of the disk becomes, and how a failed write puts the file back.
#include <optional>
#include <string>

#include "fake_platform.h"

namespace {

using Op = FakeFileSystem::Op;

// Runs each test on the fake disk with C:\WORK as the current directory, so a bare name such as
// "p" has to end up at C:\WORK\P. A test sets up files and faults, calls append() and then
// compares the disk.
class AppendLine : public ConsoleTest {
protected:
    AppendLine() {
        // appendLine reports a failure through the installed handler, and this one throws Raised
        // for append() to catch, so it has to be in place before the first call.
        installFailureHandler(&handler);
        files.addDirectory("C:\\WORK");
        files.currentDirectory = "WORK";
    }

    // Turns the outcome into a value to compare: nullopt when appendLine returns normally,
    // otherwise the failure that Raised carried. Other exceptions pass through and fail the test.
    std::optional<Failure> append(const std::string& name, const std::string& text) {
        try {
            console.appendLine(bytes(name), bytes(text));
        } catch (const Raised& raised) {
            return raised.failure;
        }
        return std::nullopt;
    }

    static Text bytes(const std::string& s) { return Text(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

    ThrowingHandler handler;
};

TEST_F(AppendLine, CreatesAMissingFileWithTheTextAndCrLf) {
    EXPECT_EQ(append("params.txt", "-devparm -fast"), std::nullopt);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\PARAMS.TXT"), "-devparm -fast\r\n");
    EXPECT_EQ(append("params.txt", " -devparm"), std::nullopt);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\PARAMS.TXT"), "-devparm -fast\r\n -devparm\r\n");
    EXPECT_EQ(files.openHandles(), 0u);
    EXPECT_EQ(files.calls.back(), Op::close);
}

TEST_F(AppendLine, FollowsTheDriveAndDirectoryOfTheName) {
    files.addDirectory("C:\\GAMES");
    EXPECT_EQ(append("\\games\\..\\games\\Game.Rsp", "x"), std::nullopt);
    EXPECT_EQ(append("..\\up.txt", "y"), std::nullopt);
    // A drive without a backslash stays relative to the current directory, hence WORK. Ten letters
    // without a dot split after the eighth: PARAMETE, then RS as the extension.
    EXPECT_EQ(append("c:parameters", "z"), std::nullopt);
    EXPECT_EQ(files.bytesOf("C:\\GAMES\\GAME.RSP"), "x\r\n");
    EXPECT_EQ(files.bytesOf("C:\\UP.TXT"), "y\r\n");
    EXPECT_EQ(files.bytesOf("C:\\WORK\\PARAMETE.RS"), "z\r\n");
}

// Only the CR LF may be written here, so the write of the text has to be left out when the text
// has no bytes.
TEST_F(AppendLine, AnEmptyTextIsAnEmptyLine) {
    files.addFile("C:\\WORK\\P", "a\r\n");
    EXPECT_EQ(append("p", ""), std::nullopt);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\P"), "a\r\n\r\n");
    // A write of no bytes would cut the file on a PC disk.
    EXPECT_EQ(files.zeroWrites(), 0);
}

struct Placement {
    const char* what;
    std::string before;
    std::string text;
    std::string after;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's label instead of
// dumping the struct's bytes.
void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.what; }

std::string filled(size_t count, char with = 'a') { return std::string(count, with); }

class LinePlacement : public AppendLine, public testing::WithParamInterface<Placement> {};

// The end mark is byte 0x1A, sought in the last 128 bytes only. The line starts on the first one
// found there, or at the end of the file when there is none. Old bytes beyond the line stay.
TEST_P(LinePlacement, StartsAtTheFirstEndMarkOfTheLastBytes) {
    const Placement& c = GetParam();
    files.addFile("C:\\WORK\\P.TXT", c.before);
    EXPECT_EQ(append("p.txt", c.text), std::nullopt);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\P.TXT"), c.after) << c.what;
}

// In "first of two marks" the mark at offset 2 and "cd" give way to "x\r\n", and the second mark
// stays. In the 300-byte case the 12 bytes of the line cover the mark and 11 of the 49 z, leaving
// 38. The literal is split after \x1a because the hex escape would swallow the "c".
INSTANTIATE_TEST_SUITE_P(
    AppendLine, LinePlacement,
    testing::Values(
        Placement{"empty file", "", "x", "x\r\n"}, Placement{"no mark", "old\r\n", "new", "old\r\nnew\r\n"},
        Placement{"last byte a mark", "old\r\n\x1a", "new", "old\r\nnew\r\n"},
        Placement{"only byte a mark", "\x1a", "new", "new\r\n"},
        Placement{"first of two marks",
                  "ab\x1a"
                  "cd\x1a",
                  "x", "abx\r\n\x1a"},
        Placement{"mark before more bytes than the line covers", filled(250) + "\x1a" + filled(49, 'z'), "0123456789",
                  filled(250) + "0123456789\r\n" + filled(38, 'z')},
        Placement{"mark exactly 128 bytes before the end", "\x1a" + filled(127), "x", "x\r\n" + filled(125)},
        Placement{"mark 129 bytes before the end", "\x1a" + filled(128), "x", "\x1a" + filled(128) + "x\r\n"},
        Placement{"mark far back, file longer than the tail", filled(10) + "\x1a" + filled(400), "x",
                  filled(10) + "\x1a" + filled(400) + "x\r\n"}));

struct NameFailure {
    std::string name;
    Failure failure;
};

class RefusedNames : public AppendLine, public testing::WithParamInterface<NameFailure> {};

TEST_P(RefusedNames, RaiseTheirFailureAndTouchNothing) {
    files.addFile("C:\\WORK\\LOCKED.TXT", "keep", true);
    files.addDirectory("C:\\WORK\\SUB");
    EXPECT_EQ(append(GetParam().name, "x"), GetParam().failure) << GetParam().name;
    EXPECT_EQ(files.openHandles(), 0u);
    // files.files holds files and no directories, so a count of one shows that no refused name
    // left a new file behind.
    EXPECT_EQ(files.files.size(), 1u);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\LOCKED.TXT"), "keep");
}

// "d:x" and "d:\x" fail on the missing drive, "C:" on having no file component, "sub" on being a
// directory. An empty name has a failure of its own, apart from that of a malformed one.
INSTANTIATE_TEST_SUITE_P(
    AppendLine, RefusedNames,
    testing::Values(NameFailure{"", Failure::badFileNameOrNumber}, NameFailure{"*.TXT", Failure::badFileName},
                    NameFailure{"a<b", Failure::badFileName},
                    NameFailure{"..\\..\\x", Failure::badFileName}, // above the root from C:\WORK
                    NameFailure{"d:x", Failure::deviceUnavailable}, NameFailure{"d:\\x", Failure::deviceUnavailable},
                    NameFailure{"nodir\\x", Failure::pathNotFound},
                    NameFailure{"locked.txt", Failure::pathFileAccessError},
                    NameFailure{"sub", Failure::pathFileAccessError},
                    NameFailure{"C:", Failure::pathFileAccessError}));

struct StatusFailure {
    FileStatus status;
    Failure failure;
};

// Every answer the disk can give, on the open of an existing file.
class DiskRefusals : public AppendLine, public testing::WithParamInterface<StatusFailure> {};

TEST_P(DiskRefusals, BecomeTheirFailure) {
    files.addFile("C:\\WORK\\P", "keep");
    files.failOn(Op::open, GetParam().status);
    EXPECT_EQ(append("p", "x"), GetParam().failure);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\P"), "keep");
    EXPECT_EQ(files.openHandles(), 0u);
}

// Several answers share a failure: accessDenied and noFreeHandle both become pathFileAccessError.
// fileNotFound has no row because it leads on to a create instead of a failure.
INSTANTIATE_TEST_SUITE_P(AppendLine, DiskRefusals,
                         testing::Values(StatusFailure{FileStatus::pathNotFound, Failure::pathNotFound},
                                         StatusFailure{FileStatus::accessDenied, Failure::pathFileAccessError},
                                         StatusFailure{FileStatus::noFreeHandle, Failure::pathFileAccessError},
                                         StatusFailure{FileStatus::sharingViolation, Failure::permissionDenied},
                                         StatusFailure{FileStatus::writeProtected, Failure::permissionDenied},
                                         StatusFailure{FileStatus::directoryFull, Failure::tooManyFiles},
                                         StatusFailure{FileStatus::diskFull, Failure::diskFull},
                                         StatusFailure{FileStatus::driveNotReady, Failure::diskNotReady},
                                         StatusFailure{FileStatus::unknownUnit, Failure::deviceUnavailable},
                                         StatusFailure{FileStatus::noSuchDrive, Failure::deviceUnavailable},
                                         StatusFailure{FileStatus::unknownMedia, Failure::diskMediaError},
                                         StatusFailure{FileStatus::writeFault, Failure::deviceFault},
                                         StatusFailure{FileStatus::deviceError, Failure::deviceIoError},
                                         StatusFailure{FileStatus::nameTooLong, Failure::badFileName}));

TEST_F(AppendLine, AFullDirectoryIsTooManyFiles) {
    files.failOn(Op::create, FileStatus::directoryFull);
    EXPECT_EQ(append("new.txt", "x"), Failure::tooManyFiles);
    EXPECT_EQ(files.files.count("C:\\WORK\\NEW.TXT"), 0u);
}

// Both writes are done when the close fails, so the failure is reported without taking the line
// back, and no handle may be left over.
TEST_F(AppendLine, AFailedCloseIsReportedAndTheLineStays) {
    files.addFile("C:\\WORK\\P", "a\r\n");
    files.failOn(Op::close, FileStatus::writeFault);
    EXPECT_EQ(append("p", "b"), Failure::deviceFault);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\P"), "a\r\nb\r\n");
    EXPECT_EQ(files.openHandles(), 0u);
}

// Where the disk fails after the file is open, before or while the line
// goes in.
struct MidwayFault {
    const char* what;
    Op op;
    // How many calls of op succeed before the failing one: 1 on write lets the text through and
    // fails the line end.
    int skip;
    FileStatus status;
    Failure failure;
};

void PrintTo(const MidwayFault& fault, std::ostream* out) { *out << fault.what; }

class MidwayFaults : public AppendLine, public testing::WithParamInterface<MidwayFault> {};

// 205 bytes with the mark at offset 200, so a new line overwrites the mark and "tail" and then
// grows the file. Putting it back needs both the old bytes and the old length.
const std::string oldContent = filled(200) + "\x1a" + "tail";

TEST_P(MidwayFaults, LeaveAnExistingFileAsItWas) {
    files.addFile("C:\\WORK\\P", oldContent);
    files.failOn(GetParam().op, GetParam().status, GetParam().skip);
    EXPECT_EQ(append("p", "the new line"), GetParam().failure) << GetParam().what;
    EXPECT_EQ(files.bytesOf("C:\\WORK\\P"), oldContent) << GetParam().what;
    EXPECT_EQ(files.openHandles(), 0u);
}

// The same faults without a file at the start. The undo is a removal here, and the size fault
// applies too, since a new file is also asked for its size.
TEST_P(MidwayFaults, RemoveAFileTheCallCreated) {
    files.failOn(GetParam().op, GetParam().status, GetParam().skip);
    EXPECT_EQ(append("p", "the new line"), GetParam().failure) << GetParam().what;
    EXPECT_EQ(files.files.count("C:\\WORK\\P"), 0u) << GetParam().what;
    EXPECT_EQ(files.openHandles(), 0u);
}

// The text and the line end go out as two writes, so the rows with skip 1 fail when the text is
// already on the disk and has to be undone.
INSTANTIATE_TEST_SUITE_P(
    AppendLine, MidwayFaults,
    testing::Values(MidwayFault{"size", Op::size, 0, FileStatus::deviceError, Failure::deviceIoError},
                    MidwayFault{"text write", Op::write, 0, FileStatus::diskFull, Failure::diskFull},
                    MidwayFault{"line end write", Op::write, 1, FileStatus::writeFault, Failure::deviceFault},
                    MidwayFault{"line end write", Op::write, 1, FileStatus::driveNotReady, Failure::diskNotReady}));

TEST_F(AppendLine, AShortWriteIsDiskFullAndPutsTheOverwrittenBytesBack) {
    files.addFile("C:\\WORK\\P", oldContent);
    // The text alone reaches offset 212, 7 bytes past the old end at 205, so the room already
    // gives out within the text.
    files.freeBytes = 3; // the line reaches 9 bytes past the old end
    EXPECT_EQ(append("p", "the new line"), Failure::diskFull);
    EXPECT_EQ(files.bytesOf("C:\\WORK\\P"), oldContent);
    EXPECT_EQ(files.openHandles(), 0u);
}

TEST_F(AppendLine, AShortWriteToANewFileRemovesIt) {
    files.freeBytes = 5;
    EXPECT_EQ(append("p", "the new line"), Failure::diskFull);
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(files.openHandles(), 0u);
}

TEST_F(AppendLine, FailuresOfReadingTheTailLeaveTheFileAlone) {
    for (Op op : {Op::seek, Op::read}) {
        files.addFile("C:\\WORK\\P", oldContent);
        // Both faults come before the first write, so there is nothing to undo.
        files.failOn(op, FileStatus::deviceError);
        EXPECT_EQ(append("p", "x"), Failure::deviceIoError);
        EXPECT_EQ(files.bytesOf("C:\\WORK\\P"), oldContent);
        EXPECT_EQ(files.openHandles(), 0u);
    }
}

TEST_F(AppendLine, LeavesTheScreenAlone) {
    console.moveCursor(5, 7);
    // A copy, so the comparison below is with the position from before the calls and not with the
    // live screen.
    const Screen before = console.screen();
    EXPECT_EQ(append("p", "x"), std::nullopt);
    EXPECT_EQ(append("", "x"), Failure::badFileNameOrNumber);
    EXPECT_EQ(console.screen().position().row, before.position().row);
    EXPECT_EQ(console.screen().position().column, before.position().column);
    EXPECT_TRUE(process.standardOutput.empty());
}

} // namespace
