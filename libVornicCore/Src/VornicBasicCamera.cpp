/*
 * Holds a camera as a view frame, a projection and a target distance, and edits, converts,
 * transforms, archives and parses it. The target is not stored but derived from eye, direction and
 * distance, so code here that moves the eye and must keep the target reads LookAt first and
 * updates the distance afterwards. Window rectangles are built in the order top, left, bottom,
 * right. Loading accepts two layouts chosen by archive version, while saving writes only the newer
 * one.
 */
#include "VornicBasicCamera.h"

#include "VornicDictionary.h"
#include "VornicTransform.h"

#include "VornicArchiveBase.h"

#include <cmath>

namespace Vornic
{

namespace
{
constexpr double kPi = 3.141592653589793;
// The last version with the flat layout: the test is strict, so 10010 still reads the old form and
// 10011 the new one.
constexpr unsigned int kFrameLayout = 10010;
constexpr unsigned int kDepthOfField = 10065;

// Takes degrees. For 90 the result is tan 45° = 1, so half the visible height equals the distance.
double HalfAngleTan(double fov)
{
	return std::tan(fov * kPi / 180.0 / 2.0);
}

CVornic3DVertex TransformPoint(const CVornicMatrix& m, const CVornic3DVertex& p)
{
	CVornic3DVertex q(p);
	q.ModifyByTransform(m);
	return q;
}
} // namespace

CVornicBasicCamera::CVornicBasicCamera() = default;

CVornicBasicCamera::CVornicBasicCamera(const CVornicMatrix& localToWorld, double targetDistance, const CVornicProjectionMatrix* projection)
	: m_targetDistance(targetDistance)
{
	m_view.ComputeFromLocalToWorldMatrix(localToWorld);
	if (projection != nullptr)
		m_projection = *projection;
}

// The base is default-built, so its state is not taken from other. A new field has to be added
// both here and in operator=.
CVornicBasicCamera::CVornicBasicCamera(const CVornicBasicCamera& other)
	: CVornicReferenced(), m_view(other.m_view), m_projection(other.m_projection), m_targetDistance(other.m_targetDistance),
	  m_dofEnabled(other.m_dofEnabled), m_dofDistance(other.m_dofDistance), m_dofFStop(other.m_dofFStop)
{
}

CVornicBasicCamera& CVornicBasicCamera::operator=(const CVornicBasicCamera& other)
{
	if (this != &other)
	{
		m_view = other.m_view;
		m_projection = other.m_projection;
		m_targetDistance = other.m_targetDistance;
		m_dofEnabled = other.m_dofEnabled;
		m_dofDistance = other.m_dofDistance;
		m_dofFStop = other.m_dofFStop;
	}
	return *this;
}

CVornicBasicCamera::~CVornicBasicCamera() = default;

// The current up vector goes into the new frame, so a caller wanting another one sets it before
// this call.
void CVornicBasicCamera::SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex target, CVornic3DVertex position, bool keepUpPerpendicular)
{
	m_targetDistance = (target - position).Length();
	m_view.ComputeFromLookAtValues(position, m_view.CamUp(), target, keepUpPerpendicular);
}

void CVornicBasicCamera::SetLookAtAndPositionFromDir(CVornic3DVertex direction, CVornic3DVertex position, double targetDistance)
{
	m_view.SetDir(direction);
	m_view.SetPosition(position);
	m_targetDistance = targetDistance;
}

// The target distance fixes the pivot and is itself left unchanged.
void CVornicBasicCamera::RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex direction, CVornic3DVertex up)
{
	m_view.RotateAroundLookAtTargetToSetCameraDirectionsTo(direction, up, m_targetDistance);
}

void CVornicBasicCamera::SetParallelCameraWindow(double width, double height)
{
	m_projection.SetParallelCameraWindow(CVornicRect(height / 2.0, -width / 2.0, -height / 2.0, width / 2.0));
}

void CVornicBasicCamera::SetDOF(bool enabled, double distance, double fStop)
{
	m_dofEnabled = enabled;
	m_dofDistance = distance;
	m_dofFStop = fStop;
}

// Sizes the window to the section of the view cone at the target. Distance 10, angle 90 and aspect
// 1.5 give h = 10 and w = 15. A vanishing distance is replaced by 1 for good, which also moves the
// derived target.
void CVornicBasicCamera::ReComputeParallelWindowFromPerspectiveValues()
{
	if (m_targetDistance <= 1e-9)
		m_targetDistance = 1.0;
	const double h = std::fabs(m_targetDistance * HalfAngleTan(FOV()));
	const double w = h * AspectRatio();
	m_projection.SetParallelCameraWindow(CVornicRect(h, -w, -h, w));
}

