#include "../VornicTestPrinting.h"

#include "Vornic3DObject.h"
#include "VornicCamera.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicEntitiesCleaner.h"
#include "VornicGeometry.h"
#include "VornicGeneralEntity.h"
#include "VornicGeneralEntityProxy.h"
#include "VornicImage.h"
#include "VornicMaterial.h"
#include "VornicString3DInfo.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vornic;

namespace
{

// Counts its deletions, so that a test sees a general entity die exactly once.
class CountedGeneral : public CVornicGeneralEntity
{
public:
	explicit CountedGeneral(CVornicDocument* document, int* deaths) : CVornicGeneralEntity(document), m_deaths(deaths) {}
	~CountedGeneral() override { ++*m_deaths; }
	int* m_deaths;
};

// An entity kind whose record starts only in a later archive version.
class LateTransform : public CVornicTransform
{
public:
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override
	{
		return archive.Version() < 20000 ? true : CVornicTransform::ArchiveReadWrite(archive);
	}
};

class DocumentTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		for (CVornicDocument* d : m_documents)
			CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(d);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	CVornicDocument* Make(bool initialize = true)
	{
		CVornicDocument* d = CVornicDocument::Create(initialize);
		m_documents.push_back(d);
		return d;
	}
	std::vector<CVornicDocument*> m_documents;
};

constexpr enumEntityType kEveryType[] = {
	eEntityType_TRANSFORM_NODE, eEntityType_OBJECT, eEntityType_GEOMETRY, eEntityType_GEOMETRY2D, eEntityType_MATERIAL,
	eEntityType_TRANSFORM, eEntityType_VERTICES_TABLE, eEntityType_VERTICES_NORMALS_TABLE, eEntityType_POLYGONS_TABLE,
	eEntityType_TEXTURE_COORDINATES_TABLE, eEntityType_CAMERA, eEntityType_IMAGE, eEntityType_DOCUMENT_INSTANCE, eEntityType_DECAL,
	eEntityType_LIGHT_SOURCE, eEntityType_LIGHT, eEntityType_BSPLINE, eEntityType_CHAR3D, eEntityType_STRING3D,
	eEntityType_STRING3D_INFO, eEntityType_MATERIAL_GROUP, eEntityType_ANNOTATION, eEntityType_POLYLINES_TABLE,
	eEntityType_BASIC_SHAPE_OBJECT, eEntityType_LINE_PATH, eEntityType_SKELETON_JOINT, eEntityType_EMITTER, eEntityType_SECTION_PLANE,
	eEntityType_SCENE_NODE_QUERY, eEntityType_MORPH_CONTROLLER,
};

} // namespace

TEST_F(DocumentTest, CreateInitializesOneDefaultEntityPerTableAndBecomesActive)
{
	CVornicDocument* d = Make();
	EXPECT_EQ(CVornicDocumentsContainer::DocumentsContainer()->ActiveDocument(), d);
	EXPECT_EQ(CVornicDocumentsContainer::DocumentsContainer()->At(d->UUID()), d);
	for (enumEntityType type : kEveryType)
	{
		EXPECT_EQ(d->TableSize(type), 1u) << std::hex << type;
		EXPECT_NE(d->EntityAt(type, 0), nullptr) << std::hex << type;
	}
	std::vector<CVornicCamera*> cams;
	d->ListEntities(cams);
	ASSERT_EQ(cams.size(), 1u);
	EXPECT_EQ(d->Cams(0), cams[0]);
	// The form chosen by the element class appends the same entries.
	d->ListEntities<CVornicCamera>(cams);
	ASSERT_EQ(cams.size(), 2u);
	EXPECT_EQ(cams[1], cams[0]);
	EXPECT_EQ(d->ActiveCamera(), d->Cams(0));
	EXPECT_EQ(d->Cams(1), nullptr);

	CVornicDocument* empty = Make(false);
	for (enumEntityType type : kEveryType)
		EXPECT_EQ(empty->EntityAt(type, 0), nullptr);
	EXPECT_EQ(empty->ActiveCamera(), nullptr);
}

