/*
 * Turns mesh vertices into texture coordinates for plane, box, sphere and cylinder mappings. A Set
 * method must run first: it stores the type and, through SetFrame, the transforms into the
 * mapping's frame. GetTextureCoordinates then passes the vertices to Evaluate, which maps them by
 * type and sends boxes through BoxSide and EvaluateBoxMappingForcingSide. The Set methods also
 * reset the texture transform, so a caller's own m_uvw has to be assigned after them.
 */
#include "VornicONTextureMapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vornic
{

CVornicONArray::~CVornicONArray() = default;

CVornicONTextureMapping::~CVornicONTextureMapping() = default;

namespace
{
ON_3dVector Unit(ON_3dVector v)
{
	v.Unitize();
	return v;
}

// The vector taken through the linear part of the transform (no translation).
ON_3dVector ApplyLinear(const ON_Xform& x, const ON_3dVector& v)
{
	return ON_3dVector(x[0][0] * v.x + x[0][1] * v.y + x[0][2] * v.z, x[1][0] * v.x + x[1][1] * v.y + x[1][2] * v.z,
		x[2][0] * v.x + x[2][1] * v.y + x[2][2] * v.z);
}

// Scale and offset that take the interval [lo, hi] onto [-1, 1]; a flat interval maps onto 0.
void IntervalToCube(const double interval[2], double& scale, double& offset)
{
	const double width = interval[1] - interval[0];
	// The negated test makes a NaN width count as flat too.
	if (!(std::fabs(width) > 1e-12))
	{
		scale = 0.0;
		offset = 0.0;
		return;
	}
	// Example: [2, 6] gives scale 0.5 and offset -2, so 2 lands on -1 and 6 on 1.
	scale = 2.0 / width;
	offset = -2.0 * interval[0] / width - 1.0;
}

double AroundAxis(double x, double y)
{
	// atan2 gives up to half a turn either way; the negative half is moved up by one turn. The
	// point (0, -1) yields -0.25 and becomes 0.75.
	double u = std::atan2(y, x) / (2.0 * std::numbers::pi);
	if (u < 0.0)
		u += 1.0;
	return u;
}
} // namespace

void CVornicONTextureMapping::SetFrame(const ON_3dPoint& origin, const ON_3dVector& x, const ON_3dVector& y, const double scale[3],
	const double offset[3])
{
	const ON_3dVector ux = Unit(x);
	// Takes out of y its part along x, so x (2, 0, 0) and y (1, 3, 0) give the rows (1, 0, 0), (0,
	// 1, 0) and (0, 0, 1). Parallel directions would leave nothing for the second row.
	const double along = ON_DotProduct(y, ux);
	const ON_3dVector uy = Unit(ON_3dVector(y.x - along * ux.x, y.y - along * ux.y, y.z - along * ux.z));
	const ON_3dVector uz = ON_CrossProduct(ux, uy);
	const ON_3dVector rows[3] = {ux, uy, uz};
	m_Pxyz = ON_Xform();
	m_Nxyz = ON_Xform();
	for (int r = 0; r < 3; ++r)
	{
		// The origin is subtracted before scaling, the interval offset added after it.
		const double o = rows[r].x * origin.x + rows[r].y * origin.y + rows[r].z * origin.z;
		m_Pxyz[r][0] = rows[r].x * scale[r];
		m_Pxyz[r][1] = rows[r].y * scale[r];
		m_Pxyz[r][2] = rows[r].z * scale[r];
		m_Pxyz[r][3] = -o * scale[r] + offset[r];
		// Normals get the bare rotation: unequal interval scales would tilt them and could change
		// the chosen side.
		m_Nxyz[r][0] = rows[r].x;
		m_Nxyz[r][1] = rows[r].y;
		m_Nxyz[r][2] = rows[r].z;
	}
	m_uvw = ON_Xform();
}

bool CVornicONTextureMapping::SetPlaneMapping(const ON_3dPoint& origin, const ON_3dVector& x, const ON_3dVector& y, const double dx[2],
	const double dy[2], const double dz[2])
{
	double scale[3];
	double offset[3];
	IntervalToCube(dx, scale[0], offset[0]);
	IntervalToCube(dy, scale[1], offset[1]);
	IntervalToCube(dz, scale[2], offset[2]);
	SetFrame(origin, x, y, scale, offset);
	m_type = kPlane;
	return true;
}

bool CVornicONTextureMapping::SetBoxMapping(const ON_3dPoint& origin, const ON_3dVector& x, const ON_3dVector& y, const double dx[2],
	const double dy[2], const double dz[2], bool capped)
{
	SetPlaneMapping(origin, x, y, dx, dy, dz);
	m_type = kBox;
	m_bCapped = capped;
	return true;
}

// The radius is not needed, because Evaluate divides by the point's own distance from the centre.
bool CVornicONTextureMapping::SetSphereMapping(const ON_3dPoint& center, const ON_3dVector& x, const ON_3dVector& y, double)
{
	const double scale[3] = {1.0, 1.0, 1.0};
	const double offset[3] = {0.0, 0.0, 0.0};
	SetFrame(center, x, y, scale, offset);
	m_type = kSphere;
	return true;
}

bool CVornicONTextureMapping::SetCylinderMapping(const ON_3dPoint& center, const ON_3dVector& x, const ON_3dVector& y, double radius,
	double height, bool capped)
{
	// Radius and height become 1 in the frame, so z runs from -0.5 to 0.5 and Evaluate adds 0.5. A
	// near-zero size leaves its direction unscaled.
	const double across = std::fabs(radius) > 1e-12 ? 1.0 / radius : 1.0;
	const double along = std::fabs(height) > 1e-12 ? 1.0 / height : 1.0;
	const double scale[3] = {across, across, along};
	const double offset[3] = {0.0, 0.0, 0.0};
	SetFrame(center, x, y, scale, offset);
	m_type = kCylinder;
	m_bCapped = capped;
	return true;
}

int CVornicONTextureMapping::BoxSide(const ON_3dPoint& cube, const ON_3dVector& normal) const
{
	// A ray projection falls back to the position when the normal gives no usable axis: a zero
	// normal or, without caps, one exactly along z.
	const bool byNormal = m_projection == kRay && (normal.x != 0.0 || normal.y != 0.0 || (m_bCapped && normal.z != 0.0));
	const double d[3] = {byNormal ? normal.x : cube.x, byNormal ? normal.y : cube.y, byNormal ? normal.z : cube.z};
	// Ties go to the earlier axis; without caps the faces across z take the x or y side.
	int axis = std::fabs(d[1]) > std::fabs(d[0]) ? 1 : 0;
	if (m_bCapped && std::fabs(d[2]) > std::fabs(d[axis]))
		axis = 2;
	// Example: (0.2, -0.9, 0.1) picks axis 1 with a negative sign, so 2 * 1 + 1 is side 3.
	return 2 * axis + (d[axis] < 0.0 ? 1 : 2);
}

ON_2fPoint CVornicONTextureMapping::Evaluate(const ON_3dPoint& point, const ON_3dVector& normal, int* side) const
{
	const ON_3dPoint local = m_Pxyz * point;
	const ON_3dVector n = ApplyLinear(m_Nxyz, normal);
	ON_3dPoint uvw;
	switch (m_type)
	{
	case kPlane:
		uvw = m_uvw * ON_3dPoint(0.5 * local.x + 0.5, 0.5 * local.y + 0.5, 0.5 * local.z + 0.5);
		break;
	case kBox:
	{
		const int chosen = BoxSide(local, n);
		if (side != nullptr)
			*side = chosen;
		// Takes the untransformed point, because the callee applies m_Pxyz itself.
		EvaluateBoxMappingForcingSide(point, normal, &uvw, chosen);
		break;
	}
	case kSphere:
	{
		const double r = std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z);
		// Runs from 0 at the lower pole to 1 at the upper, with 0.5 for the centre itself; the
		// clamp keeps rounding from pushing asin out of its domain.
		const double v = r > 0.0 ? std::asin(std::clamp(local.z / r, -1.0, 1.0)) / std::numbers::pi + 0.5 : 0.5;
		uvw = m_uvw * ON_3dPoint(AroundAxis(local.x, local.y), v, 0.0);
		break;
	}
	case kCylinder:
	{
		// With caps, a vertex whose normal runs closer to the axis than across it is projected
		// flat onto the cap's disc.
		const bool cap = m_bCapped && std::fabs(n.z) > std::sqrt(n.x * n.x + n.y * n.y);
		uvw = cap ? ON_3dPoint(0.5 * local.x + 0.5, 0.5 * local.y + 0.5, 0.0) : ON_3dPoint(AroundAxis(local.x, local.y), local.z + 0.5, 0.0);
		uvw = m_uvw * uvw;
		break;
	}
	default:
		break;
	}
	return ON_2fPoint{static_cast<float>(uvw.x), static_cast<float>(uvw.y)};
}

