#pragma once

#include "VornicBasicMesh.h"
#include "VornicPtr.h"

namespace Vornic
{

class CVornic2DGeometry;
class CVornic3DObject;
class CVornicBasicLineGeometry;
class CVornicDocument;
class CVornicLoop;

// Fills a 3D object's line geometry through the mesh-sink interface: vertices and two-point
// lines go to the first loop of the line geometry that is the basic shape of a 2D geometry;
// normals, texels and triangles are ignored.
class CVornicLineSet3D : public CVornicBasicMesh
{
public:
	// A new 2D geometry in the document with an empty line geometry.
	explicit CVornicLineSet3D(CVornicDocument* document);
	// The object's 2D geometry (made and assigned when it has none), given an empty line
	// geometry when it has no shape. A null object gives a line set without a 2D geometry.
	explicit CVornicLineSet3D(CVornic3DObject* object);
	~CVornicLineSet3D() override;

	void AssignTo3DObject(CVornic3DObject* object);
	// The 2D geometry's line geometry; when its shape is something else, a new empty line
	// geometry held by the line set (not attached).
	CVornicBasicLineGeometry* GetBasicLineGeometry();
	// Adds an empty loop first when the line geometry has none.
	CVornicLoop* GetFirstLoop();
	CVornic2DGeometry* Geometry2D() const { return m_geometry; }

	void PushBackVertex(float x, float y, float z) override;
	void PushBackNormal(float x, float y, float z) override;
	void PushBackTexel(float u, float v) override;
	void PushBackTriangle(int a, int b, int c) override;
	void PushBackLine(int& a, int& b) override;
	void GetVertexAt(int index, float& x, float& y, float& z) override;
	void GetNormalAt(int index, float& x, float& y, float& z) override;
	void GetTexelAt(int index, float& u, float& v) override;
	void GetTriangleAt(int index, int& a, int& b, int& c) override;
	void GetLineAt(int index, int& a, int& b) override;
	int GetVertexCount() override;
	int GetTrianglesCount() override;
	int GetLinesCount() override;
	bool TexelsExist() override;
	bool NormalsExist() override;

private:
	CVornic2DGeometry* m_geometry = nullptr;
	CVornicPtr<CVornicBasicLineGeometry> m_held;
};

} // namespace Vornic
