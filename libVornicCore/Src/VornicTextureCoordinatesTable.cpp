/*
 * Implements the texture coordinate table entity, which adds a name, a document and a record of
 * the 3D objects using it to a replaceable block of storage. Element access, edits and archiving
 * go to the storage that BasicTable() returns. Scale, Offset and Rotate are built on Size, At and
 * ModifyAt, so they work with any kind of storage. Users are kept as IDs and turned into objects
 * only when asked for.
 */
#include "VornicTextureCoordinatesTable.h"

#include "Vornic3DObject.h"
#include "VornicDocumentsContainer.h"
#include "VornicTablesCreator.h"
#include "VornicZLIBArchiver.h"

#include <cmath>

namespace Vornic
{

CVornicTextureCoordinatesTable* CVornicTextureCoordinatesTable::Create(CVornicDocument* document, bool throughCreator)
{
	// The creator chooses the kind of storage and itself calls back with false, which ends the
	// detour below.
	if (throughCreator)
		return CVornicTablesCreator::getInstance()->CreateTextureCoordinatesTable(document);
	auto* table = new CVornicTextureCoordinatesTable();
	table->Store(document);
	return table;
}

CVornicTextureCoordinatesTable::CVornicTextureCoordinatesTable()
	: m_owned(CVornicBasicTextureCoordinatesTable::Create())
{
}

// Copies the storage deeply, so later edits do not reach the source. The set of referencing
// objects is not taken over.
CVornicTextureCoordinatesTable::CVornicTextureCoordinatesTable(const CVornicTextureCoordinatesTable& other)
	: CVornicEntity(other)
	, m_owned(other.m_owned->CreateCopy())
{
	if (other.m_referenced != nullptr)
	{
		// The copy is held by m_referencedCopy and m_referenced merely points to it; the
		// destructor therefore deletes m_owned alone.
		m_referencedCopy.reset(other.m_referenced->CreateCopy());
		m_referenced = m_referencedCopy.get();
	}
}

CVornicTextureCoordinatesTable::~CVornicTextureCoordinatesTable()
{
	delete m_owned;
}

// Takes ownership of the given storage. Null asks for empty storage from the current creator, so
// m_owned is replaced in that case as well.
void CVornicTextureCoordinatesTable::ReplaceBasicTable(CVornicBasicTextureCoordinatesTable* table)
{
	// Cleared before the early return, so m_referenced is null after each call, even when the
	// owned table is passed in again.
	m_referenced = nullptr;
	// Without this test the delete below would free the very table that is being installed.
	if (table == m_owned)
		return;
	delete m_owned;
	m_owned = table != nullptr ? table : CVornicTablesCreator::getInstance()->CreateBasicTextureCoordinatesTable();
}

unsigned long CVornicTextureCoordinatesTable::PushBack(double u, double v)
{
	return BasicTable()->PushBack(new CVornicTextureCoordinate(u, v));
}

unsigned long CVornicTextureCoordinatesTable::Size() const
{
	return BasicTable()->Size();
}

CVornicTextureCoordinate* CVornicTextureCoordinatesTable::At(unsigned long index) const
{
	return BasicTable()->At(index);
}

void CVornicTextureCoordinatesTable::RemoveLast()
{
	BasicTable()->RemoveLast();
}

void CVornicTextureCoordinatesTable::ModifyAt(unsigned long index, double u, double v)
{
	BasicTable()->ModifyAt(index, CVornicTextureCoordinate(u, v));
}

CVornicTextureCoordinatesTable* CVornicTextureCoordinatesTable::CreateCopy(CVornicDocument* document) const
{
	// Without a document the copy goes to the temporary document.
	CVornicDocument* target = document != nullptr ? document : CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicTextureCoordinatesTable* copy = CVornicTablesCreator::getInstance()->CreateTextureCoordinatesTable(target);
	// The storage the creator chose is deleted in favour of a copy of this table's own, so the
	// source decides what the new table holds, whatever creator is installed.
	copy->ReplaceBasicTable(BasicTable() != nullptr ? BasicTable()->CreateCopy() : nullptr);
	copy->SetName(Name());
	return copy;
}

void CVornicTextureCoordinatesTable::Add3DObjectToObjectsReferencingThisTable(CVornic3DObject* object)
{
	// Stored by ID in a set, so adding the same object twice counts once.
	if (object != nullptr)
		m_objects.insert(object->ID());
}

void CVornicTextureCoordinatesTable::Remove3DObjectFromObjectsReferencingThisTable(CVornic3DObject* object)
{
	if (object != nullptr)
		m_objects.erase(object->ID());
}

std::vector<CVornic3DObject*> CVornicTextureCoordinatesTable::ObjectsReferencingThisTable() const
{
	// IDs that lead to no entity, or to one that is not a 3D object, are left out, so the result
	// can be shorter than the set.
	std::vector<CVornic3DObject*> out;
	for (const CVornicID& id : m_objects)
		if (auto* object = dynamic_cast<CVornic3DObject*>(id.Entity()))
			out.push_back(object);
	return out;
}

// Writes the entity part, the coordinates and then the user IDs; ReadFromArchive must follow the
// same order.
bool CVornicTextureCoordinatesTable::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::WriteIntoArchive(archive))
		return false;
	// Version 12525 is the first with the compressed block; 12524 and earlier use the plain form.
	// The test must stay the same in both directions.
	if (archive->Version() > 12524)
	{
		// A block that fails to write fails the record: nothing reports success after a failure.
		CVornicZLIBArchiver zlib(archive);
		if (!zlib.WriteTextureCoordinatesTable(BasicTable()))
			return false;
	}
	else if (!BasicTable()->WriteIntoArchive(archive))
		return false;
	// ReadWrite serves reading as well as writing, so it gets a copy and m_objects stays
	// untouched.
	std::set<CVornicID> ids = m_objects;
	return archive->ReadWrite(ids);
}

