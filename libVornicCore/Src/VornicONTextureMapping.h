#pragma once

#include <OpenNurbsLite/ON_Geometry.h>
#include <OpenNurbsLite/ON_Xform.h>

namespace Vornic
{

// A box texture mapping: the point transform takes world points into the mapping cube from
// (-1, -1, -1) to (1, 1, 1), the normal transform does the same for normals, and the texture
// transform places the resulting (u, v, w). A divided texture space lays the cube's sides out
// side by side in one image (four columns, six when capped).
class CVornicONTextureMapping
{
public:
	enum TextureSpace : int
	{
		kSingle = 0,
		kDivided = 1,
	};

	// The texture coordinate of the point on the given cube side (1: x = -1, 2: x = +1,
	// 3: y = -1, 4: y = +1, 5: z = -1, 6: z = +1) instead of the side the normal would choose.
	void EvaluateBoxMappingForcingSide(const ON_3dPoint& point, const ON_3dVector& normal, ON_3dPoint* result, int side) const;

	ON_Xform m_Pxyz;
	ON_Xform m_Nxyz;
	ON_Xform m_uvw;
	int m_texture_space = kSingle;
	bool m_bCapped = false;
};

} // namespace Vornic
