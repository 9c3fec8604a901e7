#pragma once

#include "Vornic3DObject.h"

namespace Vornic
{

// A 3D object that marks its node as a decal's plane; it has nothing beyond the 3D object.
class CVornicDecalPlane : public CVornic3DObject
{
public:
	static CVornicDecalPlane* Create(CVornicDocument* document);

	CVornicDecalPlane();
	~CVornicDecalPlane() override;
};

} // namespace Vornic
