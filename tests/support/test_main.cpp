// The core's tests' main: each test, and whatever the program does before
// the first, runs in a home of its own (OwnHome).
#include <gtest/gtest.h>

#include <optional>

#include "support/own_home.h"

namespace {

class HomePerTest final : public ::testing::EmptyTestEventListener {
    // Called before the test's fixture is made and after it is gone.
    void OnTestStart(const ::testing::TestInfo&) override { home_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { home_.reset(); }

    std::optional<zelvaro::testing::OwnHome> home_;
};

}  // namespace

int main(int argc, char** argv)
{
    const zelvaro::testing::OwnHome programHome;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HomePerTest);
    return RUN_ALL_TESTS();
}
