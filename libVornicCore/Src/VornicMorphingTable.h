#pragma once

#include "VornicGeneralEntity.h"
#include "VornicID.h"
#include "VornicString.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicGeometry;

// The morph targets of a mesh: alternative geometries with a weight each, in target order, and
// the 3D objects that use the table.
class CVornicMorphingTable : public CVornicGeneralEntity
{
public:
	static constexpr unsigned int kFirstVersion = 13003;

	// Stored in the document (null: the active document).
	explicit CVornicMorphingTable(CVornicDocument* document);
	CVornicMorphingTable(const CVornicMorphingTable& other);
	~CVornicMorphingTable() override;

	static CVornicMorphingTable* Create(CVornicDocument* document);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	void AddMorphGeometry(CVornicID id, double weight);
	void AddMorphGeometry(CVornicGeometry* geometry, double weight);
	CVornicGeometry* GetMorphGeometry(unsigned int index) const;
	// The first resolvable target whose name equals the text ignoring case.
	CVornicGeometry* GetMorphGeometry(CVornicString name) const;
	void ListAllMorphGeometries(std::vector<CVornicGeometry*>& out) const;
	void ListAllMorphGeometries(std::vector<CVornicID>& out) const;
	void ListAllMorphGeometriesWeights(std::vector<double>& out) const;
	bool HasMorphIndex(const CVornicGeometry* geometry, unsigned int& index) const;
	double GetMorphWeight(unsigned int index) const;
	double GetMorphWeight(const CVornicGeometry* geometry) const;
	void SetMorphWeight(const CVornicGeometry* geometry, double weight);
	void SetMorphWeight(unsigned int index, double weight);
	void SetMorphWeight(CVornicID id, double weight);
	bool HasMorphingGeometry() const { return !m_targets.empty(); }

	// Copies the targets into the document (null: the temporary document); the users stay behind.
	CVornicMorphingTable* CreateCopy(CVornicDocument* document);

	std::vector<CVornic3DObject*> ObjectsReferencingThisTable() const;
	virtual void Remove3DObjectFromObjectsReferencingThisTable(CVornic3DObject* object);
	virtual void Add3DObjectToObjectsReferencingThisTable(CVornic3DObject* object);

	// Converts the targets between positions and offsets from the object's own geometry: with
	// addBase offsets become positions, without it positions become offsets. With replace the new
	// table takes the old one's place for every user.
	static CVornicMorphingTable* ConvertMorphingType(CVornicMorphingTable* table, bool addBase, bool replace);
	static CVornicMorphingTable* ConvertMorphingType(CVornic3DObject* object, bool addBase, bool replace);

private:
	std::vector<CVornicID> m_targets;
	std::vector<double> m_weights;
	std::set<CVornicID> m_objects;
};

} // namespace Vornic
