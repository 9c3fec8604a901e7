#pragma once

#include <vector>

namespace Vornic
{

class CVornic3DObject;

// Finds the instances of a 3D object: the objects whose geometry shares its vertex table and
// which pass the tests the flags select. Every comparison is by identity of the shared entity.
class CVornic3DObjectInstanceLister
{
public:
	CVornic3DObjectInstanceLister() = default;

	// Appends the instances of the object in candidate order (the list is not cleared).
	void ListInstances(CVornic3DObject* object, std::vector<CVornic3DObject*>& instances) const;

	bool skipHidden = true;
	bool skipDeleted = true;
	bool listSelf = true;
	bool sameMaterial = false;
	bool sameTextureCoordinates = true;
	bool same2DGeometry = true;
	bool sameLineAndPolygonTables = true;
};

// Appends the 3D objects of every geometry that uses the object's vertex table, the object
// itself included; nothing for an object without geometry or vertex table.
void list_candidate_instances_for(CVornic3DObject* object, std::vector<CVornic3DObject*>& candidates);

} // namespace Vornic
