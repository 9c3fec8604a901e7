/*
 * Keeps a mesh's morph targets and weights in two parallel vectors, plus the set of objects that
 * use the table. Targets and users are held as IDs and resolved on each access, so an entry may
 * resolve to null. CVornic3DObject::SetMorphingTable maintains both directions of the link between
 * object and table. ConvertMorphingType builds a second table with positions turned into offsets
 * or back, and can move every user over to it before the old data is destroyed.
 */
#include "VornicMorphingTable.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>

namespace Vornic
{

namespace
{
// Works on its own copy, so the caller's text keeps its case.
CVornicString Lowered(CVornicString text)
{
	text.ToLower();
	return text;
}

// Smallest stored target: an ID record (index, empty UUID string, type) and a weight.
constexpr uint64_t kMinimumTargetBytes = 12 + 8;

// A new table of base[j] +/- target[j]; null when either is empty or the target is longer.
template <typename Table>
Table* Combined(CVornicDocument* document, Table* base, Table* target, bool addBase)
{
	// A shorter target is accepted and the result has the target's length: with 100 base entries,
	// a target of 80 gives 80 and one of 120 gives null.
	if (base == nullptr || target == nullptr || base->Size() == 0 || target->Size() == 0 || target->Size() > base->Size())
		return nullptr;
	Table* combined = Table::Create(document, true);
	for (unsigned long j = 0; j < target->Size(); ++j)
	{
		// With base (1,2,3), the offset (0,1,0) becomes (1,3,3) when addBase is set, and (1,3,3)
		// becomes (0,1,0) when it is not. A null entry yields a zero one, so later indices stay
		// aligned.
		const CVornic3DVertex* t = target->At(j);
		const CVornic3DVertex* b = base->At(j);
		if (t == nullptr || b == nullptr)
			combined->PushBack(0, 0, 0);
		else if (addBase)
			combined->PushBack(t->X() + b->X(), t->Y() + b->Y(), t->Z() + b->Z());
		else
			combined->PushBack(t->X() - b->X(), t->Y() - b->Y(), t->Z() - b->Z());
	}
	return combined;
}

// True when every geometry that uses the table is one of the given ones.
template <typename Table>
bool OnlyUsedBy(Table* table, const std::vector<CVornicGeometry*>& geometries)
{
	// A table that no geometry uses also passes.
	std::vector<CVornicGeometry*> users;
	table->ListGeometriesReferencingThisTable(users);
	for (CVornicGeometry* user : users)
		if (std::find(geometries.begin(), geometries.end(), user) == geometries.end())
			return false;
	return true;
}
} // namespace

CVornicMorphingTable::CVornicMorphingTable(CVornicDocument* document)
	: CVornicGeneralEntity(document)
{
}

// Memberwise: the copy names the same target geometries and the same users. CreateCopy, in
// contrast, duplicates the geometries and starts without users.
CVornicMorphingTable::CVornicMorphingTable(const CVornicMorphingTable& other) = default;

CVornicMorphingTable::~CVornicMorphingTable() = default;

CVornicMorphingTable* CVornicMorphingTable::Create(CVornicDocument* document)
{
	return new CVornicMorphingTable(document);
}

// The one place where the vectors grow. Both must grow together, because an index found in one is
// used in the other unchecked. Duplicates are not refused, and lookups by geometry then find the
// first.
void CVornicMorphingTable::AddMorphGeometry(CVornicID id, double weight)
{
	m_targets.push_back(id);
	m_weights.push_back(weight);
}

void CVornicMorphingTable::AddMorphGeometry(CVornicGeometry* geometry, double weight)
{
	if (geometry != nullptr)
		AddMorphGeometry(geometry->ID(), weight);
}

// Null for an index past the end as well as for an ID that does not resolve to a geometry.
CVornicGeometry* CVornicMorphingTable::GetMorphGeometry(unsigned int index) const
{
	return index < m_targets.size() ? dynamic_cast<CVornicGeometry*>(m_targets[index].Entity()) : nullptr;
}

CVornicGeometry* CVornicMorphingTable::GetMorphGeometry(CVornicString name) const
{
	const CVornicString wanted = Lowered(name);
	for (const CVornicID& id : m_targets)
		if (auto* geometry = dynamic_cast<CVornicGeometry*>(id.Entity()); geometry != nullptr && Lowered(geometry->Name()) == wanted)
			return geometry;
	return nullptr;
}

void CVornicMorphingTable::ListAllMorphGeometries(std::vector<CVornicGeometry*>& out) const
{
	out.clear();
	// Unresolved targets are listed as null instead of being dropped, so positions still match the
	// weights list.
	for (const CVornicID& id : m_targets)
		out.push_back(dynamic_cast<CVornicGeometry*>(id.Entity()));
}

void CVornicMorphingTable::ListAllMorphGeometries(std::vector<CVornicID>& out) const
{
	out = m_targets;
}

void CVornicMorphingTable::ListAllMorphGeometriesWeights(std::vector<double>& out) const
{
	out = m_weights;
}

// Compares IDs, so nothing is resolved. The index is written only on success.
bool CVornicMorphingTable::HasMorphIndex(const CVornicGeometry* geometry, unsigned int& index) const
{
	if (geometry == nullptr)
		return false;
	const CVornicID id = geometry->ID();
	for (size_t i = 0; i < m_targets.size(); ++i)
	{
		if (m_targets[i] == id)
		{
			index = static_cast<unsigned int>(i);
			return true;
		}
	}
	return false;
}

// An absent target reads as 0.0, the same as one with zero weight.
double CVornicMorphingTable::GetMorphWeight(unsigned int index) const
{
	return index < m_weights.size() ? m_weights[index] : 0.0;
}

double CVornicMorphingTable::GetMorphWeight(const CVornicGeometry* geometry) const
{
	unsigned int index = 0;
	return HasMorphIndex(geometry, index) ? m_weights[index] : 0.0;
}

// Ignored when the geometry is not a target; the weight is stored without any range limit.
void CVornicMorphingTable::SetMorphWeight(const CVornicGeometry* geometry, double weight)
{
	unsigned int index = 0;
	if (HasMorphIndex(geometry, index))
		m_weights[index] = weight;
}

void CVornicMorphingTable::SetMorphWeight(unsigned int index, double weight)
{
	if (index < m_weights.size())
		m_weights[index] = weight;
}

void CVornicMorphingTable::SetMorphWeight(CVornicID id, double weight)
{
	if (auto* geometry = dynamic_cast<CVornicGeometry*>(id.Entity()))
		SetMorphWeight(geometry, weight);
}

CVornicMorphingTable* CVornicMorphingTable::CreateCopy(CVornicDocument* document)
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicMorphingTable* copy = Create(document);
	// Targets that cannot be resolved or copied are left out, so later ones move up: A, missing, C
	// becomes A, C. The weight is therefore read with the old index, here 2 for C.
	for (size_t i = 0; i < m_targets.size(); ++i)
	{
		auto* target = dynamic_cast<CVornicGeometry*>(m_targets[i].Entity());
		if (target == nullptr)
			continue;
		if (CVornicGeometry* geometry = target->CreateCopy(document, true))
			copy->AddMorphGeometry(geometry, GetMorphWeight(static_cast<unsigned int>(i)));
	}
	return copy;
}

