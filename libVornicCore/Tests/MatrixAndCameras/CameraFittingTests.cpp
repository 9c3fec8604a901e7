/*
 * Tests how a camera is placed for standard views and fitted to a box, a node path, a list of
 * paths or a document. Small helpers build a box and a camera with known eye, direction and lens,
 * so the expected positions can be worked out by hand. ZoomToFit is tried both with an approximate
 * fit from the field of view or parallel window and with an exact one that needs a valid lens
 * matrix. The last test uses nested transforms to check that its overloads agree.
 */
#include "../SceneNodes/SceneNodeFixture.h"
#include "VornicBasicCamera.h"
#include "VornicNodePath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vornic;

namespace
{

constexpr double kPi = 3.141592653589793;

void ExpectVertex(const CVornic3DVertex& v, double x, double y, double z, double tolerance = 1e-9)
{
	EXPECT_NEAR(v.X(), x, tolerance);
	EXPECT_NEAR(v.Y(), y, tolerance);
	EXPECT_NEAR(v.Z(), z, tolerance);
}

// The box is marked valid explicitly, so a test that swaps the corners still gets one whose flag
// is set, and the camera has to notice the reversed extents itself.
CVornicBoundingBox Box(CVornic3DVertex min, CVornic3DVertex max)
{
	CVornicBoundingBox box(min, max);
	box.MarkAsValid(true);
	return box;
}

// A camera at eye looking along direction with the given up, target distance and lens.
CVornicBasicCamera Camera(CVornic3DVertex eye, CVornic3DVertex direction, CVornic3DVertex up, double distance, enumCameraType type, double fov)
{
	CVornicBasicCamera camera;
	camera.SetLookAtAndPositionFromDir(direction, eye, distance);
	camera.SetCamUp(up);
	camera.SetCameraType(type);
	camera.SetFOV(fov);
	return camera;
}

using CameraFitting = SceneNodeTest::SceneNodes;

} // namespace

TEST(CameraViews, PerspectiveViewLooksAlongYFromFourLengthsAway)
{
	// The box has a side of 2 and its centre at (1, 1, 1). Four lengths give a distance of 8, and
	// stepping back along Y from 1 puts the eye at -7.
	const CVornicBasicCamera camera = CVornicBasicCamera::CreatePerspectiveView(Box({0, 0, 0}, {2, 2, 2}));
	ExpectVertex(camera.Position(), 1, -7, 1);
	ExpectVertex(camera.LookAt(), 1, 1, 1);
	ExpectVertex(camera.CamDir(), 0, 1, 0);
	ExpectVertex(camera.CamUp(), 0, 0, 1);
	EXPECT_DOUBLE_EQ(camera.DistanceFromTarget(), 8.0);
	EXPECT_EQ(camera.CameraType(), eCameraType_PERSPECTIVE);
	EXPECT_EQ(camera.FOV(), 45.0);
	EXPECT_EQ(camera.AspectRatio(), 1.3333333333333333);

	// A box whose maximum lies below its minimum is replaced by the unit cube.
	const CVornicBasicCamera unit = CVornicBasicCamera::CreatePerspectiveView(Box({2, 2, 2}, {0, 0, 0}));
	ExpectVertex(unit.LookAt(), 0.5, 0.5, 0.5);
}

TEST(CameraViews, BestViewOfAnInvalidBoxUsesTheUnitCube)
{
	const CVornicBasicCamera camera = CVornicBasicCamera::CreateBestView(CVornicBoundingBox());
	ExpectVertex(camera.Position(), 0.5, 0.5, 2.5);
	ExpectVertex(camera.CamDir(), 0, 0, -1);
	ExpectVertex(camera.CamUp(), 0, 1, 0);
	EXPECT_EQ(camera.CameraType(), eCameraType_PARALLEL);
	// The window reaches 4/3 to each side and 1 up and down, a 4:3 shape. The lens is described by
	// this window alone, so its matrix form isn't valid.
	const CVornicProjectionMatrix lens = camera.ProjectionMatrix();
	EXPECT_EQ(lens.ParallelCameraWindow().Left(), -1.3333333333333333);
	EXPECT_EQ(lens.ParallelCameraWindow().Right(), 1.3333333333333333);
	EXPECT_EQ(lens.ParallelCameraWindow().Top(), 1.0);
	EXPECT_EQ(lens.ParallelCameraWindow().Bottom(), -1.0);
	EXPECT_FALSE(lens.IsMatrixFormValid());
}

