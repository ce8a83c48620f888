// The file services appendLine needs. (Placeholder: being written.)
#pragma once
class FileSystem {
protected:
    ~FileSystem() = default;
};
