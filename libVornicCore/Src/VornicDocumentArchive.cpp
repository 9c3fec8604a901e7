// The .sim layout of the documents container and of a document body: the header, the entity
// tables in their fixed order with the first file version of each, and the trailing document
// fields.

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"
#include "VornicBasicShapeObject.h"
#include "VornicAnnotation.h"
#include "VornicCamera.h"
#include "VornicChar3D.h"
#include "VornicDecal.h"
#include "VornicDecalObject.h"
#include "VornicDocumentInstance.h"
#include "VornicDocument.h"
#include "VornicSplatData.h"
#include "VornicDocumentsContainer.h"
#include "VornicEmitter.h"
#include "VornicEntitiesCleaner.h"
#include "VornicGeneralEntity.h"
#include "VornicGeneralEntityProxy.h"
#include "VornicGeometry.h"
#include "VornicImage.h"
#include "VornicLight.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicMaterialGroup.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicMorphController.h"
#include "VornicSceneNodeQuery.h"
#include "VornicSectionPlane.h"
#include "VornicSkeletonJoint.h"
#include "VornicString3D.h"
#include "VornicString3DInfo.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"
#include "VornicZLIBArchiver.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace Vornic
{

namespace
{
enum class TableForm
{
	Plain,
	Versioned,
};

using EntityCreator = CVornicEntity* (*)(CVornicDocument*);

// One entity table of the document body. A table whose entity class this library does not have
// yet has no creator: it is written as a table of its index-0 slot only, and a file that holds
// entities of it cannot be read.
struct TableRow
{
	enumEntityType type;
	TableForm form;
	unsigned int minimumVersion;
	bool cleaned;
	EntityCreator create;
};

template <typename T>
CVornicEntity* CreateOf(CVornicDocument* document)
{
	return T::Create(document);
}

template <typename T>
CVornicEntity* CreateThroughCreator(CVornicDocument* document)
{
	return T::Create(document, true);
}

// Stored lights start as point lights; their records name their own kind.
CVornicEntity* CreatePointLight(CVornicDocument* document)
{
	return CVornicLight::Create(document, CVornicString(L"CVornicBasicPointLight"));
}

// Rows 6 to 35 of the body, in file order.
const TableRow kTables[] = {
	{eEntityType_TRANSFORM_NODE, TableForm::Plain, 0, false, &CreateOf<CVornicTransformNode>},
	{eEntityType_OBJECT, TableForm::Plain, 0, false, &CreateOf<CVornic3DObject>},
	{eEntityType_GEOMETRY, TableForm::Versioned, 10000, true, &CreateOf<CVornicGeometry>},
	{eEntityType_TRANSFORM, TableForm::Plain, 0, false, &CreateOf<CVornicTransform>},
	{eEntityType_VERTICES_TABLE, TableForm::Plain, 0, true, &CreateThroughCreator<CVornicVerticiesTable>},
	{eEntityType_VERTICES_NORMALS_TABLE, TableForm::Plain, 0, true, &CreateThroughCreator<CVornicVerticiesNormalsTable>},
	{eEntityType_POLYGONS_TABLE, TableForm::Plain, 0, true, &CreateOf<CVornicPolygonsTable>},
	{eEntityType_TEXTURE_COORDINATES_TABLE, TableForm::Plain, 0, true, &CreateThroughCreator<CVornicTextureCoordinatesTable>},
	{eEntityType_CAMERA, TableForm::Plain, 0, false, &CreateOf<CVornicCamera>},
	{eEntityType_IMAGE, TableForm::Plain, 0, false, &CreateOf<CVornicImage>},
	{eEntityType_DOCUMENT_INSTANCE, TableForm::Plain, 0, false, &CreateOf<CVornicDocumentInstance>},
	{eEntityType_DECAL, TableForm::Plain, 0, false, &CreateOf<CVornicDecal>},
	{eEntityType_LIGHT_SOURCE, TableForm::Plain, 0, false, &CreateThroughCreator<CVornicLightSource>},
	{eEntityType_LIGHT, TableForm::Plain, 0, false, &CreatePointLight},
	{eEntityType_BSPLINE, TableForm::Versioned, 10000, false, &CreateOf<CVornicBSpline>},
	{eEntityType_CHAR3D, TableForm::Plain, 0, false, &CreateOf<CVornicChar3D>},
	{eEntityType_STRING3D, TableForm::Plain, 0, false, &CreateOf<CVornicString3D>},
	{eEntityType_STRING3D_INFO, TableForm::Plain, 0, false, &CreateOf<CVornicString3DInfo>},
	{eEntityType_MATERIAL_GROUP, TableForm::Plain, 0, false, &CreateOf<CVornicMaterialGroup>},
	{eEntityType_SECTION_PLANE, TableForm::Plain, 0, false, &CreateOf<CVornicSectionPlane>},
	{eEntityType_DECAL_OBJECT, TableForm::Plain, 0, false, &CreateOf<CVornicDecalObject>},
	{eEntityType_GEOMETRY2D, TableForm::Versioned, 10000, true, &CreateOf<CVornic2DGeometry>},
	{eEntityType_ANNOTATION, TableForm::Versioned, 10200, false, &CreateOf<CVornicAnnotation>},
	{eEntityType_POLYLINES_TABLE, TableForm::Versioned, 10219, true, &CreateOf<CVornicPolyLinesTable>},
	{eEntityType_BASIC_SHAPE_OBJECT, TableForm::Versioned, 10303, false, &CreateOf<CVornicBasicShapeObject>},
	{eEntityType_LINE_PATH, TableForm::Versioned, 11000, false, &CreateOf<CVornicLinePath>},
	{eEntityType_EMITTER, TableForm::Plain, 0, false, &CreateOf<CVornicEmitter>},
	{eEntityType_SKELETON_JOINT, TableForm::Versioned, 12500, false, &CreateOf<CVornicSkeletonJoint>},
	{eEntityType_SCENE_NODE_QUERY, TableForm::Versioned, 12521, false, &CreateOf<CVornicSceneNodeQuery>},
	{eEntityType_MORPH_CONTROLLER, TableForm::Versioned, 13003, false, &CreateOf<CVornicMorphController>},
};

constexpr unsigned int kReservedHeaderFirst = 13001;
constexpr unsigned int kReservedHeaderSecond = 13002;
constexpr unsigned int kReservedHeaderThird = 10241;
constexpr unsigned int kLegacyStrings = 10020;
constexpr unsigned int kMaterialTypeNames = 10029;
constexpr unsigned int kLengthUnit = 10216;
constexpr unsigned int kSavableEntities = 10260;
constexpr unsigned int kReservedFlag = 12502;
constexpr unsigned int kSplats = 13053;
constexpr unsigned int kLastVersionWithoutStringBackReferences = 10014;

std::vector<CVornicEntity*> TableToWrite(CVornicDocument* document, const TableRow& row)
{
	std::vector<CVornicEntity*> table;
	for (unsigned int i = 0; i < document->TableSize(row.type); ++i)
		table.push_back(document->EntityAt(row.type, i));
	if (row.cleaned)
		return CVornicEntitiesCleaner::getInstance()->CleanNotReferencedEntities(table, row.type);
	return table;
}

bool WriteTable(CVornicArchiveBase* archive, CVornicDocument* document, const TableRow& row)
{
	if (row.form == TableForm::Versioned && archive->Version() < row.minimumVersion)
	{
		unsigned int placeholder = 0;
		return archive->ReadWrite(placeholder);
	}
	std::vector<CVornicEntity*> table = TableToWrite(document, row);
	unsigned int n = static_cast<unsigned int>(std::max<size_t>(table.size(), 1));
	if (!archive->ReadWrite(n))
		return false;
	for (size_t i = 1; i < table.size(); ++i)
	{
		CVornicEntity* entity = table[i];
		// Characters retired by their string carry no character and are not stored.
		const auto* character = dynamic_cast<const CVornicChar3D*>(entity);
		bool present = entity != nullptr && (character == nullptr || !character->DeletedByGeneration());
		if (!archive->ReadWrite(present))
			return false;
		if (present && !(row.form == TableForm::Versioned ? entity->ArchiveReadWrite(*archive) : entity->WriteIntoArchive(archive)))
			return false;
		archive->TickProgress(1);
	}
	return true;
}

// An entity's own ID names the slot it is read into. One that names another slot, table or document
// is a damaged record: the IDs that refer to the slot would find an entity that claims to be
// elsewhere, the cleaner would count it unreferenced, and the writer would leave out or renumber
// the wrong entity.
bool NamesItsSlot(CVornicEntity* entity, CVornicDocument* document, enumEntityType type, unsigned int index)
{
	const CVornicID& id = entity->ID();
	if (id.Index() == index && id.EntityType() == type && id.DocumentUUID() == document->UUID())
		return true;
	std::fprintf(stderr, "Vornic archive: an entity read into slot %u names another slot as its own, read refused\n", index);
	return false;
}

bool ReadTable(CVornicArchiveBase* archive, CVornicDocument* document, const TableRow& row)
{
	if (row.form == TableForm::Versioned && archive->Version() < row.minimumVersion)
	{
		unsigned int placeholder = 0;
		return archive->ReadWrite(placeholder);
	}
	unsigned int n = 0;
	if (!archive->ReadWrite(n))
		return false;
	if (n <= 1)
		return true;
	// Every stored slot takes at least its presence byte.
	if (row.create == nullptr || n - 1 > archive->RemainingBytes())
		return false;
	if (row.form == TableForm::Plain)
	{
		document->ClearTable(row.type);
		row.create(document);
		for (unsigned int i = 1; i < n; ++i)
		{
			bool present = false;
			if (!archive->ReadWrite(present))
				return false;
			if (present)
			{
				CVornicEntity* entity = row.create(document);
				if (!entity->ReadFromArchive(archive) || !NamesItsSlot(entity, document, row.type, i))
					return false;
			}
			else
				document->AppendEmptySlot(row.type);
			archive->TickProgress(1);
		}
		return true;
	}
	const unsigned int sizeOnEntry = document->TableSize(row.type);
	for (unsigned int i = 1; i < n; ++i)
	{
		if (sizeOnEntry != n)
			row.create(document);
		bool present = false;
		if (!archive->ReadWrite(present))
			return false;
		CVornicEntity* entity = document->EntityAt(row.type, i);
		if (present && (entity == nullptr || !entity->ArchiveReadWrite(*archive) || !NamesItsSlot(entity, document, row.type, i)))
			return false;
		archive->TickProgress(1);
	}
	return true;
}

void BreakParentLoops(CVornicDocument* document)
{
	std::vector<CVornicSceneNode*> nodes;
	document->ListAllSceneNodes(nodes, false);
	for (CVornicSceneNode* node : nodes)
	{
		if (node == nullptr)
			continue;
		std::set<const CVornicSceneNode*> chain{node};
		CVornicSceneNode* current = node;
		while (CVornicSceneNode* parent = current->Parent(false))
		{
			if (!chain.insert(parent).second)
			{
				current->SetParent(nullptr);
				break;
			}
			current = parent;
		}
	}
}

bool ReadWriteUUID(CVornicArchiveBase* archive, CVornicUUID& uuid)
{
	return archive->IsReaderArchive() ? uuid.ReadFromArchive(archive) : uuid.WriteIntoArchive(archive);
}

bool ReadWriteHeader(CVornicArchiveBase* archive)
{
	const unsigned int version = archive->Version();
	bool first = false;
	CVornicString second;
	bool third = false;
	return (version < kReservedHeaderFirst || archive->ReadWrite(first)) &&
		(version < kReservedHeaderSecond || archive->ReadWrite(second)) && (version < kReservedHeaderThird || archive->ReadWrite(third));
}
} // namespace

long CVornicDocument::CountArchiveProgressUnits() const
{
	long units = static_cast<long>(TableSize(eEntityType_MATERIAL));
	for (const TableRow& row : kTables)
		units += static_cast<long>(TableSize(row.type));
	return units;
}

void CVornicDocument::ListSavableEntities(std::vector<CVornicGeneralEntity*>& out) const
{
	for (CVornicGeneralEntityProxy* proxy : GeneralEntityProxiesInOrder())
	{
		CVornicGeneralEntity* entity = proxy->Entity();
		if (entity != nullptr && !entity->IsDeleted() && CVornicArchivableFactory::GetInstance()->IsOfRegisteredType(entity))
			out.push_back(entity);
	}
}

bool CVornicDocument::WriteMaterialsIntoArchive(CVornicArchiveBase* archive)
{
	const unsigned int size = TableSize(eEntityType_MATERIAL);
	unsigned int n = std::max(size, 1u);
	if (!archive->ReadWrite(n))
		return false;
	for (unsigned int i = 1; i < size; ++i)
	{
		auto* material = dynamic_cast<CVornicMaterial*>(EntityAt(eEntityType_MATERIAL, i));
		bool present = material != nullptr;
		if (!archive->ReadWrite(present))
			return false;
		if (present)
		{
			CVornicID id = material->ID();
			if (!id.WriteIntoArchive(archive) || !material->WriteIntoArchive(archive))
				return false;
		}
		// Written slots count for progress whether they hold a material or not.
		archive->TickProgress(1);
	}
	return true;
}

bool CVornicDocument::ReadMaterialsFromArchive(CVornicArchiveBase* archive)
{
	unsigned int n = 0;
	if (!archive->ReadWrite(n))
		return false;
	if (n <= 1)
		return true;
	if (n - 1 > archive->RemainingBytes())
		return false;
	ClearTable(eEntityType_MATERIAL);
	CVornicMaterial::Create(this);
	for (unsigned int i = 1; i < n; ++i)
	{
		bool present = false;
		if (!archive->ReadWrite(present))
			return false;
		if (!present)
		{
			AppendEmptySlot(eEntityType_MATERIAL);
			continue;
		}
		CVornicID stored;
		if (!stored.ReadFromArchive(archive))
			return false;
		CVornicMaterial* material = nullptr;
		if (archive->Version() < kMaterialTypeNames)
		{
			CVornicString typeName;
			unsigned int legacy = 0;
			if (!archive->ReadWrite(typeName) || !archive->ReadWrite(legacy))
				return false;
			material = CVornicMaterial::CreateMaterial(typeName, this);
		}
		else
			material = CVornicMaterial::Create(this);
		if (material == nullptr || !material->ReadFromArchive(archive))
			return false;
		archive->TickProgress(1);
	}
	return true;
}

bool CVornicDocument::WriteIntoArchive(CVornicArchiveBase* archive)
{
	const unsigned int version = archive->Version();
	if (!ReadWriteUUID(archive, m_uuid) || !m_activeCamera.WriteIntoArchive(archive) || !m_activeImage.WriteIntoArchive(archive) ||
		!WriteMaterialsIntoArchive(archive))
		return false;
	for (const TableRow& row : kTables)
		if (!WriteTable(archive, this, row))
			return false;
	for (int i = 0; i < m_reservedIntegers; ++i)
	{
		unsigned int zero = 0;
		if (!archive->ReadWrite(zero))
			return false;
	}
	// Only the instances that still resolve to a live entity.
	std::vector<CVornicID> instances;
	for (const CVornicID& id : m_instances)
		if (id.Entity() != nullptr && !id.Entity()->IsDeleted())
			instances.push_back(id);
	unsigned int count = static_cast<unsigned int>(instances.size());
	if (!archive->ReadWrite(count))
		return false;
	for (CVornicID& id : instances)
		if (!id.WriteIntoArchive(archive))
			return false;
	if (version >= kLengthUnit && !m_unit.ArchiveReadWrite(*archive))
		return false;
	if (version >= kSavableEntities)
	{
		std::vector<CVornicGeneralEntity*> savable;
		ListSavableEntities(savable);
		if (!archive->PerformReadWrite(savable))
			return false;
	}
	bool reserved = false;
	if (version >= kReservedFlag && !archive->ReadWrite(reserved))
		return false;
	if (version >= kSplats)
	{
		// Every live splat data of the document that has a payload and a live object to carry it,
		// in the order of the general entities: its ID, then its packed payload as a compressed
		// block.
		std::vector<CVornicSplatData*> splats;
		for (CVornicGeneralEntityProxy* proxy : GeneralEntityProxiesInOrder())
			if (auto* splat = dynamic_cast<CVornicSplatData*>(proxy->Entity()))
				if (!splat->IsDeleted() && splat->PackedData() != nullptr && splat->Object() != nullptr && !splat->Object()->IsDeleted())
					splats.push_back(splat);
		unsigned int count = static_cast<unsigned int>(splats.size());
		if (!archive->ReadWrite(count))
			return false;
		for (CVornicSplatData* splat : splats)
		{
			CVornicGeneralID id = splat->ID();
			const unsigned char* payload = splat->PackedData();
			const unsigned int size = splat->SplatCount() * 32u;
			CVornicZLIBArchiver zlib(archive);
			if (!id.ArchiveReadWrite(*archive) || !zlib.WriteByteBuffer(payload, size))
				return false;
			archive->TickProgress(1);
		}
	}
	return true;
}

namespace
{
// Every corner that a geometry's polygons name must be a vertex of its vertex table; a file whose
// faces point past their vertices is damaged.
bool CornersNameVertices(CVornicDocument* document)
{
	for (unsigned int i = 1; i < document->TableSize(eEntityType_GEOMETRY); ++i)
	{
		auto* geometry = dynamic_cast<CVornicGeometry*>(document->EntityAt(eEntityType_GEOMETRY, i));
		CVornicPolygonsTable* polygons = geometry != nullptr ? geometry->PolygonsTable() : nullptr;
		CVornicVerticiesTable* vertices = geometry != nullptr ? geometry->VerticiesTable() : nullptr;
		if (polygons != nullptr && vertices != nullptr && polygons->CornerSpanRead() > vertices->Size())
		{
			std::fprintf(stderr, "Vornic archive: polygons name corners past their %lu vertices, read refused\n", vertices->Size());
			return false;
		}
	}
	return true;
}
} // namespace

bool CVornicDocument::ReadFromArchive(CVornicArchiveBase* archive)
{
	const unsigned int version = archive->Version();
	CVornicUUID stored;
	if (!ReadWriteUUID(archive, stored))
		return false;
	if (version <= kLegacyStrings)
	{
		CVornicString first;
		CVornicString second;
		if (!archive->ReadWrite(first) || !archive->ReadWrite(second))
			return false;
	}
	CVornicID camera;
	CVornicID image;
	if (!camera.ReadFromArchive(archive) || !image.ReadFromArchive(archive) || !ReadMaterialsFromArchive(archive))
		return false;
	for (const TableRow& row : kTables)
	{
		if (!ReadTable(archive, this, row))
			return false;
		// Vertex and normal blocks may decode beside the reading of the tables up to here; later
		// entities (parametric shapes, decals) may look at the vertices.
		if (row.type == eEntityType_TEXTURE_COORDINATES_TABLE)
			archive->WaitBeside();
	}
	if (!CornersNameVertices(this))
		return false;
	m_activeCamera = camera;
	m_activeImage = image;
	for (int i = 0; i < m_reservedIntegers; ++i)
	{
		unsigned int ignored = 0;
		if (!archive->ReadWrite(ignored))
			return false;
	}
	unsigned int count = 0;
	if (!archive->ReadWrite(count))
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		m_instances.insert(id);
	}
	if (version >= kLengthUnit && !m_unit.ArchiveReadWrite(*archive))
		return false;
	if (version >= kSavableEntities)
	{
		std::vector<CVornicGeneralEntity*> savable;
		const bool ok = archive->PerformReadWrite(savable);
		TransferIntoThisDocument(savable);
		if (!ok)
			return false;
	}
	bool reserved = false;
	if (version >= kReservedFlag && !archive->ReadWrite(reserved))
		return false;
	if (version >= kSplats)
	{
		unsigned int splats = 0;
		if (!archive->ReadWrite(splats))
			return false;
		for (unsigned int i = 0; i < splats; ++i)
		{
			// A payload whose ID names no splat data is read and dropped.
			CVornicGeneralID id;
			std::vector<unsigned char> payload;
			CVornicZLIBArchiver zlib(archive);
			if (!id.ArchiveReadWrite(*archive) || !zlib.ReadByteBuffer(payload))
				return false;
			if (auto* splat = dynamic_cast<CVornicSplatData*>(id.Entity()))
				splat->AttachPayloadBlob(std::move(payload));
			archive->TickProgress(1);
		}
	}
	return true;
}