bool CVornicONTextureMapping::GetTextureCoordinates(const ON_Mesh& mesh, std::vector<ON_2fPoint>& T, const ON_Xform* meshTransform, bool,
	CVornicONArray* sides) const
{
	// T and sides stay untouched on this exit.
	if (m_type == kNoMapping)
		return false;
	const size_t count = mesh.m_V.size();
	T.assign(count, ON_2fPoint());
	if (sides != nullptr)
		sides->Empty();
	// Normals go through the inverse transpose of the mesh transform.
	ON_Xform normalTransform;
	if (meshTransform != nullptr)
	{
		normalTransform = meshTransform->Inverse();
		normalTransform.Transpose();
	}
	for (size_t i = 0; i < count; ++i)
	{
		ON_3dPoint p(mesh.m_V[i].x, mesh.m_V[i].y, mesh.m_V[i].z);
		ON_3dVector n;
		if (mesh.HasVertexNormals())
			n = ON_3dVector(mesh.m_N[i].x, mesh.m_N[i].y, mesh.m_N[i].z);
		if (meshTransform != nullptr)
		{
			p = *meshTransform * p;
			// The length is not restored: the side and cap choices only compare components of the
			// same normal.
			n = ApplyLinear(normalTransform, n);
		}
		// Stays 0 for mappings other than a box, so sides still gets one entry per vertex.
		int side = 0;
		T[i] = Evaluate(p, n, &side);
		if (sides != nullptr)
			sides->Append(side);
	}
	return true;
}