// Returns a separate list, so a caller may relink objects while walking it, as ConvertMorphingType
// does.
std::vector<CVornic3DObject*> CVornicMorphingTable::ObjectsReferencingThisTable() const
{
	std::vector<CVornic3DObject*> out;
	for (const CVornicID& id : m_objects)
		if (auto* object = dynamic_cast<CVornic3DObject*>(id.Entity()))
			out.push_back(object);
	return out;
}

// Changes the table's side alone; the object's own ID of the table is handled by SetMorphingTable.
void CVornicMorphingTable::Remove3DObjectFromObjectsReferencingThisTable(CVornic3DObject* object)
{
	if (object != nullptr)
		m_objects.erase(object->ID());
}

void CVornicMorphingTable::Add3DObjectToObjectsReferencingThisTable(CVornic3DObject* object)
{
	if (object != nullptr)
		m_objects.insert(object->ID());
}

CVornicMorphingTable* CVornicMorphingTable::ConvertMorphingType(CVornicMorphingTable* table, bool addBase, bool replace)
{
	if (table == nullptr)
		return nullptr;
	// The base geometry is that of the first user in ID order. Without users there is no base,
	// hence null.
	const std::vector<CVornic3DObject*> objects = table->ObjectsReferencingThisTable();
	return objects.empty() ? nullptr : ConvertMorphingType(objects.front(), addBase, replace);
}

