/*
 * Implements a camera as a scene node: its pose lives in the node's local transform, while
 * projection, target distance and depth of field are members. Most changes of view follow one
 * path: ComputeBasicCamera takes a free-standing camera in world space, that object does the
 * geometry, and LoadBasicCamera writes the result back through LoadViewMatrix. Zooming first
 * measures a bounding box with the camera hidden. Reading and writing depend on the archive's
 * version, and the two must keep the same field order.
 */
#include "VornicCamera.h"

#include "VornicPlane.h"

#include "VornicArchiveBase.h"
#include "VornicBasicSceneState.h"
#include "VornicBoundingBox.h"
#include "VornicDocument.h"
#include "VornicNodePath.h"
#include "VornicTransform.h"

#include <cmath>

namespace Vornic
{

namespace
{
// Archive versions at which the layout changes. kFrameLayout is the last version with the old
// layout and is compared with <=; the others are the first versions that hold their field and are
// compared with >=.
constexpr unsigned int kFrameLayout = 10010;
constexpr unsigned int kDepthOfField = 10065;
constexpr unsigned int kVRFlag = 12006;
constexpr unsigned int k360Data = 12200;

// The translation sits in the fourth column, as points are multiplied from the right.
CVornic3DVertex Origin(const CVornicMatrix& m)
{
	return CVornic3DVertex(m.M(0, 3), m.M(1, 3), m.M(2, 3));
}
} // namespace

CVornicCamera::CVornicCamera()
	: CVornicSceneNode(true)
{
}

CVornicCamera::~CVornicCamera()
{
	// The scene state is this camera's own copy, made in SetSceneState.
	delete m_sceneState;
}

CVornicString CVornicCamera::EntityTypeName()
{
	return CVornicString(L"Camera");
}

CVornicCamera* CVornicCamera::Create(CVornicDocument* document)
{
	auto* camera = new CVornicCamera();
	// Storing comes before the tests below, which go by the camera's document and its index there.
	camera->Store(document);
	// The default camera (index 0) and cameras read from a file get no transform of their own.
	if (!CVornicEntity::IsLibraryReadingSimFile() && camera->Document() != nullptr && camera->ID().Index() != 0)
	{
		CVornicTransform* transform = CVornicTransform::Create(camera->Document());
		camera->SetLocalTransform(transform);
		// Starts from the pose of a default basic camera, so the new node has a defined view
		// before anyone moves it.
		transform->LoadMatrix(CVornicBasicCamera().ComputeLocalToWorld());
		camera->m_targetDistance = 1.0;
	}
	if (camera->Document() != nullptr)
		camera->Document()->SetActiveCamera(camera);
	return camera;
}

CVornicCamera* CVornicCamera::CreateDirectCopy(CVornicDocument* document, bool) const
{
	// Going through Create means that the copy also becomes the document's active camera.
	CVornicCamera* copy = Create(document);
	copy->m_projection = m_projection;
	copy->m_targetDistance = m_targetDistance;
	copy->m_dofEnabled = m_dofEnabled;
	copy->m_dofDistance = m_dofDistance;
	copy->m_dofFieldStop = m_dofFieldStop;
	copy->m_vrCamera = m_vrCamera;
	copy->SetName(Name());
	// The viewer's camera settings go over into the copy's unnamed group.
	const CVornicString unnamed;
	const CVornicString orientation(L"ApplyOrientation");
	// For this setting only the presence of the name is carried over; the two settings below go
	// over with their values.
	if (MetaData().IsName(orientation, unnamed))
		copy->MetaData().SetValue(CVornicString(), orientation, unnamed, CVornicString());
	for (const wchar_t* name : {L"VisibleBehindWalls", L"VRTeleportCamera"})
	{
		CVornicString value;
		if (MetaData().GetValueFromAll(value, CVornicString(name)))
			copy->MetaData().SetValue(value, CVornicString(name), unnamed, CVornicString());
	}
	return copy;
}

CVornicViewMatrix CVornicCamera::ViewMatrix() const
{
	CVornicViewMatrix view;
	view.ComputeFromLocalToWorldMatrix(LocalToWorldMatrix(true));
	return view;
}

CVornic3DVertex CVornicCamera::Position() const
{
	return Origin(LocalToWorldMatrix(true));
}

CVornic3DVertex CVornicCamera::CamDir() const
{
	return ComputeBasicCamera().CamDir();
}

CVornic3DVertex CVornicCamera::CamUp() const
{
	return ComputeBasicCamera().CamUp();
}

// The target is not stored but derived: a camera at (0, 0, 5) looking along (0, 0, -1) with
// distance 5 looks at the origin. Moving the node therefore moves its target as well.
CVornic3DVertex CVornicCamera::LookAt() const
{
	return Position() + CamDir() * m_targetDistance;
}

void CVornicCamera::SetDOF(bool enabled, double distance, double fieldStop)
{
	m_dofEnabled = enabled;
	m_dofDistance = distance;
	m_dofFieldStop = fieldStop;
}

namespace
{
// Multiplies the point by the full 4x4 matrix and divides by the fourth component, which a
// perspective inverse needs. A result of (4, 2, 6) with fourth component 2 becomes (2, 1, 3); a
// zero is left undivided.
CVornic3DVertex Homogeneous(const CVornicMatrix& m, double x, double y, double z)
{
	double out[4];
	for (int r = 0; r < 4; ++r)
		out[r] = m.M(r, 0) * x + m.M(r, 1) * y + m.M(r, 2) * z + m.M(r, 3);
	if (out[3] != 0.0 && out[3] != 1.0)
		return CVornic3DVertex(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
	return CVornic3DVertex(out[0], out[1], out[2]);
}
} // namespace

// Builds two points on the line of sight through x and y, takes them to world space and intersects
// their line with the plane. Both coordinates run from -1 to 1 over the window, with 0 in the
// middle. The result is false when the plane reports no intersection.
bool CVornicCamera::ProjectScreenPointOnto3DScene(CVornic3DVertex& point, double x, double y, const CVornicPlane& plane)
{
	CVornicViewMatrix frame;
	frame.ComputeFromLocalToWorldMatrix(LocalToWorldMatrix(true));
	const CVornicMatrix toWorld = frame.ComputeLocalToWorld();
	// Two points of the ray in the camera's own frame (looking along -z).
	CVornic3DVertex nearPoint;
	CVornic3DVertex farPoint;
	CVornicMatrix unproject;
	// An explicit projection matrix comes first; if it has no inverse, the parameters of the
	// camera type are used instead.
	if (m_projection.IsMatrixFormValid() && m_projection.Matrix().TryInverse(unproject))
	{
		nearPoint = Homogeneous(unproject, x, y, -1.0);
		farPoint = Homogeneous(unproject, x, y, 1.0);
	}
	else if (m_projection.CameraType() == eCameraType_PARALLEL)
	{
		const CVornicRect window = m_projection.ParallelCameraWindow();
		// Maps -1 to 1 onto the window's edges: with left -2 and right 6, x = 0 gives 2. Both
		// points share cx and cy, so the lines of sight are parallel.
		const double cx = window.Left() + (x + 1.0) / 2.0 * (window.Right() - window.Left());
		const double cy = window.Bottom() + (y + 1.0) / 2.0 * (window.Top() - window.Bottom());
		nearPoint = CVornic3DVertex(cx, cy, 0.0);
		farPoint = CVornic3DVertex(cx, cy, -1.0);
	}
	else
	{
		// FOV is the full vertical angle in degrees. At 90 degrees half is 1, so with an aspect
		// ratio of 1.5 the right edge lies at 1.5, one unit in front of the eye. The near point
		// stays at the eye.
		const double half = std::tan(m_projection.FOV() * 3.141592653589793 / 180.0 / 2.0);
		farPoint = CVornic3DVertex(x * half * m_projection.AspectRatio(), y * half, -1.0);
	}
	const CVornic3DVertex a = Homogeneous(toWorld, nearPoint.X(), nearPoint.Y(), nearPoint.Z());
	const CVornic3DVertex b = Homogeneous(toWorld, farPoint.X(), farPoint.Y(), farPoint.Z());
	return plane.IntersectLine(a, b, &point);
}

// The result is a separate object in world space; a new pose set on it reaches this node only
// through LoadBasicCamera.
CVornicBasicCamera CVornicCamera::ComputeBasicCamera() const
{
	CVornicBasicCamera camera(LocalToWorldMatrix(true), m_targetDistance, &m_projection);
	camera.SetDOF(m_dofEnabled, m_dofDistance, m_dofFieldStop);
	return camera;
}

void CVornicCamera::LoadViewMatrix(const CVornicViewMatrix& view, double targetDistance)
{
	const CVornicMatrix world = view.ComputeLocalToWorld();
	CVornicTransform* transform = LocalTransform();
	// Without a local transform there is nowhere to put the pose, so the target distance stays as
	// it was too.
	if (transform == nullptr)
		return;
	// LocalToWorldMatrix(false) leaves out the camera's own transform, so its inverse turns the
	// wanted world pose into one relative to the parents. If they shift by 10 along x and the
	// camera is to stand at 12, the local shift becomes 2.
	transform->LoadMatrix(LocalToWorldMatrix(false).Inverse() * world);
	m_targetDistance = targetDistance;
}

void CVornicCamera::LoadBasicCamera(const CVornicBasicCamera& camera, bool withProjection)
{
	LoadViewMatrix(camera.ViewMatrix(), camera.DistanceFromTarget());
	// Callers that only turn the camera pass false, which keeps the projection; the depth of field
	// settings are taken over either way.
	if (withProjection)
		m_projection = camera.ProjectionMatrix();
	m_dofEnabled = camera.DOFIsEnabled();
	m_dofDistance = camera.DOF();
	m_dofFieldStop = camera.DOFFStop();
}

void CVornicCamera::ReComputeParallelWindowFromPerspectiveValues()
{
	CVornicBasicCamera camera = ComputeBasicCamera();
	camera.ReComputeParallelWindowFromPerspectiveValues();
	LoadBasicCamera(camera, true);
}

void CVornicCamera::ConvertPerspectiveToParallel()
{
	if (CameraType() == eCameraType_PARALLEL)
		return;
	// The window has to be computed while the perspective values still describe the view; only
	// then is the type switched. A camera that is already parallel returns above and keeps its
	// window.
	ReComputeParallelWindowFromPerspectiveValues();
	SetCameraType(eCameraType_PARALLEL);
}

void CVornicCamera::ConvertParallelToPerspective(double fov)
{
	if (CameraType() == eCameraType_PERSPECTIVE)
		return;
	CVornicBasicCamera camera = ComputeBasicCamera();
	camera.ConvertParallelToPerspective(fov);
	LoadBasicCamera(camera, true);
}

void CVornicCamera::RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex direction, CVornic3DVertex up)
{
	CVornicBasicCamera camera = ComputeBasicCamera();
	camera.RotateAroundLookAtTargetToSetCameraDirectionsTo(direction, up);
	LoadBasicCamera(camera, false);
}

void CVornicCamera::ZoomToFit(CVornicBoundingBox box, CVornicMatrix matrix)
{
	// A box without extent gives nothing to fit, so the view stays as it is.
	if (box.Min() >= box.Max())
		return;
	CVornicBasicCamera camera = ComputeBasicCamera();
	camera.ZoomToFit(box, matrix);
	LoadBasicCamera(camera, true);
}

namespace
{
// Runs measure with the camera hidden, and shows the camera again only when it was shown before.
template <typename Measure>
void WhileHidden(CVornicCamera& camera, const Measure& measure)
{
	const bool wasHidden = camera.IsHidden();
	camera.Hide();
	measure();
	if (!wasHidden)
		camera.UnHide();
}
} // namespace

void CVornicCamera::ZoomToFit(const std::vector<CVornicNodePath>& paths)
{
	CVornicBoundingBox box;
	// The camera lists a box of its own in ListBoundingBoxes; hiding it keeps that box out of the
	// measurement.
	WhileHidden(*this, [&] { box = CVornicNodePath::ComputeOverAllBoundingBox(paths); });
	ZoomToFit(box, CVornicMatrix());
}

void CVornicCamera::ZoomToFit(CVornicNodePath path)
{
	// The empty test comes first because back() must not be called on an empty list.
	if (path.IsEmpty() || path.Nodes().back() == nullptr)
		return;
	CVornicBoundingBox box;
	CVornicMatrix matrix;
	WhileHidden(*this, [&] {
		// The last node's box is measured apart from the path, so the path's combined transform
		// goes along with it to the fit.
		matrix = CVornicSceneNode::ComputeNodePathFinalTransform(path.Nodes());
		box = path.Nodes().back()->BoundingBox(false, 0);
	});
	ZoomToFit(box, matrix);
}

void CVornicCamera::ZoomToFit(CVornicDocument* document, CVornicMatrix* matrix)
{
	CVornicBoundingBox box;
	WhileHidden(*this, [&] {
		if (document != nullptr)
			box = document->BoundingBox(0);
	});
	// A null matrix means that no extra transform was asked for; a null document leaves the view
	// unchanged.
	if (document != nullptr)
		ZoomToFit(box, matrix != nullptr ? *matrix : CVornicMatrix());
}

void CVornicCamera::ShowTopView()
{
	// The standard views turn around the current target and treat +Z as up. Looking straight down
	// or up, Z would be parallel to the view direction, so +Y serves as the up direction there.
	RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex(0, 0, -1), CVornic3DVertex(0, 1, 0));
}

