#pragma once

#include "VornicBoundingBox.h"

#include <map>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesTable;

using VornicSeamMap = std::map<unsigned int, unsigned int>;

// Generates texture coordinates for 3D objects by plane, box, sphere or cylinder projection of
// their geometry, then scales, rotates and offsets them. Outputs are appended to caller lists:
// the table that received each object's coordinates, and for the seam-capable projections the
// geometry's vertex table with the map of the vertices the projection duplicated (source ->
// copy), the two lists kept parallel.
class CVornicTextureGenerationUtility
{
public:
	enum VornicTextureGenerationType : int
	{
		eTextureGeneration_PLANE = 0,
		eTextureGeneration_BOX = 1,
		eTextureGeneration_SPHERE = 2,
		eTextureGeneration_CYLINDER = 3,
	};

	// Each eligible object (live, shown, a mesh) with its own box, or with the box around all
	// the objects seen from the object when useCommonBox is set.
	static void GenerateTextureCoordinates(std::vector<CVornic3DObject*>& objects, int type, std::vector<CVornicVerticiesTable*>& vertexTables,
		std::vector<VornicSeamMap>& seamMaps, std::vector<CVornicTextureCoordinatesTable*>& generated, bool baking, bool useCommonBox, bool capped,
		float offsetU, float offsetV, float scaleU, float scaleV, float rotation, bool unused);
	// Each eligible object with the world box seen from the object.
	static void GenerateTextureCoordinatesFromObject(std::vector<CVornic3DObject*>& objects, int type, std::vector<CVornicVerticiesTable*>& vertexTables,
		std::vector<VornicSeamMap>& seamMaps, std::vector<CVornicTextureCoordinatesTable*>& generated, CVornicBoundingBox box, bool baking, bool unused,
		bool capped, float offsetU, float offsetV, float scaleU, float scaleV, float rotation, bool unused2);
	// One object, with a box in its own space. A shared geometry is copied first and a shared
	// or missing target table replaced, so that others keep what they show.
	static void GenerateTextureCoordinate(CVornic3DObject* object, int type, CVornicBoundingBox box, std::vector<CVornicTextureCoordinatesTable*>& generated,
		std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps, bool baking, bool capped, float offsetU, float offsetV,
		float scaleU, float scaleV, float rotation, bool unused);

	static void CreateTextureCoordinatesPlane(CVornic3DObject* object, CVornicBoundingBox box, CVornicTextureCoordinatesTable* target,
		std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps);
	static void CreateTextureCoordinatesBox(CVornic3DObject* object, CVornicBoundingBox box, CVornicTextureCoordinatesTable* target,
		std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps, bool capped);
	static void CreateTextureCoordinatesSphere(CVornic3DObject* object, CVornicBoundingBox box, CVornicTextureCoordinatesTable* target,
		std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps);
	static void CreateTextureCoordinatesCylinder(CVornic3DObject* object, CVornicBoundingBox box, CVornicTextureCoordinatesTable* target,
		std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps, bool capped);

	// Grows the other table to the generated one's length and gives every duplicated vertex
	// the other table's coordinate of its source.
	static void FixOtherTable(CVornicTextureCoordinatesTable* other, CVornicTextureCoordinatesTable* generated, VornicSeamMap& map);
	// Leaves the baking coordinates as they are.
	static void NormalizeBakeTextureCoordinates(CVornic3DObject* object, double margin);
};

} // namespace Vornic