bool CVornicTextureCoordinatesTable::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::ReadFromArchive(archive))
		return false;
	if (archive->Version() > 12524)
	{
		// A damaged block fails the read instead of reading on past it as if it were whole.
		CVornicZLIBArchiver zlib(archive);
		if (!zlib.ReadTextureCoordinatesFromArchive(BasicTable()))
			return false;
	}
	else if (!BasicTable()->ReadFromArchive(archive))
		return false;
	return archive->ReadWrite(m_objects);
}

// Counts live users only. A deleted object stays in the set, so three IDs with one deleted object
// give 2.
unsigned int CVornicTextureCoordinatesTable::ReferenceCount() const
{
	unsigned int count = 0;
	for (const CVornic3DObject* object : ObjectsReferencingThisTable())
		if (!object->IsDeleted())
			++count;
	return count;
}

void CVornicTextureCoordinatesTable::Scale(double u, double v)
{
	// Scaling by 1 changes nothing, so the pass over all entries is spared.
	if (u == 1.0 && v == 1.0)
		return;
	const unsigned long size = Size();
	for (unsigned long i = 0; i < size; ++i)
		if (const CVornicTextureCoordinate* c = At(i))
			ModifyAt(i, c->U() * u, c->V() * v);
}

unsigned long CVornicTextureCoordinatesTable::PushBack(CVornicTextureCoordinate* coordinate)
{
	// A null pointer adds (0, 0) instead of being skipped, so later entries keep the index the
	// caller expects.
	return BasicTable()->PushBack(coordinate != nullptr ? coordinate : new CVornicTextureCoordinate(0.0, 0.0));
}

CVornicBoundingBox CVornicTextureCoordinatesTable::BoundingBox(std::vector<unsigned long>* indices)
{
	CVornicBoundingBox box;
	box.Include(this, indices);
	return box;
}

void CVornicTextureCoordinatesTable::Offset(double u, double v)
{
	const unsigned long size = Size();
	for (unsigned long i = 0; i < size; ++i)
		if (const CVornicTextureCoordinate* c = At(i))
			ModifyAt(i, c->U() + u, c->V() + v);
}

// Turns each coordinate about the origin by an angle in radians, from the U axis towards the V
// axis: a quarter turn takes (1, 0) to (0, 1), up to rounding.
void CVornicTextureCoordinatesTable::Rotate(double angle)
{
	const double cosine = std::cos(angle);
	const double sine = std::sin(angle);
	const unsigned long size = Size();
	for (unsigned long i = 0; i < size; ++i)
		if (const CVornicTextureCoordinate* c = At(i))
		{
			// Both old values are needed for both new ones, so they are read before ModifyAt
			// changes the entry.
			const double u = c->U();
			const double v = c->V();
			ModifyAt(i, u * cosine - v * sine, u * sine + v * cosine);
		}
}

} // namespace Vornic