void CVornicCamera::ShowBottomView()
{
	RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex(0, 0, 1), CVornic3DVertex(0, 1, 0));
}

void CVornicCamera::ShowLeftView()
{
	RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 0, 1));
}

void CVornicCamera::ShowRightView()
{
	RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex(-1, 0, 0), CVornic3DVertex(0, 0, 1));
}

void CVornicCamera::ShowFrontView()
{
	RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 0, 1));
}

void CVornicCamera::ShowBackView()
{
	RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex(0, -1, 0), CVornic3DVertex(0, 0, 1));
}

void CVornicCamera::ShowIsometricView()
{
	// Looks from the +X, -Y, +Z side of the target down towards it.
	RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex(-1, 1, -1), CVornic3DVertex(-1, 1, 1));
}

void CVornicCamera::ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int flags)
{
	CVornicSceneNode::ListBoundingBoxes(boxes, flags);
	// Bit 2 of flags leaves out the camera's own box, while boxes listed by the base class stay.
	if ((flags & 2) != 0 || IsNonRenderableGeometryHidden())
		return;
	// A VR camera takes a box one unit wide and two high, reaching 1.9 below its origin; an
	// ordinary one only a cube of 0.002. The casts keep the float-rounded values, which differ
	// slightly from the double literals.
	CVornicBoundingBox box = m_vrCamera ? CVornicBoundingBox(CVornic3DVertex(-0.5, static_cast<double>(-1.9f), -0.5), CVornic3DVertex(0.5, static_cast<double>(0.1f), 0.5))
										: CVornicBoundingBox(CVornic3DVertex(-0.001, -0.001, -0.001), CVornic3DVertex(0.001, 0.001, 0.001));
	box.MarkAsValid(true);
	boxes.push_back(box);
}

