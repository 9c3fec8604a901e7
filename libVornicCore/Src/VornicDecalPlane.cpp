#include "VornicDecalPlane.h"

namespace Vornic
{

CVornicDecalPlane* CVornicDecalPlane::Create(CVornicDocument* document)
{
	auto* plane = new CVornicDecalPlane();
	plane->Store(document);
	return plane;
}

CVornicDecalPlane::CVornicDecalPlane() = default;
CVornicDecalPlane::~CVornicDecalPlane() = default;

} // namespace Vornic
