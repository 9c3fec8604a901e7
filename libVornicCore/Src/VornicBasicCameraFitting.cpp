// Standard views of a box and the zoom-to-fit family of the basic camera.

#include "VornicBasicCamera.h"

#include "VornicDocument.h"
#include "VornicNodePath.h"
#include "VornicSceneNode.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kDefaultAspect = 1.3333333333333333;
// Three perpendicular unit axes weighted by this add up to a vector of length about 1.
constexpr double kIsoWeight = 0.577;

CVornicBoundingBox UnitBox()
{
	CVornicBoundingBox box(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 1, 1));
	box.MarkAsValid(true);
	return box;
}

// The half-angle tangent of the vertical field of view (degrees); 1 for a vanishing angle.
double HalfFovTangent(double fov)
{
	return fov > 1e-9 ? std::tan(fov * kPi / 180.0 / 2.0) : 1.0;
}

CVornic3DVertex Normalised(CVornic3DVertex v)
{
	if (!v.IsNormalized())
		v.Normalize();
	return v;
}

CVornicBoundingBox Transformed(CVornicBoundingBox box, const CVornicMatrix& matrix)
{
	box.ModifyByTransform(matrix);
	return box;
}
} // namespace

// Looks along +Y from four times the longest side away, with no zoom. A cube from 0 to 2 has its
// centre at (1,1,1) and puts the eye at (1,-7,1).
CVornicBasicCamera CVornicBasicCamera::CreatePerspectiveView(CVornicBoundingBox box)
{
	if (!box.IsValid() || box.Max() < box.Min())
		box = UnitBox();
	const double longest = box.LongestDimensionLength();
	const CVornic3DVertex centre = box.Center();
	const CVornic3DVertex eye(centre.X(), centre.Y() - 4.0 * longest, centre.Z());
	CVornicBasicCamera camera;
	camera.SetLookAtAndPositionFromLookAtTarget(centre, eye, true);
	camera.SetCameraType(eCameraType_PERSPECTIVE);
	camera.SetAspectRatio(kDefaultAspect);
	camera.SetFOV(45.0);
	camera.m_projection.ClearMatrixForm();
	return camera;
}

CVornicBasicCamera CVornicBasicCamera::CreateStandardView(CVornicBoundingBox box, CVornic3DVertex direction, CVornic3DVertex up,
	bool perspective, double aspectRatio, double fov)
{
	if (!box.IsValid() || box.Max() < box.Min())
		box = UnitBox();
	CVornicBasicCamera camera;
	// Must come before the look-at call, which builds the frame from the camera's current up
	// vector.
	camera.SetCamUp(Normalised(up));
	const CVornic3DVertex centre = box.Center();
	camera.SetLookAtAndPositionFromLookAtTarget(centre, centre - direction, true);
	camera.SetAspectRatio(aspectRatio);
	camera.m_projection.ClearMatrixForm();
	if (perspective)
	{
		camera.SetCameraType(eCameraType_PERSPECTIVE);
		camera.SetFOV(fov);
	}
	else
	{
		camera.SetCameraType(eCameraType_PARALLEL);
		const double longest = box.LongestDimensionLength();
		// Only the proportions of this window matter when the zoom below runs, since it keeps
		// width / height and replaces the size.
		camera.m_projection.SetParallelCameraWindow(CVornicRect(longest, -longest * aspectRatio, -longest, longest * aspectRatio));
	}
	// Sets the final distance. For a box without extent it returns early, and the eye stays at
	// centre - direction.
	camera.ZoomToFit(box, CVornicMatrix());
	return camera;
}

// With Z as up axis and X as side axis this looks along -Z with +Y at the top of the picture, as Z
// ^ X = Y.
CVornicBasicCamera CVornicBasicCamera::CreateTopView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis,
	CVornic3DVertex sideAxis, double aspectRatio, double fov)
{
	return CreateStandardView(box, upAxis * -1.0, upAxis ^ sideAxis, perspective, aspectRatio, fov);
}

// Looks the opposite way to the top view and also flips the up vector, so with the same axes -Y is
// at the top.
CVornicBasicCamera CVornicBasicCamera::CreateBottomView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis,
	CVornic3DVertex sideAxis, double aspectRatio, double fov)
{
	return CreateStandardView(box, upAxis, (upAxis ^ sideAxis) * -1.0, perspective, aspectRatio, fov);
}