TEST(CameraViews, NamedViewsLookAlongTheirAxes)
{
	using Factory = CVornicBasicCamera (*)(CVornicBoundingBox, bool, CVornic3DVertex, CVornic3DVertex, double, double);
	struct Case
	{
		const char* name;
		Factory make;
		CVornic3DVertex direction;
		CVornic3DVertex up;
	};
	// Up axis +Z, side axis +Y, so up x side = -X.
	const Case cases[] = {
		{"top", &CVornicBasicCamera::CreateTopView, {0, 0, -1}, {-1, 0, 0}},
		{"bottom", &CVornicBasicCamera::CreateBottomView, {0, 0, 1}, {1, 0, 0}},
		{"left", &CVornicBasicCamera::CreateLeftView, {0, 1, 0}, {0, 0, 1}},
		{"right", &CVornicBasicCamera::CreateRightView, {0, -1, 0}, {0, 0, 1}},
		{"front", &CVornicBasicCamera::CreateFrontView, {-1, 0, 0}, {0, 0, 1}},
		{"back", &CVornicBasicCamera::CreateBackView, {1, 0, 0}, {0, 0, 1}},
	};
	const CVornicBoundingBox box = Box({-1, -1, -1}, {1, 1, 1});
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const CVornicBasicCamera camera = c.make(box, true, {0, 0, 1}, {0, 1, 0}, 1.5, 60);
		ExpectVertex(camera.CamDir(), c.direction.X(), c.direction.Y(), c.direction.Z());
		ExpectVertex(camera.CamUp(), c.up.X(), c.up.Y(), c.up.Z());
		// The box stays centred on the line of sight after the zoom.
		const CVornic3DVertex toCentre = CVornic3DVertex(0, 0, 0) - camera.Position();
		// The cross product with a unit direction is as long as the point's distance from that
		// line, so zero means the line of sight runs through the centre.
		EXPECT_NEAR((toCentre ^ camera.CamDir()).Length(), 0.0, 1e-9);
		EXPECT_EQ(camera.AspectRatio(), 1.5);
		EXPECT_EQ(camera.FOV(), 60.0);
	}

	// False asks for a parallel camera. The direction is a diagonal whose parts are 1 / sqrt(3),
	// about 0.577, to give unit length.
	const CVornicBasicCamera iso = CVornicBasicCamera::CreateIsoView(box, false, {0, 0, 1}, {0, 1, 0}, 2.0, 45);
	const double n = 1.0 / std::sqrt(3.0);
	ExpectVertex(iso.CamDir(), -n, -n, -n);
	EXPECT_EQ(iso.CameraType(), eCameraType_PARALLEL);

	// The field of view is clamped to [1, 179].
	EXPECT_EQ(CVornicBasicCamera::CreateTopView(box, true, {0, 0, 1}, {0, 1, 0}, 1, 500).FOV(), 179.0);
}

TEST(CameraViews, ApproximateParallelFitSizesTheWindow)
{
	CVornicBasicCamera camera = Camera({0, 0, 10}, {0, 0, -1}, {0, 1, 0}, 10, eCameraType_PARALLEL, 90);
	// The window starts twice as wide as high, and the fit keeps that shape: the box needs a
	// height of 2, so the width becomes 4, from -2 to 2. The eye ends on the near face at z = 1.
	camera.ProjectionReference().SetParallelCameraWindow(CVornicRect(0.5, -1, -0.5, 1));
	camera.ZoomToFit(Box({-1, -1, -1}, {1, 1, 1}), CVornicMatrix());
	const CVornicProjectionMatrix lens = camera.ProjectionMatrix();
	EXPECT_NEAR(lens.ParallelCameraWindow().Left(), -2, 1e-12);
	EXPECT_NEAR(lens.ParallelCameraWindow().Right(), 2, 1e-12);
	EXPECT_NEAR(lens.ParallelCameraWindow().Top(), 1, 1e-12);
	EXPECT_NEAR(lens.ParallelCameraWindow().Bottom(), -1, 1e-12);
	ExpectVertex(camera.Position(), 0, 0, 1);
	EXPECT_NEAR(camera.DistanceFromTarget(), 1.0, 1e-12);
	ExpectVertex(camera.CamDir(), 0, 0, -1);
}

TEST(CameraViews, ApproximatePerspectiveFitStopsAtTheNearFace)
{
	CVornicBasicCamera camera = Camera({0.5, 0.5, 10}, {0, 0, -1}, {0, 1, 0}, 10, eCameraType_PERSPECTIVE, 90);
	camera.SetAspectRatio(1.0);
	// Half of 90 degrees has a tangent of 1, so the half side of 0.5 needs a distance of 0.5.
	// Counted from the near face at z = 1 this puts the eye at 1.5, which is 1.0 from the centre.
	camera.ZoomToFit(Box({0, 0, 0}, {1, 1, 1}), CVornicMatrix());
	ExpectVertex(camera.Position(), 0.5, 0.5, 1.5);
	EXPECT_NEAR(camera.DistanceFromTarget(), 1.0, 1e-12);

	// The matrix places the box: the same box moved by (5, 0, 0) gives the same fit moved too.
	CVornicBasicCamera moved = Camera({5.5, 0.5, 10}, {0, 0, -1}, {0, 1, 0}, 10, eCameraType_PERSPECTIVE, 90);
	moved.SetAspectRatio(1.0);
	moved.ZoomToFit(Box({0, 0, 0}, {1, 1, 1}), CVornicMatrix::CreateTranslation(5, 0, 0));
	ExpectVertex(moved.Position(), 5.5, 0.5, 1.5);
}

