#include "VornicBasicCamera.h"
#include "VornicCamera.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicPlane.h"
#include "VornicDictionary.h"
#include "VornicTransform.h"
#include "VornicViewMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vornic;

namespace
{
void ExpectVector(const CVornic3DVertex& v, double x, double y, double z)
{
	EXPECT_NEAR(v.X(), x, 1e-9);
	EXPECT_NEAR(v.Y(), y, 1e-9);
	EXPECT_NEAR(v.Z(), z, 1e-9);
}
} // namespace

TEST(CameraRoll, ReferenceAxisAndLevelFrames)
{
	CVornicViewMatrix view;
	// The default camera looks straight down z: roll is measured against y, and it is level.
	ExpectVector(view.ComputeReferenceAxisForRoll(), 0, 1, 0);
	EXPECT_NEAR(view.ComputeRollAngle(), 0.0, 1e-12);
	view.SetDir(1, 0, 0);
	view.SetCamUp(0, 0, 1);
	ExpectVector(view.ComputeReferenceAxisForRoll(), 0, 0, 1);
	EXPECT_NEAR(view.ComputeRollAngle(), 0.0, 1e-12);
}

TEST(CameraRoll, RollAnglesComeBackAsSet)
{
	for (const double angle : {0.3, -0.3, 1.2, -2.0})
	{
		CVornicViewMatrix view;
		view.SetDir(1, 1, 0);
		view.SetCamUp(0, 0, 1);
		view.SetCamUpFromRollAngle(angle, false);
		EXPECT_NEAR(view.ComputeRollAngle(), angle, 1e-9) << angle;
		// Up stays a unit vector across the direction.
		EXPECT_NEAR(view.CamUp().Length(), 1.0, 1e-12);
		EXPECT_NEAR(view.CamUp() * view.CamDir(), 0.0, 1e-12);
		// A relative roll adds to the current one; an absolute one starts from level.
		view.SetCamUpFromRollAngle(0.1, true);
		EXPECT_NEAR(view.ComputeRollAngle(), angle + 0.1, 1e-9) << angle;
		view.SetCamUpFromRollAngle(0.0, false);
		EXPECT_NEAR(view.ComputeRollAngle(), 0.0, 1e-9);
		ExpectVector(view.CamUp(), 0, 0, 1);
	}
}

TEST(CameraRoll, CameraForwardsToItsFrameAndLens)
{
	CVornicBasicCamera camera;
	camera.SetCamUpFromRollAngle(0.5, false);
	EXPECT_NEAR(camera.ComputeRollAngle(), 0.5, 1e-9);

	camera.ProjectionReference().SetMatrix(CVornicMatrix());
	camera.SetParallelCameraWindow(CVornicRect(3, -4, -3, 4));
	EXPECT_FALSE(camera.ProjectionMatrix().IsMatrixFormValid());
	const CVornicRect window = camera.ParallelCameraWindow();
	EXPECT_EQ(window.Left(), -4.0);
	EXPECT_EQ(window.Right(), 4.0);
	EXPECT_EQ(window.Top(), 3.0);
	EXPECT_EQ(window.Bottom(), -3.0);

	// The three-double forms set the frame as the vertex forms do: directions normalised, the
	// position as given.
	CVornicBasicCamera placed;
	placed.SetDir(0, 3, 0);
	placed.SetCamUp(0, 0, -2);
	placed.SetPosition(1, 2, 3);
	ExpectVector(placed.CamDir(), 0, 1, 0);
	ExpectVector(placed.CamUp(), 0, 0, -1);
	EXPECT_EQ(placed.Position(), CVornic3DVertex(1, 2, 3));

	// A transform entity moves the camera like its matrix; a null one does nothing.
	CVornicBasicCamera moved;
	moved.ModifyByTransform(static_cast<CVornicTransform*>(nullptr));
	EXPECT_EQ(moved.Position(), CVornic3DVertex(0, 0, 1));
	CVornicTransform transform;
	transform.LoadMatrix(CVornicMatrix::CreateTranslation(0, 0, 4));
	moved.ModifyByTransform(&transform);
	EXPECT_EQ(moved.Position(), CVornic3DVertex(0, 0, 5));
}

