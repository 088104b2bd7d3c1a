#pragma once

#include <filesystem>
#include <string>

namespace testkit {

// A fresh folder under /tmp (mkdtemp), removed with everything in it on destruction.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const std::string& prefix = "testkit");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace testkit
