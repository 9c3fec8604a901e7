#pragma once

namespace Vornic
{

class CVornic3DObject;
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

// Builds the geometry of primitive solids, each a geometry with new vertex, normal and polygon
// tables in the document. Triangles are counter-clockwise seen from outside; flat faces and caps
// share no vertices.
class CVornicCreator
{
public:
	// The process-wide creator, made on first use.
	static CVornicCreator* getInstace();
	// Installs the creator (null: a new one is made on next use), deleting the previous one.
	static void SetInstance(CVornicCreator* creator);

	CVornicGeometry* CreateUnitBox(CVornicDocument* document);
	CVornicGeometry* CreateUnitSphere(CVornicDocument* document, int slices, int stacks);
	// A cylinder along Z centred at the origin, 36 segments.
	CVornicGeometry* CreateCylinderGeometry(double diameter, double height, CVornicDocument* document);
	CVornicGeometry* CreateUnitCylinder(CVornicDocument* document);
	CVornic3DObject* CreateCylinder(double diameter, double height, CVornicDocument* document);
	CVornicGeometry* CreateUnitPlane(CVornicDocument* document);
	CVornicGeometry* CreateUnitCone(CVornicDocument* document, int sides);
	CVornicGeometry* CreateUnitPyramid(CVornicDocument* document);
	CVornicGeometry* CreateUnitTorus(double ratio, CVornicDocument* document, CVornicTextureCoordinatesTable* uv, int ringSegments,
		int tubeSegments);
	CVornicGeometry* CreateUnitRoundedBox(double sizeY, double sizeZ, double radius, CVornicDocument* document,
		CVornicTextureCoordinatesTable* uv, int segments);

private:
	static CVornicCreator* s_instance;
};

} // namespace Vornic