TEST(CameraDictionary, EntriesSetTheCameraAndTheWindowFollowsTheWidth)
{
	CVornicBasicCamera camera;
	CVornicDictionary text(CVornicString(L"Camera"),
		CVornicString(L"Name: Overview\nTYPE: Parallel\nwidth: 8\nar: 1.3333333333333333\nposition: 0, 0, 10\ntarget: 0, 0, 2\nfov: 250\n"
					  L"dof: 1\nactive: true\n"));
	bool active = false;
	EXPECT_EQ(camera.LoadFromDictionary(text, active).toStdString(), "Overview");
	EXPECT_TRUE(active);
	EXPECT_EQ(camera.CameraType(), eCameraType_PARALLEL);
	const CVornicRect window = camera.ParallelCameraWindow();
	EXPECT_NEAR(window.Left(), -4, 1e-12);
	EXPECT_NEAR(window.Right(), 4, 1e-12);
	EXPECT_NEAR(window.Top(), 3, 1e-12);
	EXPECT_NEAR(window.Bottom(), -3, 1e-12);
	EXPECT_EQ(camera.FOV(), 179.0);
	EXPECT_TRUE(camera.DOFIsEnabled());
	// The target sets the direction and the distance from the eye.
	EXPECT_NEAR(camera.DistanceFromTarget(), 8, 1e-12);
	EXPECT_EQ(camera.CamDir(), CVornic3DVertex(0, 0, -1));

	// Another key changes nothing.
	CVornicBasicCamera other;
	CVornicDictionary light(CVornicString(L"light"), CVornicString(L"fov: 10\n"));
	bool untouched = true;
	EXPECT_TRUE(other.LoadFromDictionary(light, untouched).IsEmpty());
	EXPECT_TRUE(untouched);
	EXPECT_EQ(other.FOV(), 45.0);
}

TEST(CameraScreenPoints, RaysThroughTheLensMeetThePlane)
{
	CVornicDocument* doc = CVornicDocument::Create(true);
	CVornicCamera* camera = CVornicCamera::Create(doc);
	CVornicPlane ground;
	ground.SetFromNormal(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 1));
	// The default camera stands at (0, 0, 1) looking down -z.
	CVornicProjectionMatrix lens = camera->ProjectionMatrix();
	lens.SetFOV(90);
	lens.SetAspectRatio(2);
	camera->SetProjectionMatrix(lens);
	CVornic3DVertex hit;
	ASSERT_TRUE(camera->ProjectScreenPointOnto3DScene(hit, 0, 0, ground));
	EXPECT_NEAR((hit - CVornic3DVertex(0, 0, 0)).Length(), 0.0, 1e-9);
	ASSERT_TRUE(camera->ProjectScreenPointOnto3DScene(hit, 1, -1, ground));
	EXPECT_NEAR((hit - CVornic3DVertex(2, -1, 0)).Length(), 0.0, 1e-9);

	// The renderer's matrix, when current, is used instead (here a lens of 90 degrees, aspect 1).
	const double n = 0.1, f = 100;
	lens.SetMatrix(CVornicMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0, -1, 0));
	camera->SetProjectionMatrix(lens);
	ASSERT_TRUE(camera->ProjectScreenPointOnto3DScene(hit, 1, -1, ground));
	EXPECT_NEAR((hit - CVornic3DVertex(1, -1, 0)).Length(), 0.0, 1e-9);

	// A parallel camera sends every ray along the view axis through its window.
	lens.SetCameraType(eCameraType_PARALLEL);
	lens.SetParallelCameraWindow(CVornicRect(1, -2, -1, 2));
	camera->SetProjectionMatrix(lens);
	ASSERT_TRUE(camera->ProjectScreenPointOnto3DScene(hit, 1, -1, ground));
	EXPECT_NEAR((hit - CVornic3DVertex(2, -1, 0)).Length(), 0.0, 1e-9);

	// A ray that runs along the plane meets it nowhere.
	CVornicPlane wall;
	wall.SetFromNormal(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0));
	EXPECT_FALSE(camera->ProjectScreenPointOnto3DScene(hit, 0, 0, wall));
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(doc);
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
}