TEST_F(DocumentTest, StoreAppendsPastNullSlotsAndRefusesWhatHasNoTable)
{
	CVornicDocument* d = Make();
	CVornicCamera* first = CVornicCamera::Create(d);
	EXPECT_EQ(first->ID().Index(), 1u);
	EXPECT_EQ(d->ActiveCamera(), first);
	EXPECT_EQ(CVornicCamera::Create(d)->ID().Index(), 2u);
	EXPECT_EQ(d->Store(nullptr), 0u);

	CVornicMaterial::Create(d);
	CVornicMaterial::Create(d);
	CVornicMaterial* third = CVornicMaterial::Create(d);
	CVornicEntity::Destroy(third);
	ASSERT_EQ(d->TableSize(eEntityType_MATERIAL), 4u);
	EXPECT_EQ(d->Materials(3), nullptr);
	EXPECT_EQ(CVornicMaterial::Create(d)->ID().Index(), 4u);
	std::vector<CVornicMaterial*> materials{nullptr};
	d->ListEntities(materials);
	ASSERT_EQ(materials.size(), 6u); // the caller's entry stays in front
	EXPECT_EQ(materials[4], nullptr);
}

TEST_F(DocumentTest, ActiveImageIsCreatedOnFirstRequestAndKept)
{
	CVornicDocument* d = Make();
	CVornicImage* image = d->ActiveImage();
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->ID().Index(), 1u);
	EXPECT_EQ(image->Width(), 1280u);
	EXPECT_EQ(d->ActiveImage(), image);
	CVornicImage* later = CVornicImage::Create(d);
	EXPECT_EQ(d->ActiveImage(), later);
	EXPECT_EQ(later->EntityTypeName(), CVornicString(L"UnKnown"));
}

TEST_F(DocumentTest, ResetKeepsIdentityAndFlagsAndDeletesGeneralEntitiesOnce)
{
	CVornicDocument* d = Make();
	const CVornicUUID uuid = d->UUID();
	CVornic3DObject::Create(d);
	d->SetSearchForTextures(false);
	d->SetAsMaterialLibrary(true);
	int deaths = 0;
	new CountedGeneral(d, &deaths);
	ASSERT_EQ(d->GeneralEntityProxies().size(), 1u);
	d->Reset();
	EXPECT_EQ(deaths, 1);
	EXPECT_TRUE(d->GeneralEntityProxies().empty());
	EXPECT_EQ(d->UUID(), uuid);
	EXPECT_EQ(d->TableSize(eEntityType_OBJECT), 1u);
	EXPECT_FALSE(d->GetSearchForTextures());
	EXPECT_FALSE(d->IsMaterialLibrary());

	new CountedGeneral(d, &deaths);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(d);
	m_documents.clear();
	EXPECT_EQ(deaths, 2);
}

TEST_F(DocumentTest, GeneralEntitiesMoveBetweenDocumentsWithOneProxy)
{
	CVornicDocument* a = Make();
	CVornicDocument* b = Make();
	int deaths = 0;
	auto* entity = new CountedGeneral(a, &deaths);
	std::vector<CVornicGeneralEntity*> entities{nullptr, entity};
	a->TransferIntoThisDocument(entities);
	EXPECT_EQ(a->GeneralEntityProxies().size(), 1u);
	b->TransferIntoThisDocument(entities);
	EXPECT_TRUE(a->GeneralEntityProxies().empty());
	ASSERT_EQ(b->GeneralEntityProxies().size(), 1u);
	EXPECT_EQ((*b->GeneralEntityProxies().begin())->Entity(), entity);
	EXPECT_FALSE(b->Insert(*b->GeneralEntityProxies().begin()).second);
	// Storing into no document leaves the entity where it is, even when another one is active.
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(a);
	entity->Store(nullptr);
	EXPECT_EQ(entity->Document(), b);
	EXPECT_TRUE(a->GeneralEntityProxies().empty());
	EXPECT_EQ(deaths, 0);
}

// What the document writes of its general entities follows the order they joined it, never
// their addresses: an entity that moves out and back comes last.
TEST_F(DocumentTest, GeneralEntitiesAreListedInTheOrderTheyJoined)
{
	CVornicDocument* a = Make();
	CVornicDocument* b = Make();
	// The entities die with their document after the test body: the counter must outlive it.
	static int deaths = 0;
	std::vector<CVornicGeneralEntity*> made;
	for (int i = 0; i < 4; ++i)
		made.push_back(new CountedGeneral(a, &deaths));
	std::vector<CVornicGeneralEntity*> first{made[0]};
	b->TransferIntoThisDocument(first);
	a->TransferIntoThisDocument(first);
	const std::vector<CVornicGeneralEntityProxy*> order = a->GeneralEntityProxiesInOrder();
	ASSERT_EQ(order.size(), 4u);
	EXPECT_EQ(order[0]->Entity(), made[1]);
	EXPECT_EQ(order[1]->Entity(), made[2]);
	EXPECT_EQ(order[2]->Entity(), made[3]);
	EXPECT_EQ(order[3]->Entity(), made[0]);
}