// Looks along the side axis, so the eye sits on its negative side; the right view is the reverse.
CVornicBasicCamera CVornicBasicCamera::CreateLeftView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis,
	CVornic3DVertex sideAxis, double aspectRatio, double fov)
{
	return CreateStandardView(box, sideAxis, upAxis, perspective, aspectRatio, fov);
}

CVornicBasicCamera CVornicBasicCamera::CreateRightView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis,
	CVornic3DVertex sideAxis, double aspectRatio, double fov)
{
	return CreateStandardView(box, sideAxis * -1.0, upAxis, perspective, aspectRatio, fov);
}

// With Z up and X sideways the direction is +Y and the eye is on the -Y side; the back view is the
// reverse.
CVornicBasicCamera CVornicBasicCamera::CreateFrontView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis,
	CVornic3DVertex sideAxis, double aspectRatio, double fov)
{
	return CreateStandardView(box, upAxis ^ sideAxis, upAxis, perspective, aspectRatio, fov);
}

CVornicBasicCamera CVornicBasicCamera::CreateBackView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis,
	CVornic3DVertex sideAxis, double aspectRatio, double fov)
{
	return CreateStandardView(box, (upAxis ^ sideAxis) * -1.0, upAxis, perspective, aspectRatio, fov);
}

CVornicBasicCamera CVornicBasicCamera::CreateIsoView(CVornicBoundingBox box, bool perspective, CVornic3DVertex upAxis,
	CVornic3DVertex sideAxis, double aspectRatio, double fov)
{
	// With Z up and X sideways this is (-0.577, 0.577, -0.577), so the eye lies towards +X, -Y and
	// +Z from the centre.
	const CVornic3DVertex direction = sideAxis * -kIsoWeight - upAxis * kIsoWeight + (upAxis ^ sideAxis) * kIsoWeight;
	return CreateStandardView(box, direction, upAxis, perspective, aspectRatio, fov);
}

CVornicBasicCamera CVornicBasicCamera::CreateBestView(CVornicBoundingBox box)
{
	if (!box.IsValid())
		box = UnitBox();
	const double longest = box.LongestDimensionLength();
	const CVornic3DVertex centre = box.Center();
	// A cube from 0 to 2 puts the eye at (1,1,5); the window below is then 4 high, twice the
	// longest side.
	const CVornic3DVertex eye(centre.X(), centre.Y(), centre.Z() + 2.0 * longest);
	CVornicBasicCamera camera;
	camera.SetLookAtAndPositionFromLookAtTarget(centre, eye, false);
	// Set after the look-at call, so +Y replaces whatever up vector that call left; it is
	// perpendicular to the line of sight along -Z.
	camera.SetCamUp(CVornic3DVertex(0, 1, 0));
	camera.SetCameraType(eCameraType_PARALLEL);
	camera.SetAspectRatio(kDefaultAspect);
	camera.m_projection.SetParallelCameraWindow(CVornicRect(longest, -kDefaultAspect * longest, -longest, kDefaultAspect * longest));
	camera.m_projection.ClearMatrixForm();
	return camera;
}

// Picks the method by camera type. A perspective camera gets the two-pass fit only while its
// projection has a valid matrix form, otherwise the estimate from the field of view. The size test
// is here and not in the methods it calls, so a direct call to them goes without it.
void CVornicBasicCamera::ZoomToFit(CVornicBoundingBox box, CVornicMatrix matrix)
{
	if (box.Min() >= box.Max())
		return;
	if (CameraType() == eCameraType_PARALLEL)
		ZoomParallelCameraToFit(box, matrix);
	else if (CameraType() == eCameraType_PERSPECTIVE)
	{
		if (m_projection.IsMatrixFormValid())
			ZoomPerspectiveCameraToFit(box, matrix);
		else
			ZoomToApproximatlyFit(box, matrix);
	}
}

void CVornicBasicCamera::ZoomParallelCameraToFit(CVornicBoundingBox box, CVornicMatrix matrix)
{
	ZoomToApproximatlyFit(box, matrix);
}