bool CVornicDocumentsContainer::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (archive == nullptr || !m_prepared)
		return false;
	unsigned int version = archive->Version();
	if (!archive->ReadWrite(version) || !ReadWriteHeader(archive))
		return false;
	std::vector<CVornicDocument*> documents;
	ListActiveDocuments(documents);
	uint64_t total = 0;
	for (CVornicDocument* document : documents)
		total += static_cast<uint64_t>(document->CountArchiveProgressUnits());
	archive->SetProgressTotal(total);
	unsigned int count = static_cast<unsigned int>(documents.size());
	if (!archive->ReadWrite(count))
		return false;
	for (CVornicDocument* document : documents)
		if (!ReadWriteUUID(archive, document->UUID()) || !document->WriteIntoArchive(archive))
			return false;
	return ReadWriteUUID(archive, m_activeUUID);
}

bool CVornicDocumentsContainer::WriteStandAloneIntoArchive(CVornicDocument* document, CVornicArchiveBase* archive)
{
	if (archive == nullptr || document == nullptr)
		return false;
	unsigned int version = archive->Version();
	unsigned int count = 1;
	return archive->ReadWrite(version) && ReadWriteHeader(archive) && archive->ReadWrite(count) &&
		ReadWriteUUID(archive, document->UUID()) && document->WriteIntoArchive(archive) && ReadWriteUUID(archive, document->UUID());
}

