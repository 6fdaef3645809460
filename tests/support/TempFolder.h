#pragma once

#include <filesystem>
#include <string>

// A fresh, empty folder that is removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file in the folder (binary, exactly the bytes given).
    std::filesystem::path write(const std::string& name, const std::string& content) const;
    // The whole content of a file in the folder, or an empty string when it does not exist.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path path_;
};
