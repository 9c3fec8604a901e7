/*
 * Computes camera frames and holds lens settings. The view half keeps position, direction and up,
 * converts them to and from matrices, and re-squares up against the direction when the camera is
 * aimed or orbited; its formulas expect unit vectors with up perpendicular to the direction. The
 * projection half stores lens values beside an optional explicit matrix, whose validity flag the
 * lens setters clear and SetMatrix raises. Both write their archive fields in a fixed order that
 * reading repeats.
 */
#include "VornicViewMatrix.h"

#include "VornicArchiveBase.h"
#include "VornicTransform.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{
constexpr double kPi = 3.141592653589793;

CVornic3DVertex Normalised(CVornic3DVertex v)
{
	if (!v.IsNormalized())
		v.Normalize();
	return v;
}

// Treats the point as a column vector, with the translation in column 3. The result is divided by
// w only when w is neither 0 nor 1, so a last row of 0, 0, 0, 2 halves the point.
CVornic3DVertex TransformPoint(const CVornicMatrix& m, const CVornic3DVertex& p)
{
	const double x = m.M(0, 0) * p.X() + m.M(0, 1) * p.Y() + m.M(0, 2) * p.Z() + m.M(0, 3);
	const double y = m.M(1, 0) * p.X() + m.M(1, 1) * p.Y() + m.M(1, 2) * p.Z() + m.M(1, 3);
	const double z = m.M(2, 0) * p.X() + m.M(2, 1) * p.Y() + m.M(2, 2) * p.Z() + m.M(2, 3);
	const double w = m.M(3, 0) * p.X() + m.M(3, 1) * p.Y() + m.M(3, 2) * p.Z() + m.M(3, 3);
	if (w != 0.0 && w != 1.0)
		return CVornic3DVertex(x / w, y / w, z / w);
	return CVornic3DVertex(x, y, z);
}
} // namespace

CVornicViewMatrix::CVornicViewMatrix() = default;
CVornicViewMatrix::~CVornicViewMatrix() = default;

void CVornicViewMatrix::SetDir(CVornic3DVertex direction)
{
	m_direction = Normalised(direction);
}

void CVornicViewMatrix::SetCamUp(CVornic3DVertex up)
{
	m_up = Normalised(up);
}

CVornic3DVertex CVornicViewMatrix::LookAt(double distance) const
{
	return m_position + m_direction * distance;
}

void CVornicViewMatrix::AsLookAt(CVornic3DVertex& eye, CVornic3DVertex& up, CVornic3DVertex& target, double distance) const
{
	eye = m_position;
	up = m_up;
	target = LookAt(distance);
}

// Rows are the camera's right, up and back axes, each followed by minus its dot product with the
// position (* is dot, ^ is cross). The default camera at (0, 0, 1) gets right = (1, 0, 0) and a z
// translation of -1, so the world origin lies one unit ahead on -Z.
CVornicMatrix CVornicViewMatrix::Matrix() const
{
	const CVornic3DVertex back = m_direction * -1.0;
	const CVornic3DVertex right = m_up ^ back;
	return CVornicMatrix(right.X(), right.Y(), right.Z(), -(right * m_position), m_up.X(), m_up.Y(), m_up.Z(), -(m_up * m_position), back.X(),
		back.Y(), back.Z(), -(back * m_position), 0, 0, 0, 1);
}

CVornicMatrix CVornicViewMatrix::ComputeLocalToWorld() const
{
	return Matrix().Inverse();
}

void CVornicViewMatrix::ComputeFromLocalToWorldMatrix(const CVornicMatrix& localToWorld)
{
	// For a pure rotation the inverse transpose equals the rotation itself; under uneven scaling
	// it keeps the axes perpendicular to the transformed planes. Column 1 is up and column 2
	// points backwards, hence the minus signs below.
	const CVornicMatrix n = localToWorld.Inverse().Transpose();
	m_up = Normalised(CVornic3DVertex(n.M(0, 1), n.M(1, 1), n.M(2, 1)));
	m_direction = Normalised(CVornic3DVertex(-n.M(0, 2), -n.M(1, 2), -n.M(2, 2)));
	m_position = TransformPoint(localToWorld, CVornic3DVertex(0, 0, 0));
}

