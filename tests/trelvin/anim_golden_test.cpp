// An animation stream and a QSA animation written by the archive tool from
// the manifests in tests/trelvin/anim/, played with the driven clock to a
// fixed time: the presented frame matches its golden picture.

#include <string>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "golden.h"
#include "qAnimStream2.h"
#include "testPaths.h"

namespace anim_golden_test {

using namespace qSh;

TEST_F(AnimTest, GoldenFrameOfAStreamAndAQsaAnimationPlayedToAFixedTime) {
  qApp::display->setBgColor(qColorSpec(0xFF000000));
  std::string const folder = KESTOVAR_ANIM_DIR;
  auto* stream = new qAnimStream((folder + "/golden.stm").c_str(), qApp::display, 1, 0);
  stream->setPosition({20, 40});
  auto* qsa = new qAnimStream2((folder + "/golden.sui").c_str(), qApp::display, 2, 0, false);
  qsa->setPosition({380, 100});
  stream->run();
  qsa->run();
  passAfter(100);
  passAfter(100);  // 200 ms: stream frame 2 (of 80 ms each), QSA frame 1 (of 100 ms)
  EXPECT_EQ(stream->getCurFrame(), 2);
  EXPECT_EQ(qsa->getCurFrame(), 1);
  golden::expectMatches(*display().frame(), "animation_frame");
  stream->stop();
  qsa->stop();
  stream->release();
  qsa->release();
}

}  // namespace anim_golden_test
