#pragma once

namespace Vornic
{

class CVornic3DObject;
class CVornicDocument;
class CVornicEdgeDescriptor;
class CVornicLinePath;

// Turns edge geometry of 3D objects into line paths: straight segments in world coordinates,
// chained end to start into one composite path with one common normal.
class CVornicLinePathGenerationTools
{
public:
	// From the polylines of the object's geometry; null when it has none.
	static CVornicLinePath* From3DObjectToLinePath(CVornic3DObject* object, CVornicDocument* document);
	// From the named edge of the object's loops geometry, or the whole loop that holds it; null
	// when the object, its loops geometry, the loop or the edge is missing.
	static CVornicLinePath* FromEdgeDescriptorToLinePath(const CVornicEdgeDescriptor& descriptor, bool wholeLoop,
		CVornicDocument* document);
	// Turns the pivot's z axis onto the path's normal at its start and centres it on the box.
	static void AlignPathPivot(CVornicLinePath* linePath);
};

} // namespace Vornic