// Joins three ranges under one index: n members of the base node, m of the projection, then three
// for depth of field. With n = 10 and m = 8 the total is 21 and the last three are 18, 19 and 20.
// A further member needs a new index and a larger count in the query branch.
void* CVornicCamera::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool validate)
{
	enumDataMemberType baseType = type;
	CVornicString baseName;
	// The base count is asked for on every call, because the count field may hold the total from
	// an earlier query. Local variables take the outputs so that the caller's type and name stay
	// untouched.
	CVornicSceneNode::DataMemberSearch(kCountQuery, baseType, baseName, false);
	const int n = MemberCountField();
	static const int m = CVornicProjectionMatrix().DataMembersCount();
	if (index == kCountQuery)
	{
		SetMemberCountField(n + m + 3);
		return nullptr;
	}
	if (index < n)
		return CVornicSceneNode::DataMemberSearch(index, type, name, validate);
	if (index < n + m)
		return m_projection.DataMember(index - n, &type, &name, validate);
	if (index == n + m)
	{
		type = eDataMemberType_Bool;
		name = CVornicString(L"Enable DOF ( Depth of field )");
		return &m_dofEnabled;
	}
	if (index == n + m + 1)
	{
		type = eDataMemberType_Distance;
		name = CVornicString(L"DOF ( Depth of field )");
		// Validation corrects the stored member itself: a negative distance becomes 0 before its
		// address is handed out.
		if (validate && m_dofDistance < 0)
			m_dofDistance = 0;
		return &m_dofDistance;
	}
	if (index == n + m + 2)
	{
		type = eDataMemberType_Double;
		name = CVornicString(L"DOF field stop");
		if (validate && m_dofFieldStop < 0)
			m_dofFieldStop = 0;
		return &m_dofFieldStop;
	}
	return nullptr;
}

