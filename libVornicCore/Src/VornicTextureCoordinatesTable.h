#pragma once

#include "VornicBasicTable.h"
#include "VornicBoundingBox.h"
#include "VornicEntity.h"

#include <memory>
#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;

// A document's table of texture coordinates over a storage table.
class CVornicTextureCoordinatesTable : public CVornicEntity
{
public:
	static CVornicTextureCoordinatesTable* Create(CVornicDocument* document, bool throughCreator);

	CVornicTextureCoordinatesTable();
	// Deep copies of the other table's storages; the referencing set starts empty.
	CVornicTextureCoordinatesTable(const CVornicTextureCoordinatesTable& other);
	CVornicTextureCoordinatesTable& operator=(const CVornicTextureCoordinatesTable&) = delete;
	~CVornicTextureCoordinatesTable() override;

	enumEntityType EntityType() const override { return eEntityType_TEXTURE_COORDINATES_TABLE; }
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	unsigned long PushBack(double u, double v);
	// The storage takes the coordinate over; null appends (0, 0).
	unsigned long PushBack(CVornicTextureCoordinate* coordinate);
	CVornicTextureCoordinate* operator[](unsigned long index) const { return At(index); }
	// The (U, V) extent of the listed entries (all when null), at Z 1.
	CVornicBoundingBox BoundingBox(std::vector<unsigned long>* indices);
	unsigned long Size() const;
	CVornicTextureCoordinate* At(unsigned long index) const;
	void RemoveLast();
	void ModifyAt(unsigned long index, double u, double v);
	CVornicTextureCoordinatesTable* CreateCopy(CVornicDocument* document) const;

	void Add3DObjectToObjectsReferencingThisTable(CVornic3DObject* object);
	void Remove3DObjectFromObjectsReferencingThisTable(CVornic3DObject* object);
	std::vector<CVornic3DObject*> ObjectsReferencingThisTable() const;
	// The number of 3D objects using the table that are not marked deleted.
	unsigned int ReferenceCount() const;
	// Multiplies every U by u and V by v; nothing when both are exactly 1.
	virtual void Scale(double u, double v);
	// Turns every coordinate about (0, 0) by the angle in radians.
	virtual void Rotate(double angle);
	// Adds (u, v) to every coordinate.
	void Offset(double u, double v);
	// The size of the referencing set (it holds 3D objects), deleted ones included.
	unsigned int NumberOfGeometriesReferencingThisTable() const { return static_cast<unsigned int>(m_objects.size()); }

	CVornicBasicTextureCoordinatesTable* BasicTable() const { return m_referenced != nullptr ? m_referenced : m_owned; }
	void ReferenceBasicTable(CVornicBasicTextureCoordinatesTable* table) { m_referenced = table == m_owned ? nullptr : table; }
	// Takes the table over (null: a new one from the tables creator).
	void ReplaceBasicTable(CVornicBasicTextureCoordinatesTable* table);

private:
	std::set<CVornicID> m_objects;
	CVornicBasicTextureCoordinatesTable* m_referenced = nullptr;
	CVornicBasicTextureCoordinatesTable* m_owned;
	// The copy of another table's borrowed storage that a copied table reads through; owned.
	std::unique_ptr<CVornicBasicTextureCoordinatesTable> m_referencedCopy;
};

} // namespace Vornic