// The save bracket: prepared tables hold a null slot and the live entities renumbered from 1;
// the undo brings back every entity at its old index, deleted ones and null slots included.
TEST_F(DocumentTest, PrepareCompactsTablesAndUndoRestoresEveryIndex)
{
	CVornicDocument* d = Make();
	CVornicTransform* a = CVornicTransform::Create(d);
	CVornicTransform* b = CVornicTransform::Create(d);
	CVornicTransform* gone = CVornicTransform::Create(d);
	CVornicTransform* c = CVornicTransform::Create(d);
	CVornicEntity::Destroy(gone);
	b->MarkAsDeleted(true);
	// An ID held elsewhere follows its entity through both renumberings.
	CVornicTransformNode* node = CVornicTransformNode::Create(d);
	node->SetLocalTransform(b);
	CVornicTransformNode* other = CVornicTransformNode::Create(d);
	other->SetLocalTransform(c);
	CVornicString3DInfo* settings = CVornicString3DInfo::Create(d);
	settings->MarkAsDeleted(true);
	CVornicDocument* empty = Make(false);

	std::ostringstream before;
	d->Print(before);
	d->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	empty->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	EXPECT_TRUE(d->IsPreparedForWriting());
	ASSERT_EQ(d->TableSize(eEntityType_TRANSFORM), 3u);
	EXPECT_EQ(d->Transforms(0), nullptr);
	EXPECT_EQ(d->Transforms(1), a);
	EXPECT_EQ(d->Transforms(2), c);
	EXPECT_EQ(a->ID().Index(), 1u);
	EXPECT_EQ(b->ID().Index(), 0u);
	EXPECT_EQ(c->ID().Index(), 2u);
	EXPECT_EQ(other->LocalTransform(), c);
	// The 3D-string settings are not compacted.
	EXPECT_EQ(d->String3DInfo(1), settings);
	EXPECT_EQ(settings->ID().Index(), 1u);
	// A table without a placeholder becomes a single null slot.
	EXPECT_EQ(empty->TableSize(eEntityType_TRANSFORM), 1u);
	// Nothing is stored while prepared.
	auto* stray = new CVornicTransformNode();
	EXPECT_EQ(d->Store(stray), 0u);
	delete stray;

	// Preparing again changes nothing; one undo restores the state before the first.
	d->PrepareToWriteIntoArchive(0);
	EXPECT_EQ(d->Transforms(1), a);
	d->PrepareToWriteIntoArchiveUndo(0);
	empty->PrepareToWriteIntoArchiveUndo(0);
	EXPECT_FALSE(d->IsPreparedForWriting());
	EXPECT_EQ(empty->TableSize(eEntityType_TRANSFORM), 0u);
	ASSERT_EQ(d->TableSize(eEntityType_TRANSFORM), 5u);
	EXPECT_EQ(d->Transforms(2), b);
	EXPECT_EQ(d->Transforms(3), nullptr);
	EXPECT_EQ(c->ID().Index(), 4u);
	EXPECT_TRUE(b->IsDeleted());
	EXPECT_EQ(node->LocalTransform(), b);
	std::ostringstream after;
	d->Print(after);
	EXPECT_EQ(after.str(), before.str());
	// Undoing what was not prepared leaves the document alone.
	d->PrepareToWriteIntoArchiveUndo(0);
	EXPECT_EQ(d->Transforms(2), b);
}

TEST_F(DocumentTest, KindsTheVersionCannotStoreAreDroppedWhilePrepared)
{
	CVornicDocument* d = Make(false);
	d->Store(new LateTransform());
	auto* late = new LateTransform();
	late->Store(d);
	CVornicTransformNode::Create(d);
	auto* node = CVornicTransformNode::Create(d);
	node->SetLocalTransform(late);
	d->PrepareToWriteIntoArchive(13000);
	EXPECT_EQ(d->TableSize(eEntityType_TRANSFORM), 1u);
	EXPECT_EQ(late->ID().Index(), 0u);
	d->PrepareToWriteIntoArchiveUndo(13000);
	EXPECT_EQ(d->Transforms(1), late);
	EXPECT_EQ(node->LocalTransform(), late);
}