void CVornicCamera::ComputeBasicSceneState(CVornicBasicSceneState& state) const
{
	if (m_sceneState != nullptr)
	{
		state = *m_sceneState;
		// The node may have moved since the state was stored, so the stored camera is replaced by
		// the present one.
		state.m_camera = ComputeBasicCamera();
		return;
	}
	CVornicBasicSceneState fresh;
	fresh.m_camera = ComputeBasicCamera();
	fresh.m_name = Name();
	fresh.m_value1 = 0;
	fresh.m_flag2 = true;
	fresh.m_flag1 = false;
	fresh.m_flags3to6[0] = false;
	state = fresh;
}

void CVornicCamera::SetSceneState(CVornicBasicSceneState& state)
{
	delete m_sceneState;
	// Keeps a private copy, so later changes to the caller's state have no effect here.
	m_sceneState = new CVornicBasicSceneState(state);
	LoadBasicCamera(state.m_camera, true);
}

bool CVornicCamera::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicSceneNode::WriteIntoArchive(archive) || !archive->WriteDouble(m_targetDistance) || !m_projection.WriteIntoArchive(archive) ||
		!archive->WriteBool(m_dofEnabled) || !archive->WriteDouble(m_dofDistance) || !archive->WriteDouble(m_dofFieldStop))
		return false;
	// Later fields are written only for versions that know them: 12100 gets the VR flag but not
	// m_360, and 12200 gets both.
	if (archive->Version() >= kVRFlag && !archive->WriteBool(m_vrCamera))
		return false;
	return archive->Version() < k360Data || archive->ReadWrite(m_360);
}