// Position and target must differ, or there is no direction to normalise. Without
// keepUpPerpendicular, up is stored exactly as given.
void CVornicViewMatrix::ComputeFromLookAtValues(CVornic3DVertex position, CVornic3DVertex up, CVornic3DVertex target, bool keepUpPerpendicular)
{
	CVornic3DVertex direction = target - position;
	direction.Normalize();
	// Saved before it is overwritten, as the fallback when up lies along the new direction.
	const CVornic3DVertex previous = m_direction;
	m_direction = direction;
	m_position = position;
	m_up = up;
	if (keepUpPerpendicular)
		ModifyCamUpToKeepItPerpendicularWithCamDir(previous);
}

// Rebuilds up from two cross products, dropping its part along the direction: direction (0, 0, -1)
// with up (0, 1, 0.5) gives side (1, 0, 0) and up (0, 1, 0).
void CVornicViewMatrix::ModifyCamUpToKeepItPerpendicularWithCamDir(CVornic3DVertex previousDirection)
{
	const double c = m_direction * m_up;
	CVornic3DVertex side = m_direction ^ m_up;
	// When up matches the direction their cross product vanishes, so the previous direction
	// supplies the side. Turning from (0, 0, -1) to look along up (0, 1, 0) gives side (1, 0, 0)
	// and a new up of (0, 0, 1).
	if (c > 0.999999999 && c < 1.000000001)
		side = previousDirection ^ m_up;
	side = Normalised(side);
	m_up = Normalised(side ^ m_direction);
}

void CVornicViewMatrix::ModifyByTransform(const CVornicMatrix& matrix)
{
	if (matrix.IsIdentity())
		return;
	m_position = TransformPoint(matrix, m_position);
	m_direction.ModifyByTransformAsVector(matrix);
	m_up.ModifyByTransformAsVector(matrix);
}

void CVornicViewMatrix::ModifyByTransform(CVornicTransform* transform)
{
	if (transform != nullptr && !transform->IsIdentity())
		ModifyByTransform(transform->Matrix());
}

void CVornicViewMatrix::RotateAroundLookAtTargetToSetCameraDirectionsTo(CVornic3DVertex direction, CVornic3DVertex up, double distance)
{
	direction.Normalize();
	up.Normalize();
	// The target must be found from the old direction, before that is replaced. From the default
	// camera with distance 1 it is the origin, and a new direction of (-1, 0, 0) moves the eye to
	// (1, 0, 0).
	const CVornic3DVertex target = m_position + m_direction * distance;
	m_position = target - direction * distance;
	const CVornic3DVertex previous = m_direction;
	m_direction = direction;
	m_up = up;
	ModifyCamUpToKeepItPerpendicularWithCamDir(previous);
}

CVornic3DVertex CVornicViewMatrix::ComputeReferenceAxisForRoll() const
{
	// Beyond this limit the direction is practically parallel to z, up or down, and cross products
	// with z would vanish.
	return std::fabs(m_direction.Z()) > 0.999999999 ? CVornic3DVertex(0, 1, 0) : CVornic3DVertex(0, 0, 1);
}

double CVornicViewMatrix::ComputeRollAngle() const
{
	const CVornic3DVertex r = ComputeReferenceAxisForRoll();
	// h: the part of the direction across the reference axis; u: up without its part along h.
	CVornic3DVertex h = r ^ (m_direction ^ r);
	h.Normalize();
	CVornic3DVertex u = m_up - h * (m_up * h);
	u.Normalize();
	// Rounding can push the dot product just past 1, where acos would return NaN.
	const double a = std::acos(std::clamp(u * r, -1.0, 1.0));
	CVornic3DVertex turned = r;
	turned.ModifyByTransformAsVector(CVornicMatrix::DefineByRotation(a, h.X(), h.Y(), h.Z()));
	// acos gives only the size of the turn. The reference axis is turned by +a about h; if that
	// does not land on u, the roll goes the other way.
	return turned * u < 0.999999999 ? -a : a;
}

void CVornicViewMatrix::SetCamUpFromRollAngle(double angle, bool relative)
{
	if (!relative)
	{
		const CVornic3DVertex r = ComputeReferenceAxisForRoll();
		// The double cross product leaves the part of the reference axis perpendicular to the
		// direction, which is the level up.
		m_up = (m_direction ^ r) ^ m_direction;
		m_up.Normalize();
	}
	m_up.ModifyByTransformAsVector(CVornicMatrix::DefineByRotation(angle, m_direction.X(), m_direction.Y(), m_direction.Z()));
}

bool CVornicViewMatrix::operator==(const CVornicViewMatrix& other) const
{
	// The limits are on squared lengths, so each vector may differ by about 3.2e-5.
	return (m_position - other.m_position).Length2() < 1e-9 && (m_up - other.m_up).Length2() < 1e-9 &&
		(m_direction - other.m_direction).Length2() < 1e-9;
}

