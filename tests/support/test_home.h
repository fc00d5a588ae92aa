// Gives a test process a home folder of its own before GLib first reads HOME (it reads it
// once), so trash tests never touch the real home. Include it from any test file that needs it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zd::test {

class TestHome : public ::testing::Environment {
  public:
    static std::string Home() { return home_; }
    static std::string DataHome() { return home_ + "/data"; }

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zdhome.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        home_ = tmpl;
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
        ::setenv("GIO_USE_VFS", "local", 0);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

  private:
    static inline std::string home_;
};

inline ::testing::Environment* const kTestHome = ::testing::AddGlobalTestEnvironment(new TestHome);

}  // namespace zd::test