bool CVornicCamera::ReadFromArchive(CVornicArchiveBase* archive)
{
	// The gates read the version of the archive being read, not the container's version of the last
	// scene file read: in a file read the two are equal, and an undo or memory archive carries the
	// version of the code that wrote it.
	const unsigned int version = archive->Version();
	// The old layout describes the view by up, position and target instead of a node transform, so
	// only the entity part of the base is read and the pose is rebuilt below.
	if (version <= kFrameLayout)
	{
		if (!CVornicEntity::ReadFromArchive(archive))
			return false;
		CVornic3DVertex up, position, target;
		double window[4];
		double aspect = 0, fov = 0;
		unsigned int type = 0;
		if (!up.ReadFromArchive(archive) || !position.ReadFromArchive(archive) || !target.ReadFromArchive(archive))
			return false;
		for (double& value : window)
			if (!archive->ReadDouble(&value))
				return false;
		if (!archive->ReadDouble(&aspect) || !archive->ReadDouble(&fov) || !archive->ReadInt(&type))
			return false;
		CVornicBasicCamera camera;
		camera.SetLookAtAndPositionFromLookAtTarget(target, position, false);
		camera.SetCamUp(up);
		// The four values are stored in another order than the rectangle's constructor takes them,
		// hence the mixed indices.
		camera.ProjectionReference().SetParallelCameraWindow(CVornicRect(window[2], window[0], window[3], window[1]));
		camera.SetAspectRatio(aspect);
		camera.SetFOV(fov);
		camera.SetCameraType(static_cast<enumCameraType>(static_cast<int>(type)));
		// Create makes no transform while a file is being read, so the old layout has to supply
		// one here.
		CVornicTransform* transform = CVornicTransform::Create(Document());
		SetLocalTransform(transform);
		transform->LoadMatrix(camera.ComputeLocalToWorld());
		m_projection = camera.ProjectionMatrix();
		m_targetDistance = camera.DistanceFromTarget();
	}
	else if (!CVornicSceneNode::ReadFromArchive(archive) || !archive->ReadDouble(&m_targetDistance) || !m_projection.ReadFromArchive(archive))
		return false;
	// Archives from before this version leave the depth of field members at the values they had.
	if (version >= kDepthOfField &&
		(!archive->ReadBool(&m_dofEnabled) || !archive->ReadDouble(&m_dofDistance) || !archive->ReadDouble(&m_dofFieldStop)))
		return false;
	if (version >= kVRFlag && !archive->ReadBool(&m_vrCamera))
		return false;
	return version < k360Data || archive->ReadWrite(m_360);
}

} // namespace Vornic
