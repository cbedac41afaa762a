// Everything below is included before the safeguards, as in a core source file; none of it may
// trip over the poisoned names.
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Safeguards.h"

TEST(Safeguards, CodeAfterTheSafeguardsStillUsesTheSafeForms)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s-%d", "ok", 7);
    EXPECT_STREQ(buf, "ok-7");
    std::strncpy(buf, "abc", sizeof buf);
    EXPECT_EQ(std::string(buf), "abc");
    EXPECT_TRUE(std::regex_match(std::string("a1"), std::regex("[a-z][0-9]")));
    EXPECT_EQ(std::error_code(ENOENT, std::system_category()).value(), ENOENT);
    EXPECT_GE(std::chrono::system_clock::now().time_since_epoch().count(), 0);
}
