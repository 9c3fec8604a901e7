#pragma once

namespace Vornic
{

class CVornicDocument;
class CVornicGeometry;
class CVornicPolygonsTable;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// Appends a UV sphere (poles on the Y axis) to the three tables.
class SphereCreator
{
public:
	SphereCreator(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons);
	void CreateEx(double radius, int segments, int rings);

private:
	CVornicVerticiesTable* m_vertices;
	CVornicVerticiesNormalsTable* m_normals;
	CVornicPolygonsTable* m_polygons;
};

// Makes the unit primitives of the parametric shapes, each a geometry with new vertex, normal
// and polygon tables in the document.
class CVornicCreator
{
public:
	static CVornicCreator* getInstace();

	CVornicGeometry* CreateUnitBox(CVornicDocument* document);
	CVornicGeometry* CreateUnitCylinder(CVornicDocument* document);
	CVornicGeometry* CreateUnitPlane(CVornicDocument* document);
	CVornicGeometry* CreateUnitSphere(CVornicDocument* document, int segments, int rings);
	CVornicGeometry* CreateUnitCone(CVornicDocument* document, int sides);
	CVornicGeometry* CreateUnitPyramid(CVornicDocument* document);
	CVornicGeometry* CreateUnitTorus(double tubeRatio, CVornicDocument* document, CVornicTextureCoordinatesTable* uv, int ringSegments, int tubeSegments);
	CVornicGeometry* CreateUnitRoundedBox(double depth, double height, double cornerRadius, CVornicDocument* document,
		CVornicTextureCoordinatesTable* uv, int segments);
};

} // namespace Vornic