// Eye and direction stay, and things at the target's depth keep their size on screen.
void CVornicBasicCamera::ConvertPerspectiveToParallel()
{
	if (CameraType() == eCameraType_PARALLEL)
		return;
	ReComputeParallelWindowFromPerspectiveValues();
	SetCameraType(eCameraType_PARALLEL);
}

// For a camera that is already perspective, fov is ignored and the current distance returned.
double CVornicBasicCamera::ConvertParallelToPerspective(double fov)
{
	if (CameraType() == eCameraType_PERSPECTIVE)
		return m_targetDistance;
	// Taken before the eye moves, because LookAt is computed from the eye.
	const CVornic3DVertex target = LookAt();
	SetFOV(fov);
	const double top = m_projection.ParallelCameraWindow().Top();
	const double bottom = m_projection.ParallelCameraWindow().Bottom();
	const double h = (top - bottom) / 2.0;
	// Backs the eye off until the cone is as high as the window at the target: a window 20 high
	// and an angle of 90 give 10 / 1 = 10.
	const CVornic3DVertex eye = target - CamDir() * (h / HalfAngleTan(FOV()));
	m_view.SetPosition(eye);
	const double height = top - bottom;
	const double width = m_projection.ParallelCameraWindow().Right() - m_projection.ParallelCameraWindow().Left();
	// A flat window has no usable ratio, so 1 stands in and the division is avoided.
	SetAspectRatio(height <= 1e-9 ? 1.0 : width / height);
	SetCameraType(eCameraType_PERSPECTIVE);
	m_targetDistance = (eye - target).Length();
	return m_targetDistance;
}

void CVornicBasicCamera::ModifyByTransform(CVornicTransform* transform)
{
	if (transform != nullptr && !transform->IsIdentity())
		ModifyByTransform(transform->Matrix());
}

void CVornicBasicCamera::ModifyByTransform(const CVornicMatrix& matrix)
{
	if (matrix.IsIdentity())
		return;
	// The old eye and direction must be saved before m_view changes, since reach starts from them.
	const CVornic3DVertex p0 = Position();
	const CVornic3DVertex d0 = CamDir();
	m_view.ModifyByTransform(matrix);
	const CVornic3DVertex p = Position();
	// Transforms the point at the given distance on the old line of sight and measures it from the
	// new eye. A rotation or shift keeps a distance of 5, a uniform scale of 2 makes it 10, and an
	// uneven scale counts as it acts along the view direction.
	auto reach = [&](double distance) { return (TransformPoint(matrix, p0 + d0 * distance) - p).Length(); };
	m_targetDistance = reach(m_targetDistance);
	m_dofDistance = reach(m_dofDistance);
	m_dofFStop = reach(m_dofFStop);
	if (CameraType() == eCameraType_PARALLEL)
	{
		// The window is scaled by what the matrix does to a unit vector with equal parts on each
		// axis: a uniform scale of 3 gives 3, doubling x alone gives about 1.41.
		CVornic3DVertex n(1, 1, 1);
		n.Normalize();
		const double s = (p - TransformPoint(matrix, p0 + n)).Length();
		const CVornicRect window = m_projection.ParallelCameraWindow();
		m_projection.SetParallelCameraWindow(CVornicRect(window.Top() * s, window.Left() * s, window.Bottom() * s, window.Right() * s));
	}
}

// The order must match the newer branch of ReadFromArchive; the first failed write ends the chain.
bool CVornicBasicCamera::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return m_view.WriteIntoArchive(archive) && m_projection.WriteIntoArchive(archive) && archive->WriteDouble(m_targetDistance) &&
		archive->WriteBool(m_dofEnabled) && archive->WriteDouble(m_dofDistance) && archive->WriteDouble(m_dofFStop);
}