TEST(EntitiesCleaner, ExclusionListIsASetOfPointers)
{
	CVornicEntitiesCleaner* cleaner = CVornicEntitiesCleaner::getInstance();
	cleaner->ClearExecludedList();
	CVornicTransform entity;
	cleaner->AddEntityToCleanExcludedList(&entity);
	cleaner->AddEntityToCleanExcludedList(&entity);
	cleaner->AddEntityToCleanExcludedList(nullptr);
	const std::set<CVornicEntity*> copy = cleaner->ExcludedList();
	cleaner->RemoveEntityFromCleanExcludedList(&entity);
	EXPECT_EQ(cleaner->ExcludedList().count(&entity), 0u);
	cleaner->RemoveEntityFromCleanExcludedList(&entity);
	cleaner->ClearExecludedList();
	EXPECT_EQ(copy.size(), 2u);
	EXPECT_TRUE(cleaner->ExcludedList().empty());
}

// Only live users keep an entry; the liveness of a user counts, not whether the user itself is
// stored; excluded entries stay; other kinds come back as they were.
TEST_F(DocumentTest, CleanerDropsEntriesWithoutLiveUsers)
{
	CVornicDocument* d = Make();
	CVornicEntitiesCleaner* cleaner = CVornicEntitiesCleaner::getInstance();
	cleaner->ClearExecludedList();
	CVornicGeometry* shared = CVornicGeometry::Create(d);
	CVornicGeometry* ofDeleted = CVornicGeometry::Create(d);
	CVornicGeometry* unused = CVornicGeometry::Create(d);
	CVornicGeometry* excluded = CVornicGeometry::Create(d);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(d, true);
	unused->SetVerticiesTable(vertices);
	CVornic3DObject* live = CVornic3DObject::Create(d);
	CVornic3DObject* gone = CVornic3DObject::Create(d);
	CVornic3DObject* alsoGone = CVornic3DObject::Create(d);
	live->SetGeometry(shared);
	gone->SetGeometry(shared);
	alsoGone->SetGeometry(ofDeleted);
	gone->MarkAsDeleted(true);
	alsoGone->MarkAsDeleted(true);
	cleaner->AddEntityToCleanExcludedList(excluded);

	const std::vector<CVornicGeometry*> table = {nullptr, shared, ofDeleted, unused, excluded};
	EXPECT_EQ(cleaner->CleanNotReferencedEntities(table, eEntityType_GEOMETRY),
		(std::vector<CVornicGeometry*>{nullptr, shared, nullptr, nullptr, excluded}));
	// Index 0 is cleaned like every other.
	EXPECT_EQ(cleaner->CleanNotReferencedEntities(std::vector<CVornicGeometry*>{unused, shared}, eEntityType_GEOMETRY),
		(std::vector<CVornicGeometry*>{nullptr, shared}));
	EXPECT_EQ(cleaner->CleanNotReferencedEntities(std::vector<CVornicGeometry*>{shared}, eEntityType_GEOMETRY), std::vector<CVornicGeometry*>{shared});
	EXPECT_EQ(cleaner->CleanNotReferencedEntities(table, eEntityType_OBJECT), table);
	// The vertex table's only user is a geometry the same save leaves out: it is still stored.
	const std::vector<CVornicVerticiesTable*> tables = {nullptr, vertices};
	EXPECT_EQ(cleaner->CleanNotReferencedEntities(tables, eEntityType_VERTICES_TABLE), tables);
	unused->MarkAsDeleted(true);
	EXPECT_EQ(cleaner->CleanNotReferencedEntities(tables, eEntityType_VERTICES_TABLE), (std::vector<CVornicVerticiesTable*>{nullptr, nullptr}));
	cleaner->ClearExecludedList();
}

// A save writes each document once, though the active document is also a cameras document and
// another document is both a cameras document and placed by an instance.
TEST_F(DocumentTest, ActiveDocumentsAreListedOnce)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* placed = Make();
	CVornicDocument* active = Make();
	CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(active);
	ASSERT_TRUE(instance->SetDefinitionDocument(placed));
	container->SetActiveDocument(active);
	container->ResetCamsDocument();
	container->AddCamsDocument(active);
	container->AddCamsDocument(placed);
	container->AddCamsDocument(placed);
	std::vector<CVornicDocument*> listed;
	container->ListActiveDocuments(listed);
	container->ResetCamsDocument();
	EXPECT_EQ(listed, (std::vector<CVornicDocument*>{active, placed}));
}
