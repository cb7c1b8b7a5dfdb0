// Fitting a template to its texts in plain numbers: what grows, what moves along with
// it, what stays where the template put it.
#include "platform/dialog_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {

std::ostream& operator<<(std::ostream& out, const FitRect& r) {
  return out << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

namespace {

FitBox Box(int x, int y, int w, int h, int need_w = 0, int need_h = 0) {
  FitBox b;
  b.place = {x, y, w, h};
  b.need_w = need_w;
  b.need_h = need_h;
  return b;
}

FitSpacing Spacing() {
  FitSpacing s;
  s.horizontal = 6;
  s.vertical = 4;
  s.left = s.top = s.right = s.bottom = 10;
  return s;
}

// Two rows: label + edit + button, then a wide label; buttons at the bottom.
std::vector<FitBox> Form() {
  return {Box(10, 12, 40, 12),  Box(60, 10, 80, 16), Box(150, 10, 30, 16),  // row 1
          Box(10, 40, 170, 12),                                             // row 2
          Box(10, 70, 50, 20),  Box(70, 70, 50, 20)};                       // buttons
}

TEST(DialogFitTest, TemplateThatFitsStaysAsItIs) {
  const std::vector<FitBox> boxes = Form();
  const FitResult fit = FitDialog(boxes, 190, 100, Spacing());
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(fit.places[i], boxes[i].place) << i;
  EXPECT_EQ(fit.width, 190);
  EXPECT_EQ(fit.height, 100);
}

TEST(DialogFitTest, WiderTextPushesItsRowRightAndWidensTheDialog) {
  std::vector<FitBox> boxes = Form();
  boxes[0].need_w = 70;  // the label's text is 30 wider than its place
  const FitResult fit = FitDialog(boxes, 190, 100, Spacing());
  EXPECT_EQ(fit.places[0], (FitRect{10, 12, 70, 12}));
  EXPECT_EQ(fit.places[1], (FitRect{90, 10, 80, 16})) << "the template's gap of 10 stays";
  EXPECT_EQ(fit.places[2], (FitRect{180, 10, 30, 16}));
  EXPECT_EQ(fit.width, 220) << "the button keeps its margin of 10 to the edge";
  // Other rows stay where they were.
  for (std::size_t i : {3u, 4u, 5u}) EXPECT_EQ(fit.places[i], boxes[i].place) << i;
}

TEST(DialogFitTest, TallerControlPushesWhatIsBelowItAndTheDialog) {
  std::vector<FitBox> boxes = Form();
  boxes[1].need_h = 26;  // the edit is 10 taller than its place
  const FitResult fit = FitDialog(boxes, 190, 100, Spacing());
  EXPECT_EQ(fit.places[1].h, 26);
  EXPECT_EQ(fit.places[3].y, 10 + 26 + 14) << "row 2 keeps its gap of 14 under the edit";
  EXPECT_EQ(fit.places[4].y, 80);
  EXPECT_EQ(fit.places[5].y, 80);
  EXPECT_EQ(fit.height, 110);
  EXPECT_EQ(fit.places[0], boxes[0].place) << "beside the edit: nothing above it grew";
}

TEST(DialogFitTest, SmallGapsAndMarginsGrowToThePlatformsButFlushEdgesStayFlush) {
  const std::vector<FitBox> boxes = {Box(4, 4, 40, 12), Box(46, 4, 50, 12),  // 2 apart
                                     Box(0, 30, 100, 50)};  // flush left, right and bottom
  const FitResult fit = FitDialog(boxes, 100, 80, Spacing());
  EXPECT_EQ(fit.places[0], (FitRect{10, 10, 40, 12})) << "the margin of the edges";
  EXPECT_EQ(fit.places[1].x, 56) << "the spacing between neighbours";
  EXPECT_EQ(fit.places[2], (FitRect{0, 36, 100, 50})) << "moved down with the row above";
  EXPECT_EQ(fit.width, 116) << "the right-hand box gets the margin it did not have";
  EXPECT_EQ(fit.height, 86) << "the flush box stays flush with the bottom";
}

TEST(DialogFitTest, FrameGrowsAroundWhatItFramesAndPushesItsNeighbours) {
  FitBox frame = Box(10, 10, 100, 60);
  frame.frame = true;
  frame.inner[0] = frame.inner[2] = frame.inner[3] = 4;
  frame.inner[1] = 20;                                           // room for the title
  std::vector<FitBox> boxes = {frame, Box(20, 24, 40, 12, 130),  // inside; text 90 wider
                               Box(120, 30, 40, 16),             // right of the frame
                               Box(10, 80, 150, 16)};            // under it
  FitBox arrows = Box(50, 24, 10, 12);
  arrows.attached = true;
  boxes.push_back(arrows);
  const FitResult fit = FitDialog(boxes, 170, 106, Spacing());
  EXPECT_EQ(fit.places[1], (FitRect{20, 30, 130, 12})) << "below the title, same left inset";
  EXPECT_EQ(fit.places[0].right(), 150 + 50) << "the frame keeps its right inset of 50";
  EXPECT_EQ(fit.places[0].bottom(), 30 + 12 + 34);
  EXPECT_EQ(fit.places[2].x, 200 + 10);
  EXPECT_EQ(fit.places[3].y, 76 + 10);
  EXPECT_EQ(fit.places[4], arrows.place) << "an attached box is its owner's to place";
  EXPECT_EQ(fit.width, 250 + 10);
}

TEST(DialogFitTest, ControlsThatCameToShareColumnsAreKeptApartVertically) {
  // The label grows right over the column of the box below it and grows taller: the
  // box must move down although the template's columns did not meet.
  const std::vector<FitBox> apart = {Box(10, 10, 40, 12, 150, 20), Box(100, 26, 60, 20)};
  const FitResult below = FitDialog(apart, 170, 56, Spacing());
  EXPECT_EQ(below.places[1].x, 100) << "rows apart: the grown label does not push it right";
  EXPECT_EQ(below.places[1].y, 10 + 20 + 4) << "the template's gap under the label";
  // Rows that overlap stay side by side.
  const std::vector<FitBox> beside = {Box(10, 10, 40, 12, 150), Box(100, 20, 60, 20)};
  const FitResult fit = FitDialog(beside, 170, 50, Spacing());
  EXPECT_EQ(fit.places[1].x, 160 + 50);
}

TEST(DialogFitTest, EdgesThatLineUpInTheTemplateStayLinedUp) {
  // Two columns of check boxes over a row of buttons: the left column grows taller, and
  // the button under the right column must stay in the row.
  std::vector<FitBox> boxes = {Box(10, 10, 60, 14, 0, 30), Box(10, 30, 60, 14),
                               Box(100, 10, 60, 14),  // right column, nothing grows
                               Box(10, 60, 50, 20), Box(100, 60, 50, 20)};
  const FitResult fit = FitDialog(boxes, 170, 90, Spacing());
  EXPECT_EQ(fit.places[1].y, 10 + 30 + 6) << "pushed by the taller box above";
  EXPECT_EQ(fit.places[3].y, fit.places[1].bottom() + 16);
  EXPECT_EQ(fit.places[4].y, fit.places[3].y) << "the button row stays a row";
  EXPECT_EQ(fit.places[2].y, 10);
}

}  // namespace
}  // namespace platform