bool CVornicBasicCamera::ReadFromArchive(CVornicArchiveBase* archive)
{
	// The gates read the version of the archive being read, not the container's version of the last
	// scene file read: in a file read the two are equal, and an undo or memory archive carries the
	// version of the code that wrote it.
	const unsigned int version = archive->Version();
	if (version > kFrameLayout)
	{
		if (!m_view.ReadFromArchive(archive) || !m_projection.ReadFromArchive(archive) || !archive->ReadDouble(&m_targetDistance))
			return false;
	}
	else
	{
		// The flat layout is read into locals first, so a failed read in this branch leaves the
		// camera unchanged.
		CVornic3DVertex up, position, target;
		double window[4];
		double aspect = 0, fov = 0;
		// Read only to move the archive past it.
		unsigned int ignored = 0;
		if (!up.ReadFromArchive(archive) || !position.ReadFromArchive(archive) || !target.ReadFromArchive(archive))
			return false;
		for (double& value : window)
			if (!archive->ReadDouble(&value))
				return false;
		if (!archive->ReadDouble(&aspect) || !archive->ReadDouble(&fov) || !archive->ReadInt(&ignored))
			return false;
		m_view.SetCamUp(up);
		m_view.SetPosition(position);
		// The four values are stored as left, right, top, bottom: -2, 2, 1, -1 becomes top 1, left
		// -2, bottom -1, right 2.
		m_projection.SetParallelCameraWindow(CVornicRect(window[2], window[0], window[3], window[1]));
		m_projection.SetAspectRatio(aspect);
		m_projection.SetFOV(fov);
		m_targetDistance = (target - position).Length();
		CVornic3DVertex direction = target - position;
		direction.Normalize();
		m_view.SetDir(direction);
	}
	// Before version 10065 nothing is read here and the depth of field values stay as they are.
	if (version >= kDepthOfField &&
		(!archive->ReadBool(&m_dofEnabled) || !archive->ReadDouble(&m_dofDistance) || !archive->ReadDouble(&m_dofFStop)))
		return false;
	return true;
}

CVornicString CVornicBasicCamera::LoadFromDictionary(CVornicDictionary& dictionary, bool& active)
{
	CVornicString key = dictionary.Key();
	key.ToLower();
	if (!(key == L"camera"))
		return CVornicString();
	active = false;
	CVornicString name;
	bool hasTarget = false;
	CVornic3DVertex target;
	bool hasWidth = false;
	double width = 0.0;
	// Entries may come in any order; a repeated one overrides the earlier, an unknown one is
	// skipped, and what is absent keeps its current value. Target and width are only noted here
	// because they depend on other entries.
	for (const CVornicDictionary& entry : dictionary.ValueAsDictionaries())
	{
		CVornicString k = entry.Key();
		k.ToLower();
		auto is = [&k](std::initializer_list<const wchar_t*> names) {
			for (const wchar_t* n : names)
				if (k == n)
					return true;
			return false;
		};
		if (is({L"name"}))
			name = entry.Value();
		else if (is({L"aspectratio", L"ar"}))
			m_projection.SetAspectRatio(entry.ValueAsDouble(nullptr));
		else if (is({L"type"}))
		{
			CVornicString type = entry.Value();
			type.ToLower();
			// Any text other than "parallel" selects perspective.
			m_projection.SetCameraType(type == L"parallel" ? eCameraType_PARALLEL : eCameraType_PERSPECTIVE);
		}
		else if (is({L"up", L"upvector"}))
			m_view.SetCamUp(entry.ValueAsVertex(nullptr));
		else if (is({L"dir", L"direction"}))
			m_view.SetDir(entry.ValueAsVertex(nullptr));
		else if (is({L"location", L"position", L"eye"}))
			m_view.SetPosition(entry.ValueAsVertex(nullptr));
		else if (is({L"targetdistance"}))
			m_targetDistance = entry.ValueAsDouble(nullptr);
		else if (is({L"dof", L"dofenabled"}))
			m_dofEnabled = entry.ValueAsBoolean(nullptr);
		else if (is({L"focaldistance"}))
			m_dofDistance = entry.ValueAsDouble(nullptr);
		else if (is({L"doffstop"}))
			m_dofFStop = entry.ValueAsDouble(nullptr);
		else if (is({L"fov"}))
			m_projection.SetFOV(entry.ValueAsDouble(nullptr));
		else if (is({L"target", L"lookat"}))
		{
			hasTarget = true;
			target = entry.ValueAsVertex(nullptr);
		}
		else if (is({L"parallelwidth", L"width"}))
		{
			hasWidth = true;
			width = entry.ValueAsDouble(nullptr);
		}
		else if (is({L"active"}))
			active = entry.ValueAsBoolean(nullptr);
	}
	// Runs after the loop so that position and up are final. It recomputes direction and distance,
	// so a target wins over "dir" and "targetdistance" wherever they stand.
	if (hasTarget)
		SetLookAtAndPositionFromLookAtTarget(target, m_view.Position(), true);
	if (hasWidth)
	{
		// Needs the final aspect ratio: width 4 at ratio 2 gives height 2, so the window runs from
		// -2 to 2 and from -1 to 1.
		const double height = width / m_projection.AspectRatio();
		m_projection.SetParallelCameraWindow(CVornicRect(height / 2.0, -width / 2.0, -height / 2.0, width / 2.0));
	}
	return name;
}

} // namespace Vornic
