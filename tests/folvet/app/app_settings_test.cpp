// Folvet's own profile values: window placement text and the resident switch.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "folvet/app/app_settings.h"
#include "platform/registry.h"

namespace folvet {
namespace {

TEST(WindowPlacementTest, TextRoundTrip) {
  WindowPlacement p;
  p.flags = 2;
  p.showCmd = kShowCommandShow;
  p.minX = -32000;
  p.minY = -32000;
  p.maxX = -4;
  p.maxY = -4;
  p.left = 10;
  p.top = 20;
  p.right = 810;
  p.bottom = 620;
  EXPECT_EQ(FormatWindowPlacement(p), "2,5,-32000,-32000,-4,-4,10,20,810,620");
  EXPECT_EQ(ParseWindowPlacement(FormatWindowPlacement(p)), p);
}

TEST(WindowPlacementTest, ReadsLikeScanf) {
  const auto p = ParseWindowPlacement(" 0, 1,2,3,4,5,6,7,8,9 trailing");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->length, 44u);
  EXPECT_EQ(p->showCmd, 1u);
  EXPECT_EQ(p->bottom, 9);
  // "%u" takes a sign and wraps, as the C library does.
  EXPECT_EQ(ParseWindowPlacement("-1,5,0,0,0,0,0,0,0,0")->flags, 0xFFFFFFFFu);
}

TEST(WindowPlacementTest, MalformedTextIsIgnored) {
  for (const char* text : {"", "1,2,3,4,5,6,7,8,9", "1,2,3,4,5,6,7,8,9,", "1;2;3;4;5;6;7;8;9;10",
                           "1 ,2,3,4,5,6,7,8,9,10", "a,2,3,4,5,6,7,8,9,10", "garbage"}) {
    EXPECT_FALSE(ParseWindowPlacement(text)) << '"' << text << '"';
  }
}

TEST(AppSettingsTest, StoredUnderTheProgramKey) {
  std::unique_ptr<platform::Registry> registry = platform::NewMemoryRegistry();
  platform::AppProfile profile(*registry, ProfileKeyPath());
  EXPECT_EQ(ProfileKeyPath(), "Software\\By Oskavi\\Folvet");

  EXPECT_FALSE(LoadWindowPlacement(profile));
  WindowPlacement p;
  p.showCmd = kShowCommandShow;
  p.right = 640;
  p.bottom = 480;
  ASSERT_TRUE(SaveWindowPlacement(profile, p));
  EXPECT_EQ(platform::RegKey(*registry, platform::RegRoot::kCurrentUser,
                             "Software\\By Oskavi\\Folvet\\WindowPos")
                .GetString("Value"),
            "0,5,0,0,0,0,0,0,640,480");
  EXPECT_EQ(LoadWindowPlacement(profile), p);

  EXPECT_FALSE(LoadResidentFlag(profile));
  ASSERT_TRUE(SaveResidentFlag(profile, true));
  EXPECT_EQ(platform::RegKey(*registry, platform::RegRoot::kCurrentUser,
                             "Software\\By Oskavi\\Folvet\\Loop")
                .GetDword("Enable"),
            1u);
  EXPECT_TRUE(LoadResidentFlag(profile));
  // A switch stored as text is no number value: off.
  profile.WriteString("Loop", "Enable", "1");
  EXPECT_FALSE(LoadResidentFlag(profile));
}

TEST(WindowPlacementTest, TitleBarIsKeptOnAScreen) {
  const ScreenArea left_screen{0, 0, 1920, 1080};
  const ScreenArea right_screen{1920, 0, 3200, 1024};
  struct Case {
    const char* what;
    std::vector<ScreenArea> screens;
    int left, top, right, bottom;      // stored
    int eleft, etop, eright, ebottom;  // expected
  } cases[] = {
      {"on the screen: kept", {left_screen}, 40, 50, 740, 550, 40, 50, 740, 550},
      {"partly off the right edge but grabbable: kept",
       {left_screen},
       1800,
       100,
       2400,
       500,
       1800,
       100,
       2400,
       500},
      {"a quiet run's 0,0: title bar above the screen",
       {left_screen},
       0,
       0,
       640,
       480,
       0,
       32,
       640,
       512},
      {"far above and left", {left_screen}, -3000, -3000, -2360, -2520, 0, 32, 640, 512},
      {"below the screen", {left_screen}, 100, 5000, 700, 5400, 100, 680, 700, 1080},
      {"on a screen that is gone: the nearest one",
       {left_screen, right_screen},
       4000,
       100,
       4600,
       500,
       2600,
       100,
       3200,
       500},
      {"on the second screen: kept",
       {left_screen, right_screen},
       2000,
       100,
       2600,
       500,
       2000,
       100,
       2600,
       500},
      {"larger than the screen: shrunk", {left_screen}, -100, -100, 3000, 2000, 0, 32, 1920, 1080},
      {"no screens known: kept", {}, -3000, -3000, -2360, -2520, -3000, -3000, -2360, -2520},
  };
  for (const Case& c : cases) {
    WindowPlacement p;
    p.showCmd = kShowCommandShow;
    p.left = c.left, p.top = c.top, p.right = c.right, p.bottom = c.bottom;
    const WindowPlacement got = KeepTitleBarOnScreen(p, c.screens);
    EXPECT_EQ(got.left, c.eleft) << c.what;
    EXPECT_EQ(got.top, c.etop) << c.what;
    EXPECT_EQ(got.right, c.eright) << c.what;
    EXPECT_EQ(got.bottom, c.ebottom) << c.what;
    EXPECT_EQ(got.showCmd, kShowCommandShow) << c.what;
  }
}

}  // namespace
}  // namespace folvet
