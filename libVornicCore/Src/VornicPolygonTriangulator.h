#pragma once

#include <vector>

namespace Vornic
{

class CVornic3DObject;

// The process-wide hook through which an application adds the faces of an index polygon to a
// 3D object. The default instance does nothing; the library never calls it itself.
class CVornicPolygonTriangulator
{
public:
	virtual ~CVornicPolygonTriangulator() = default;

	// Created on first use.
	static CVornicPolygonTriangulator* GetInstance();
	// The previous instance is not deleted: its owner keeps it.
	static void SetInstance(CVornicPolygonTriangulator* instance);

	virtual void AddPolygonToObject(CVornic3DObject* object, std::vector<int> polygon);
};

} // namespace Vornic
