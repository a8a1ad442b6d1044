// The simulated settings readers: the RFLP editors' settings, the PLM
// editors' viewpoint, and the schematic angled-route settings.
#include <gtest/gtest.h>

#include "QORPLMEditorServices.h"
#include "QORRFLPLMBaseSettingsReader.h"
#include "QORSchematicSettingsReader.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace {

using HostSettingsTest = QORHostTest;

TEST_F(HostSettingsTest, RFLPSettingsFollowTheHostState) {
  // The starting value of 7 is neither of the expected results, so the 0 below shows that the call
  // wrote it.
  unsigned char snap = 7;
  EXPECT_S_OK(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  EXPECT_EQ(snap, 0);
  // The readers look at the host's settings on each call, so a change takes effect at once with
  // nothing to refresh.
  Host().settings.snapToGrid = 1;
  EXPECT_S_OK(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  EXPECT_EQ(snap, 1);

  Host().settings.autoRoutingForNewConnection = 1;
  unsigned char autoRoute = 0;
  EXPECT_S_OK(QORRFLPLMBaseSettingsReader::UseAutoRoutingForNewConnection(autoRoute));
  EXPECT_EQ(autoRoute, 1);

  // This reader returns the setting itself instead of a status, so it has no way to report a
  // failure.
  EXPECT_EQ(QORRFLPLMBaseSettingsReader::IsStraightCnxAsDefaultType(), 0);
  Host().settings.straightConnectionByDefault = 1;
  EXPECT_EQ(QORRFLPLMBaseSettingsReader::IsStraightCnxAsDefaultType(), 1);

  EXPECT_EQ(QORPLMEditorServices::Use3DViewpoint(), 0);
  Host().settings.use3DViewpoint = 1;
  EXPECT_EQ(QORPLMEditorServices::Use3DViewpoint(), 1);
}

TEST_F(HostSettingsTest, AnUnreadableSettingFailsAndWritesNothing) {
  // The stored value is 1 and the caller's variable starts at 0, so a reader that wrote in spite
  // of its failing status would be noticed.
  Host().settings.snapToGrid = 1;
  Host().settings.snapToGridStatus = E_FAIL;
  Host().settings.autoRoutingForNewConnection = 1;
  Host().settings.autoRoutingStatus = E_FAIL;
  unsigned char snap = 0;
  EXPECT_E_FAIL(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  EXPECT_EQ(snap, 0);
  unsigned char autoRoute = 0;
  EXPECT_E_FAIL(QORRFLPLMBaseSettingsReader::UseAutoRoutingForNewConnection(autoRoute));
  EXPECT_EQ(autoRoute, 0);
}

// The edition setting is read from a route and the creation setting from a routable. Their values
// differ, 45 and 30, so a mix-up between the two would show.
TEST_F(HostSettingsTest, AngledRouteSettingsComeFromTheRouteAndTheRoutable) {
  QORHandle<QORSimDifRoute> route = QORMake<QORSimDifRoute>();
  route->angledEditionSetting = 45.0;
  QORHandle<QORSimRoutable> routable = QORMake<QORSimRoutable>();
  routable->angledCreationSetting = 30.0;
  EXPECT_EQ(QORSchematicSettingsReader::CheckSchRouteAngledModeEditionSetting(route.GetPointer()), 45.0);
  EXPECT_EQ(QORSchematicSettingsReader::CheckSchRouteAngledModeCreationSetting(routable.GetPointer()), 30.0);
  // A null object is allowed and gives -1.0, so callers have to check for that value before they
  // use the result as an angle.
  EXPECT_EQ(QORSchematicSettingsReader::CheckSchRouteAngledModeEditionSetting(nullptr), -1.0);
  EXPECT_EQ(QORSchematicSettingsReader::CheckSchRouteAngledModeCreationSetting(nullptr), -1.0);
}

}  // namespace
