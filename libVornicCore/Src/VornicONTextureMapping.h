#pragma once

#include <OpenNurbsLite/ON_Geometry.h>
#include <OpenNurbsLite/ON_Mesh.h>
#include <OpenNurbsLite/ON_Xform.h>

#include <cstddef>
#include <vector>

namespace Vornic
{

// One integer per mesh vertex: the box side a box mapping chose for it.
class CVornicONArray
{
public:
	~CVornicONArray();
	int Count() const { return static_cast<int>(m_values.size()); }
	int operator[](int i) const { return m_values[static_cast<size_t>(i)]; }
	void Append(int value) { m_values.push_back(value); }
	void Empty() { m_values.clear(); }

private:
	std::vector<int> m_values;
};

// A texture mapping evaluated per mesh vertex: plane, box, sphere or cylinder.
// The point transform takes world points into the mapping's own frame (for the plane and the box,
// the cube from (-1, -1, -1) to (1, 1, 1)), the normal transform does the same for normals, and
// the texture transform places the resulting (u, v, w). A divided texture space lays the box's
// sides out side by side in one image (four columns, six when capped).
class CVornicONTextureMapping
{
public:
	enum TextureSpace : int
	{
		kSingle = 0,
		kDivided = 1,
	};
	enum Type : int
	{
		kNoMapping = 0,
		kPlane,
		kBox,
		kSphere,
		kCylinder,
	};
	// How a box mapping picks a vertex's side: by its position in the cube, or along its normal.
	enum Projection : int
	{
		kClosestPoint = 1,
		kRay = 2,
	};

	virtual ~CVornicONTextureMapping();

	// The frame: origin, x and y directions (normalised, y made perpendicular to x); the normal
	// is x cross y. Intervals are along x, y and the normal.
	bool SetPlaneMapping(const ON_3dPoint& origin, const ON_3dVector& x, const ON_3dVector& y, const double dx[2], const double dy[2],
		const double dz[2]);
	// A box over the same frame; capped gives the two faces across the normal their own sides.
	bool SetBoxMapping(const ON_3dPoint& origin, const ON_3dVector& x, const ON_3dVector& y, const double dx[2], const double dy[2],
		const double dz[2], bool capped);
	// The axis of the sphere and of the cylinder is x cross y through the centre; the cylinder
	// runs from -height/2 to height/2 along it.
	bool SetSphereMapping(const ON_3dPoint& center, const ON_3dVector& x, const ON_3dVector& y, double radius);
	bool SetCylinderMapping(const ON_3dPoint& center, const ON_3dVector& x, const ON_3dVector& y, double radius, double height, bool capped);

	// One (u, v) per mesh vertex, the vertex first taken through the mesh transform when one is
	// given. A box mapping also lists each vertex's side (1: x = -1, 2: x = +1, 3: y = -1,
	// 4: y = +1, 5: z = -1, 6: z = +1). False when no mapping is set.
	bool GetTextureCoordinates(const ON_Mesh& mesh, std::vector<ON_2fPoint>& T, const ON_Xform* meshTransform, bool lazy,
		CVornicONArray* sides) const;

	// The texture coordinate of the point on the given cube side instead of the side the normal
	// would choose.
	void EvaluateBoxMappingForcingSide(const ON_3dPoint& point, const ON_3dVector& normal, ON_3dPoint* result, int side) const;

	Type m_type = kNoMapping;
	int m_projection = kClosestPoint;
	ON_Xform m_Pxyz;
	ON_Xform m_Nxyz;
	ON_Xform m_uvw;
	int m_texture_space = kSingle;
	bool m_bCapped = false;

private:
	// The frame's rows, each point and normal mapped into it.
	void SetFrame(const ON_3dPoint& origin, const ON_3dVector& x, const ON_3dVector& y, const double scale[3], const double offset[3]);
	ON_2fPoint Evaluate(const ON_3dPoint& point, const ON_3dVector& normal, int* side) const;
	int BoxSide(const ON_3dPoint& cube, const ON_3dVector& normal) const;
};

} // namespace Vornic