// Keeps the direction and puts the box centre on the line of sight. A parallel camera is fitted by
// resizing its window, a perspective one by choosing the distance.
void CVornicBasicCamera::ZoomToApproximatlyFit(CVornicBoundingBox box, CVornicMatrix matrix)
{
	const CVornicBoundingBox world = Transformed(box, matrix);
	const CVornic3DVertex centre = world.Center();
	const double t = HalfFovTangent(FOV());
	const CVornic3DVertex direction = CamDir();
	const CVornic3DVertex up = CamUp();
	CVornic3DVertex right = direction ^ up;
	right.Normalize();
	double distance = 0.0;

	if (CameraType() == eCameraType_PARALLEL)
	{
		const double width = m_projection.ParallelCameraWindow().Right() - m_projection.ParallelCameraWindow().Left();
		const double height = m_projection.ParallelCameraWindow().Top() - m_projection.ParallelCameraWindow().Bottom();
		const double aspect = height > 1e-9 ? width / height : 1.0;
		// The up vector is made perpendicular to the direction, unless the two are almost
		// parallel, when the cross product has no usable length.
		CVornic3DVertex u = up;
		if (std::fabs(direction * up) < 0.999999999)
			u = right ^ direction;
		const CVornic3DVertex target = LookAt();
		double x = 0.0;
		double y = 0.0;
		for (int k = 0; k < 8; ++k)
		{
			const CVornic3DVertex offset = world.Corner(k) - target;
			x = std::max(x, std::fabs(offset * right));
			y = std::max(y, std::fabs(offset * u));
		}
		// Grows the tighter side so that both extents fit at the old ratio. At aspect 2, x = 3 and
		// y = 2 give half sizes 4 by 2, while x = 6 and y = 2 give 6 by 3.
		const double halfHeight = x < aspect * y ? y : x / aspect;
		const double halfWidth = std::max(aspect * y, x);
		m_projection.SetParallelCameraWindow(CVornicRect(halfHeight, -halfWidth, -halfHeight, halfWidth));
		// Distance does not change the size in a parallel view. This value is where a perspective
		// camera of the same angle would see the same height, matching
		// ConvertParallelToPerspective.
		distance = halfHeight / t;
	}
	else
	{
		const double radius = world.Radius();
		const CVornic3DVertex eye = Position();
		const double toCentre = (centre - eye).Length();
		// Starts beyond the depth any corner can have, so the loop replaces it with a real corner.
		double nearestDepth = 2.0 * radius + toCentre;
		CVornic3DVertex nearest = centre;
		const CVornic3DVertex first = world.Corner(0);
		// Starting at 0 is right because the ranges are measured from corner 0, whose own offset
		// is 0.
		double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
		for (int k = 0; k < 8; ++k)
		{
			const CVornic3DVertex corner = world.Corner(k);
			const double depth = (corner - eye) * direction;
			if (depth < nearestDepth)
			{
				nearestDepth = depth;
				nearest = corner;
			}
			const double px = (corner - first) * right;
			const double py = (corner - first) * up;
			minX = std::min(minX, px);
			maxX = std::max(maxX, px);
			minY = std::min(minY, py);
			maxY = std::max(maxY, py);
		}
		const double extentX = maxX - minX;
		const double extentY = maxY - minY;
		// The first term makes the larger extent fill the view at the nearest corner's depth, the
		// second adds the depth from there to the centre. A cube of side 2 seen face on, with t =
		// 1 and aspect 1, gives 1 + 1 = 2, so its front face just fills the view.
		distance = std::max(extentY, extentX / AspectRatio()) * 0.5 / t + (centre - nearest) * direction;
	}

	m_view.SetPosition(centre - direction * distance);
	// Stored along with the new eye so that LookAt yields the box centre.
	m_targetDistance = distance;
	m_projection.ClearMatrixForm();
}