TEST(CameraViews, DegenerateInputsChangeNothing)
{
	CVornicBasicCamera camera = Camera({1, 2, 3}, {0, 0, -1}, {0, 1, 0}, 4, eCameraType_PERSPECTIVE, 45);
	// A box without extent, a null document and an empty path give nothing to fit, so the camera
	// must keep its position and target distance.
	camera.ZoomToFit(Box({1, 1, 1}, {1, 1, 1}), CVornicMatrix());
	camera.ZoomToFit(static_cast<CVornicDocument*>(nullptr), nullptr);
	camera.ZoomToFit(CVornicNodePath());
	ExpectVertex(camera.Position(), 1, 2, 3);
	EXPECT_EQ(camera.DistanceFromTarget(), 4.0);
}

TEST(CameraViews, ExactPerspectiveFitUsesTheRendererMatrix)
{
	CVornicBasicCamera camera = Camera({3, 1, 20}, {0, 0, -1}, {0, 1, 0}, 20, eCameraType_PERSPECTIVE, 60);
	camera.SetAspectRatio(1.0);
	camera.ProjectionReference().SetMatrix(CVornicMatrix::CreatePerspective(60 * kPi / 180, 1.0, 0.1, 1000));
	const CVornicBoundingBox box = Box({-1, -1, -1}, {1, 1, 1});
	camera.ZoomToFit(box, CVornicMatrix());

	EXPECT_TRUE(camera.ProjectionMatrix().IsMatrixFormValid());
	ExpectVertex(camera.CamDir(), 0, 0, -1);
	// Centred on the box again (it started 3 units off to the side) and filling most of the
	// clip range without leaving it.
	ExpectVertex(camera.Position(), 0, 0, camera.DistanceFromTarget());
	// The view matrix must come before the projection; the result then lies in clip coordinates.
	// The lower bound of 0.7 catches a camera that stops too far away, and X equals Y because box
	// and window are both square.
	CVornicBoundingBox projected = box;
	projected.ModifyByTransform(camera.ViewMatrix().Matrix());
	projected.ModifyByTransform(camera.ProjectionMatrix().Matrix());
	EXPECT_LE(projected.Max().X(), 1.0);
	EXPECT_GE(projected.Min().X(), -1.0);
	EXPECT_GT(projected.Max().X(), 0.7);
	EXPECT_NEAR(projected.Max().Y(), projected.Max().X(), 1e-9);
}

TEST(CameraViews, FixParallelCameraPositionBacksOutOfTheBox)
{
	CVornicBasicCamera camera = Camera({0, 0, 0.5}, {0, 0, -1}, {0, 1, 0}, 1, eCameraType_PARALLEL, 45);
	const CVornicBoundingBox box = Box({-1, -1, -1}, {1, 1, 1});
	const double radius = box.Radius();
	// The eye starts inside the box and moves back along its line of sight by twice the radius.
	// The target distance grows by the same amount, so the target point stays where it was.
	camera.FixParallelCameraPosition(box);
	ExpectVertex(camera.Position(), 0, 0, 0.5 + 2 * radius);
	EXPECT_NEAR(camera.DistanceFromTarget(), 1 + 2 * radius, 1e-12);

	CVornicBasicCamera perspective = Camera({0, 0, 0.5}, {0, 0, -1}, {0, 1, 0}, 1, eCameraType_PERSPECTIVE, 45);
	perspective.FixParallelCameraPosition(box);
	ExpectVertex(perspective.Position(), 0, 0, 0.5);
}

TEST_F(CameraFitting, NodePathBoxIsPlacedOnceByThePathTransform)
{
	auto* group = Group();
	// The two matrices add up to (10, 5, 0), so the centre is at (10.5, 5.5, 0.5) and the eye
	// belongs at z = 1.5. A matrix applied twice would show as an X near 20 or a Y near 10.
	group->SetLocalMatrix(CVornicMatrix::CreateTranslation(10, 0, 0));
	auto* object = Object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {1, 3, 2}}, group);
	object->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 5, 0));

	CVornicNodePath path;
	path.Nodes() = {group, object};
	CVornicBasicCamera camera = Camera({10.5, 5.5, 10}, {0, 0, -1}, {0, 1, 0}, 10, eCameraType_PERSPECTIVE, 90);
	camera.SetAspectRatio(1.0);
	camera.ZoomToFit(path);
	ExpectVertex(camera.Position(), 10.5, 5.5, 1.5);

	std::vector<CVornicNodePath> paths{path};
	CVornicBasicCamera viaList = Camera({10.5, 5.5, 10}, {0, 0, -1}, {0, 1, 0}, 10, eCameraType_PERSPECTIVE, 90);
	viaList.SetAspectRatio(1.0);
	viaList.ZoomToFit(paths);
	ExpectVertex(viaList.Position(), 10.5, 5.5, 1.5);

	CVornicBasicCamera viaDocument = Camera({10.5, 5.5, 10}, {0, 0, -1}, {0, 1, 0}, 10, eCameraType_PERSPECTIVE, 90);
	viaDocument.SetAspectRatio(1.0);
	viaDocument.ZoomToFit(m_doc, nullptr);
	ExpectVertex(viaDocument.Position(), 10.5, 5.5, 1.5);
}