bool CVornicDocumentsContainer::ReadFromArchive(CVornicArchiveBase* archive)
{
	const CVornicUUID previousActive = m_activeUUID;
	m_readDocuments.clear();
	CVornicID::SetReadingSimFile(true);
	// Table blocks may be decoded beside the reading; all of them are in before anything else.
	if (archive != nullptr)
		archive->AllowWorkBeside(true);
	const bool ok = PerformReadFromArchive(archive);
	if (archive != nullptr)
	{
		archive->WaitBeside();
		archive->AllowWorkBeside(false);
	}
	if (!ok)
	{
		// The documents of a failed read are removed before the IDs read are bound.
		for (CVornicDocument* document : m_readDocuments)
			DestroyDocument(document);
		m_activeUUID = previousActive;
	}
	CVornicID::SetReadingSimFile(false);
	// Parent links read from a file may loop (a damaged or crafted file): the link that closes
	// a loop is dropped, so that the node becomes a root.
	if (ok)
		for (CVornicDocument* document : m_readDocuments)
			BreakParentLoops(document);
	m_readDocuments.clear();
	FixOlderVersions();
	return ok;
}

bool CVornicDocumentsContainer::PerformReadFromArchive(CVornicArchiveBase* archive)
{
	if (archive == nullptr)
		return false;
	ClearReplacedUUIDs();
	unsigned int version = 0;
	if (!archive->ReadWrite(version))
		return false;
	m_versionOfLastSimFileRead = version;
	if (version > archive->Version())
		return false;
	archive->SetVersion(version);
	if (!ReadWriteHeader(archive))
		return false;
	unsigned int count = 0;
	// Every document record takes far more than one byte.
	if (!archive->ReadWrite(count) || count > archive->RemainingBytes())
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		// Initialised only once it carries its stored UUID, so that the default entities of its
		// tables name the document they are in.
		CVornicDocument* document = CVornicDocument::Create(false);
		m_readDocuments.push_back(document);
		m_documents.erase(document->UUID());
		CVornicUUID stored;
		if (!ReadWriteUUID(archive, stored) || !stored.IsValid() || m_documents.count(stored) != 0)
		{
			delete document;
			m_readDocuments.pop_back();
			return false;
		}
		document->UUID() = stored;
		m_documents[stored] = document;
		m_activeUUID = stored;
		document->Initialize();
		if (!document->ReadFromArchive(archive))
			return false;
	}
	return ReadWriteUUID(archive, m_activeUUID);
}

// Files of version 10014 and below do not store which 3D strings use a settings entity: every
// string of every document registers itself with its settings again.
void CVornicDocumentsContainer::FixOlderVersions()
{
	if (m_versionOfLastSimFileRead > kLastVersionWithoutStringBackReferences)
		return;
	for (const auto& [uuid, document] : m_documents)
	{
		if (document == nullptr)
			continue;
		for (unsigned int i = 1; i < document->TableSize(eEntityType_STRING3D); ++i)
		{
			auto* string = dynamic_cast<CVornicString3D*>(document->EntityAt(eEntityType_STRING3D, i));
			if (CVornicString3DInfo* settings = string != nullptr ? string->String3DInfo() : nullptr)
				settings->AddString3DToStrings3DReferencingThisString3DInfo(string);
		}
	}
}

} // namespace Vornic