// Measures the box through the real projection matrix and corrects distance and centring from the
// result. The direction and the projection stay unchanged.
void CVornicBasicCamera::ZoomPerspectiveCameraToFit(CVornicBoundingBox box, CVornicMatrix matrix)
{
	const CVornicMatrix projection = m_projection.Matrix();
	const CVornicMatrix view = m_view.Matrix();
	const CVornic3DVertex startEye = Position();
	const CVornic3DVertex direction = CamDir();
	const CVornic3DVertex up = CamUp();
	CVornic3DVertex right = direction ^ up;
	right.Normalize();
	const double t = HalfFovTangent(FOV());

	const CVornicBoundingBox world = Transformed(box, matrix);
	const double diagonal = (world.Max() - world.Min()).Length();
	const CVornic3DVertex centre = world.Center();
	// First guess from the box diagonal: a diagonal of 4 with t = 1 gives 2 + 2 = 4, which leaves
	// room for the sphere around the box.
	double distance = diagonal / 2.0 / t + diagonal / 2.0;

	// The box as the renderer would project it with the eye moved to eye.
	auto project = [&](const CVornic3DVertex& eye) {
		const CVornic3DVertex shift = eye - startEye;
		CVornicBoundingBox b = Transformed(box, matrix);
		// Shifts the box the opposite way instead of moving the camera, so the view matrix taken
		// at startEye can be used for each trial eye. The shift is in world space and must come
		// before the view.
		b.ModifyByTransform(CVornicMatrix::CreateTranslation(-shift.X(), -shift.Y(), -shift.Z()));
		b.ModifyByTransform(view);
		b.ModifyByTransform(projection);
		return b;
	};

	CVornic3DVertex candidate = startEye;
	// Projected size is not exactly inversely proportional to distance for a box with depth, so
	// the second pass refines the first. Only distance carries over; candidate is rebuilt.
	for (int pass = 0; pass < 2; ++pass)
	{
		CVornic3DVertex eye = centre - direction * distance;
		const CVornicBoundingBox first = project(eye);
		// Half the larger projected extent, so 1 means the box fills a range from -1 to 1. A
		// spread of 0.5 at distance 8 brings the eye in to 4.
		const double spread = std::max(first.Max().X() - first.Min().X(), first.Max().Y() - first.Min().Y()) / 2.0;
		distance *= spread;

		eye = centre - direction * distance;
		const CVornic3DVertex offCentre = project(eye).Center();
		// Turns the projected offset of the centre into a sideways move: half the view is t *
		// distance high and AspectRatio() times that wide. An offset of 0.1 in X at aspect 1.5, t
		// = 1 and distance 10 moves the eye 1.5 to the right.
		candidate = eye + right * (offCentre.X() * AspectRatio() * t * distance) + up * (offCentre.Y() * t * distance);
	}
	m_view.SetPosition(candidate);
	m_targetDistance = distance;
}

void CVornicBasicCamera::ZoomToFit(std::vector<CVornicNodePath>& paths)
{
	// The combined box goes in with the identity, so it is taken as world coordinates.
	ZoomToFit(CVornicNodePath::ComputeOverAllBoundingBox(paths), CVornicMatrix());
}

void CVornicBasicCamera::ZoomToApproximatlyFit(std::vector<CVornicNodePath>& paths)
{
	ZoomToApproximatlyFit(CVornicNodePath::ComputeOverAllBoundingBox(paths), CVornicMatrix());
}

// Fits the last node of the path, its box placed by the transform of the whole path. An empty path
// or a null last node leaves the camera alone.
void CVornicBasicCamera::ZoomToFit(CVornicNodePath path)
{
	if (path.IsEmpty() || path.Nodes().back() == nullptr)
		return;
	const CVornicMatrix matrix = CVornicSceneNode::ComputeNodePathFinalTransform(path.Nodes());
	ZoomToFit(path.Nodes().back()->BoundingBox(false, 0), matrix);
}

void CVornicBasicCamera::ZoomToFit(CVornicDocument* document, CVornicMatrix* matrix)
{
	if (document == nullptr)
		return;
	ZoomToFit(document->BoundingBox(0), matrix != nullptr ? *matrix : CVornicMatrix());
}

void CVornicBasicCamera::FixParallelCameraPosition(CVornicBoundingBox box)
{
	if (CameraType() != eCameraType_PARALLEL)
		return;
	// Read before the eye moves, so the distance set below keeps the same target.
	const CVornic3DVertex target = LookAt();
	const CVornic3DVertex centre = box.Center();
	const double radius = box.Radius();
	const CVornic3DVertex eye = Position();
	if (radius > (eye - centre).Length())
	{
		// One step is enough: with radius 5 and the eye 3 from the centre, moving back 10 leaves
		// it at least 7 away, outside the sphere. The window is untouched, so the scale of the
		// picture stays.
		const CVornic3DVertex moved = eye - CamDir() * (2.0 * radius);
		m_view.SetPosition(moved);
		m_targetDistance = (moved - target).Length();
	}
}

} // namespace Vornic