void CVornicONTextureMapping::EvaluateBoxMappingForcingSide(const ON_3dPoint& point, const ON_3dVector&, ON_3dPoint* result, int side) const
{
	if (result == nullptr)
		return;
	// The normal would choose the side; here the caller's side decides, so it is not used.
	const ON_3dPoint cube = m_Pxyz * point;
	const double r = cube.x;
	const double s = cube.y;
	const double t = cube.z;
	double a = r;
	double b = s;
	double shift = 0.0;
	// The shifts order the columns around the axis as sides 3, 2, 4, 1, then the caps 5 and 6. The
	// signs make neighbours meet: side 3 reaches u = 1 at x = 1, where side 2 starts with u = 0.
	switch (side)
	{
	case 1:
		a = -s, b = t, shift = 3;
		break;
	case 2:
		a = s, b = t, shift = 1;
		break;
	case 3:
		a = r, b = t, shift = 0;
		break;
	case 4:
		a = -r, b = t, shift = 2;
		break;
	case 5:
		a = -r, b = s, shift = 4;
		break;
	case 6:
		a = r, b = s, shift = 5;
		break;
	default:
		break;
	}
	double u = 0.5 * a + 0.5;
	const double v = 0.5 * b + 0.5;
	// Example: side 2 with u = 0.5 becomes (1 + 0.5) / 4 = 0.375, or 1.5 / 6 = 0.25 when capped.
	if (m_texture_space == kDivided)
		u = (shift + u) / (m_bCapped ? 6.0 : 4.0);
	*result = m_uvw * ON_3dPoint(u, v, 0.0);
}

} // namespace Vornic
