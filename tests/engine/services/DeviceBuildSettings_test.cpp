/*
 * Checks how build settings are read from the game's data file, through an engine and from inline
 * JSON text. The good cases go through fromFile() and of(); the refused ones run fromJson() over a
 * table of BadCase rows, one parameterised test per row. A refusal has to be a BuildSettingsError
 * whose message starts with the source name and contains the row's text. ORV_SOURCE_DATA_DIR must
 * be a string literal, because it is joined to other literals at compile time.
 */
#include "engine/services/BuildSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestEngine.h"

using engine::BuildSettings;
using engine::BuildSettingsError;
using testing_support::TestEngine;

namespace {

TEST(DeviceBuildSettings, TheGamesFileNamesTwoStorePagesAndAnExistingFirstScene) {
  const auto s = BuildSettings::fromFile(ORV_SOURCE_DATA_DIR "/build_settings.json");
  EXPECT_FALSE(s.gameStoreUrl.empty());
  EXPECT_NE(s.gameStoreUrl, s.developerStoreUrl);
  EXPECT_EQ(s.firstScene, "Splash");
  EXPECT_TRUE(std::filesystem::exists(std::string(ORV_SOURCE_DATA_DIR) + "/scenes/" + s.firstScene +
                                      ".json"));
}

TEST(DeviceBuildSettings, AnEngineFindsTheFileNextToItsScenes) {
  TestEngine e(ORV_SOURCE_DATA_DIR "/scenes");
  const BuildSettings* s = BuildSettings::of(*e);
  ASSERT_NE(s, nullptr);
  // Compares addresses, not contents, so the second lookup has to hand out the object made by the
  // first.
  EXPECT_EQ(BuildSettings::of(*e), s) << "read once";
  EXPECT_EQ(s->firstScene, "Splash");
}

struct BadCase {
  const char* name;
  const char* text;
  const char* message;
};

class DeviceBuildSettingsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(DeviceBuildSettingsBad, IsRefusedNamingTheKey) {
  try {
    BuildSettings::fromJson(GetParam().text, "build.json");
    FAIL() << "accepted";
  } catch (const BuildSettingsError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    // rfind() from position 0 can match only at the start, which makes this a prefix test for the
    // source name passed to fromJson().
    EXPECT_EQ(std::string(e.what()).rfind("build.json: ", 0), 0u) << e.what();
  }
}

// Has no braces of its own, so a row can splice it after "{" and be wrong in first_scene alone.
#define GOOD_URLS R"("game_store_url": "https://a.test", "developer_store_url": "https://b.test")"

INSTANTIATE_TEST_SUITE_P(
    Files, DeviceBuildSettingsBad,
    ::testing::Values(
        BadCase{"NotJson", "{", "not valid JSON"},
        BadCase{"HugeNumber", "{" GOOD_URLS R"(, "first_scene": 1e400})", "number out of range"},
        BadCase{"NotAnObject", "[1]", "expected an object"},
        BadCase{"MissingUrl", R"({"game_store_url": "https://a.test", "first_scene": "S"})",
                "developer_store_url: missing"},
        BadCase{"WrongType", "{" GOOD_URLS R"(, "first_scene": 3})",
                "first_scene: expected a string"},
        BadCase{"Empty", "{" GOOD_URLS R"(, "first_scene": ""})", "first_scene: must not be empty"},
        BadCase{"NotAPlainScene", "{" GOOD_URLS R"(, "first_scene": "../etc/x"})",
                "first_scene: \"../etc/x\" is not a plain scene name"},
        BadCase{"UnknownKey", "{" GOOD_URLS R"(, "first_scene": "S", "firstScene": "S"})",
                "firstScene: unknown key"},
        BadCase{
            "LocalFileLink",
            R"({"game_store_url": "file:///etc/passwd", "developer_store_url": "https://b.test", "first_scene": "S"})",
            "game_store_url: only http, https and market links are opened"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceBuildSettings, AMissingFileNamesItself) {
  EXPECT_THROW(BuildSettings::fromFile("/nonexistent/build_settings.json"), BuildSettingsError);
  // The engine gets the scenes directory, and the settings are sought in its parent. Here
  // fromFile() throws, while of() returns null and logs the reason.
  TestEngine e("/nonexistent/scenes");
  EXPECT_EQ(BuildSettings::of(*e), nullptr);
  EXPECT_TRUE(e.logged("build settings: /nonexistent/build_settings.json: cannot be read"));
}

}  // namespace