// Without replace, the caller gets an additional table and the old one stays in use, even if no
// target could be converted. With replace, null means that nothing changed.
CVornicMorphingTable* CVornicMorphingTable::ConvertMorphingType(CVornic3DObject* object, bool addBase, bool replace)
{
	if (object == nullptr)
		return nullptr;
	CVornicMorphingTable* old = object->MorphingTable();
	CVornicGeometry* geometry = object->Geometry();
	if (old == nullptr || geometry == nullptr)
		return nullptr;
	CVornicVerticiesTable* baseVertices = geometry->VerticiesTable();
	CVornicVerticiesNormalsTable* baseNormals = geometry->VerticiesNormalsTable();
	CVornicDocument* document = object->Document();

	CVornicMorphingTable* converted = Create(document);
	std::vector<CVornicGeometry*> oldTargets;
	std::vector<CVornicVerticiesTable*> oldVertices;
	std::vector<CVornicVerticiesNormalsTable*> oldNormals;
	bool anything = false;
	std::vector<CVornicGeometry*> targets;
	old->ListAllMorphGeometries(targets);
	for (CVornicGeometry* target : targets)
	{
		if (target == nullptr)
			continue;
		oldTargets.push_back(target);
		// Each resolvable target gets a new geometry under its old name, so lookups by name such
		// as "Length" work on the new table too.
		CVornicGeometry* made = CVornicGeometry::Create(document);
		made->SetName(target->Name());
		converted->AddMorphGeometry(made, old->GetMorphWeight(target));
		// A target longer than its base cannot be converted and keeps an empty geometry.
		if (CVornicVerticiesTable* vertices = Combined(document, baseVertices, target->VerticiesTable(), addBase))
		{
			made->SetVerticiesTable(vertices);
			oldVertices.push_back(target->VerticiesTable());
			anything = true;
		}
		if (CVornicVerticiesNormalsTable* normals = Combined(document, baseNormals, target->VerticiesNormalsTable(), addBase))
		{
			made->SetVerticiesNormalsTable(normals);
			oldNormals.push_back(target->VerticiesNormalsTable());
			anything = true;
		}
	}
	if (!replace)
		return converted;
	// Nothing was convertible, so the new geometries and the new table are removed again and the
	// old table stays in place.
	if (!anything)
	{
		std::vector<CVornicGeometry*> made;
		converted->ListAllMorphGeometries(made);
		for (CVornicGeometry* g : made)
			CVornicEntity::Destroy(g);
		delete converted;
		return nullptr;
	}
	// Every user of the old table moves to the new one, so none is left pointing at it.
	for (CVornic3DObject* user : old->ObjectsReferencingThisTable())
		user->SetMorphingTable(converted);
	// Covers an object that the old table did not list as a user; for one already moved, this only
	// removes and re-adds its entry.
	object->SetMorphingTable(converted);
	// Old tables and targets go only when nothing outside the old targets still uses them.
	for (CVornicVerticiesTable* table : oldVertices)
		if (OnlyUsedBy(table, oldTargets))
			CVornicEntity::Destroy(table);
	// Tables go before the targets because the check relies on the targets still referring to
	// them. A table shared with the base geometry survives, as that user is not among the old
	// targets.
	for (CVornicVerticiesNormalsTable* table : oldNormals)
		if (OnlyUsedBy(table, oldTargets))
			CVornicEntity::Destroy(table);
	// A target that some object also shows as its own geometry is kept.
	for (CVornicGeometry* target : oldTargets)
		if (target->ObjectsReferencingThisGeometry().empty())
			CVornicEntity::Destroy(target);
	// After a successful replace, pointers to the old table are invalid; callers must continue
	// with the returned one.
	delete old;
	return converted;
}

bool CVornicMorphingTable::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// Archives older than the first version that has this table leave it unchanged and count as
	// success.
	if (archive.Version() < kFirstVersion || !archive.OnBegin())
		return true;
	if (!CVornicGeneralEntity::ArchiveReadWrite(archive))
		return false;
	unsigned int count = static_cast<unsigned int>(m_targets.size());
	if (!archive.ReadWrite(count))
		return false;
	if (archive.IsReaderArchive())
	{
		// Rejects a corrupt count before the loop: 100 remaining bytes hold at most 100 / 20 = 5
		// targets, so 6 fails.
		if (count > archive.RemainingBytes() / kMinimumTargetBytes)
			return false;
		// Reading appends to the targets already held, so it expects an empty table.
		for (unsigned int i = 0; i < count; ++i)
		{
			CVornicID id;
			double weight = 0.0;
			if (!archive.ReadWrite(static_cast<CVornicArchivable&>(id)) || !archive.ReadWrite(weight))
				return false;
			AddMorphGeometry(id, weight);
		}
	}
	else
	{
		// The layout is ID, weight, ID, weight; reader and writer must keep the same order.
		for (size_t i = 0; i < m_targets.size(); ++i)
		{
			CVornicID id = m_targets[i];
			double weight = m_weights[i];
			if (!archive.ReadWrite(static_cast<CVornicArchivable&>(id)) || !archive.ReadWrite(weight))
				return false;
		}
	}
	return archive.ReadWrite(m_objects);
}

// The object's side of the link.

CVornicMorphingTable* CVornic3DObject::MorphingTable() const
{
	return dynamic_cast<CVornicMorphingTable*>(m_morphing.Entity());
}

bool CVornic3DObject::HasMorphingGeometry() const
{
	const CVornicMorphingTable* table = MorphingTable();
	return table != nullptr && table->HasMorphingGeometry();
}

void CVornic3DObject::SetMorphingTable(CVornicMorphingTable* table)
{
	// Leaving the previous table comes first. If both are the same table, the object is removed
	// and added again, and so ends up listed once.
	if (CVornicMorphingTable* previous = MorphingTable())
		previous->Remove3DObjectFromObjectsReferencingThisTable(this);
	if (table == nullptr)
		return;
	m_morphing = table->ID();
	table->Add3DObjectToObjectsReferencingThisTable(this);
}

} // namespace Vornic