bool CVornicViewMatrix::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return m_up.WriteIntoArchive(archive) && m_position.WriteIntoArchive(archive) && m_direction.WriteIntoArchive(archive);
}

bool CVornicViewMatrix::ReadFromArchive(CVornicArchiveBase* archive)
{
	return m_up.ReadFromArchive(archive) && m_position.ReadFromArchive(archive) && m_direction.ReadFromArchive(archive);
}

CVornicProjectionMatrix::CVornicProjectionMatrix()
	: CVornicDataMembersManager(false)
{
}

CVornicProjectionMatrix::CVornicProjectionMatrix(const CVornicProjectionMatrix& other)
	: CVornicDataMembersManager(false)
{
	Assign(other);
}

CVornicProjectionMatrix& CVornicProjectionMatrix::operator=(const CVornicProjectionMatrix& other)
{
	if (this != &other)
		Assign(other);
	return *this;
}

CVornicProjectionMatrix::~CVornicProjectionMatrix() = default;

// Copies this class's own members only; both copy paths come through here, so a new member must be
// added here too.
void CVornicProjectionMatrix::Assign(const CVornicProjectionMatrix& other)
{
	m_type = other.m_type;
	m_window = other.m_window;
	m_aspectRatio = other.m_aspectRatio;
	m_fov = other.m_fov;
	m_matrixForm = other.m_matrixForm;
	m_matrix = other.m_matrix;
	m_aspectFromViewer = other.m_aspectFromViewer;
}

void CVornicProjectionMatrix::SetCameraType(enumCameraType type)
{
	m_type = type;
	m_matrixForm = false;
}

void CVornicProjectionMatrix::SetAspectRatio(double ratio)
{
	m_aspectRatio = ratio;
	m_matrixForm = false;
}

// Gives 1 for 0.5 and 179 for 200; values within about 1e-9 of a limit pass unchanged.
double CVornicProjectionMatrix::ClampFOV(double fov)
{
	if (fov < 0.999999999)
		fov = 1.0;
	if (fov > 179.000000001)
		fov = 179.0;
	return fov;
}

void CVornicProjectionMatrix::SetFOV(double fov)
{
	m_fov = ClampFOV(fov);
	m_matrixForm = false;
}

void CVornicProjectionMatrix::SetParallelCameraWindow(const CVornicRect& window)
{
	m_window = window;
	m_matrixForm = false;
}

void CVornicProjectionMatrix::SetMatrix(const CVornicMatrix& matrix)
{
	m_matrix = matrix;
	m_matrixForm = true;
}

double CVornicProjectionMatrix::ComputeFocalLength(double filmSize) const
{
	// The angle is in degrees and is halved after conversion: 90 degrees with a film size of 36
	// gives 36 / (2 * 1) = 18.
	return filmSize / (2.0 * std::tan(m_fov * kPi / 180.0 / 2.0));
}

void* CVornicProjectionMatrix::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool validate)
{
	if (index == kCountQuery)
	{
		SetMemberCountField(1);
		return nullptr;
	}
	if (index != 0)
		return nullptr;
	type = eDataMemberType_Double;
	name = CVornicString(L"Field Of View [ ") + CVornicString(1) + CVornicString(L" - ") + CVornicString(179) + CVornicString(L" ]");
	// A write through the returned pointer bypasses SetFOV; a later call with validate clamps the
	// value and marks the explicit matrix stale.
	if (validate)
		SetFOV(m_fov);
	return &m_fov;
}

bool CVornicProjectionMatrix::WriteIntoArchive(CVornicArchiveBase* archive)
{
	// The explicit matrix, its validity flag and the viewer flag are not stored.
	return m_window.WriteIntoArchive(archive) && archive->WriteDouble(m_aspectRatio) && archive->WriteDouble(m_fov) && archive->WriteInt(static_cast<unsigned int>(m_type));
}

bool CVornicProjectionMatrix::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!m_window.ReadFromArchive(archive))
		return false;
	// Read into a local so that the camera type changes only after all fields were read.
	unsigned int type = 0;
	if (!archive->ReadDouble(&m_aspectRatio) || !archive->ReadDouble(&m_fov) || !archive->ReadInt(&type))
		return false;
	m_type = static_cast<enumCameraType>(static_cast<int>(type));
	return true;
}

} // namespace Vornic
