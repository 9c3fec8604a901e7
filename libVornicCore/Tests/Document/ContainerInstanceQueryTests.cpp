/*
 * Tests the documents container and the documents it holds: which ones it lists, resets and
 * destroys, and how walks, boxes, copies and text dumps behave when an instance in one document
 * places another. Fixture tests share the container that DocumentsContainer() returns, so whatever
 * one test leaves there is seen by the next. They make documents through Make(), build small
 * scenes in them, and leave the destruction to TearDown(). Copying can add further documents to
 * the container, so tests that copy compare its list before and after and hand the new ones to the
 * same cleanup. The later tests use rings, very deep chains and doubled placements to show that
 * each walk ends.
 */
#include "../VornicTestPlacementRing.h"
#include "../VornicTestPrinting.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"
#include "VornicBasicLight.h"
#include "VornicBoundingBox.h"
#include "VornicCamera.h"
#include "VornicChar3D.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicEntitiesCleaner.h"
#include "VornicGeometry.h"
#include "VornicLight.h"
#include "VornicMaterial.h"
#include "VornicMorphingTable.h"
#include "VornicNodePath.h"
#include "VornicPolygonsTable.h"
#include "VornicString3D.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicTransformationApplier.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace Vornic;

namespace
{

// Fixture for tests that work on the shared container. The documents in m_documents are destroyed
// after each test, so a test that destroys one itself, or loses one through Reset, has to take its
// pointer out of the list first.
class Scene : public ::testing::Test
{
protected:
	// gtest runs this even after a failed ASSERT has returned early from the test body, so
	// documents already recorded are still destroyed.
	void TearDown() override
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		for (CVornicDocument* d : m_documents)
			container->DestroyDocument(d);
		// Clears the active document last, so that the next test does not start with one of the
		// destroyed documents as the active one.
		container->SetActiveDocument(nullptr);
	}
	// The new document also becomes the active one, which ActiveTemporaryAndDestroyedDocuments
	// relies on when it compares ActiveDocument() with the result.
	CVornicDocument* Make()
	{
		CVornicDocument* d = CVornicDocument::Create(true);
		m_documents.push_back(d);
		return d;
	}
	// A unit box object under the parent (or a root).
	static CVornic3DObject* Box(CVornicDocument* d, CVornicSceneNode* parent)
	{
		// Object and geometry are both made in d. Tests that need the geometry in another document
		// call SetGeometry again afterwards.
		CVornic3DObject* object = CVornic3DObject::Create(d);
		object->SetGeometry(CVornicGeometry::CreateBox(d));
		if (parent != nullptr)
			object->SetParent(parent);
		return object;
	}
	// Documents made by copies since `before` are destroyed with the test's own.
	void Adopt(const std::vector<CVornicDocument*>& before)
	{
		// A document is taken over only if it is missing from both lists. Without the second
		// check, one that the test had already recorded would be entered twice and TearDown would
		// destroy it twice.
		std::vector<CVornicDocument*> after;
		CVornicDocumentsContainer::DocumentsContainer()->ListDocuments(after);
		for (CVornicDocument* document : after)
			if (std::find(before.begin(), before.end(), document) == before.end() &&
				std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
				m_documents.push_back(document);
	}
	// Documents for TearDown to destroy, each entered once. It holds plain pointers, so an entry
	// must still be alive when the test ends.
	std::vector<CVornicDocument*> m_documents;
};

} // namespace

// Uses no fixture, because it replaces the shared container itself and then terminates it; there
// is no document list to clean up afterwards.
TEST(DocumentsContainer, InstalledAndTerminatedContainers)
{
	// A container the caller installs starts empty; its first temporary document is initialized.
	auto* own = new CVornicDocumentsContainer();
	CVornicDocumentsContainer::SetDocumentContainer(own);
	ASSERT_EQ(CVornicDocumentsContainer::DocumentsContainer(), own);
	std::vector<CVornicDocument*> listed;
	own->ListDocuments(listed);
	EXPECT_TRUE(listed.empty());
	CVornicDocument* temp = own->TheTempDocument();
	ASSERT_NE(temp, nullptr);
	// A table has size 1 before any entity is made, so the first real entity has index 1. This is
	// why placedBy, further down, starts counting at 1.
	EXPECT_EQ(temp->TableSize(eEntityType_CAMERA), 1u);
	EXPECT_EQ(own->At(temp->UUID()), temp);
	// With no active document set, asking for one makes it.
	CVornicDocument* active = own->ActiveDocument();
	ASSERT_NE(active, nullptr);
	EXPECT_NE(active, temp);
	CVornicDocument* example = own->Example1Document();
	EXPECT_EQ(own->ActiveDocument(), example);
	// ListDocuments adds to the vector it is given, so the vector is emptied before it is used
	// again. The single entry expected then shows that the temporary document is not listed.
	listed.clear();
	own->ListDocuments(listed);
	EXPECT_EQ(listed, std::vector<CVornicDocument*>{active});
	// The UUID is copied out first, because the pointer must not be used once Reset has destroyed
	// the document.
	const CVornicUUID gone = active->UUID();
	own->Reset(true);
	EXPECT_EQ(own->At(gone), nullptr);
	CVornicDocumentsContainer::Terminate();
	// Asking again after Terminate has to give a working container, since other tests in the same
	// process go on using it.
	CVornicDocumentsContainer* fresh = CVornicDocumentsContainer::DocumentsContainer();
	ASSERT_NE(fresh, nullptr);
	EXPECT_NE(fresh->TheTempDocument(), nullptr);
}

// Follows one document through being active, being listed for cameras and being destroyed, then
// does the same for the temporary document. The container must drop a destroyed document from each
// of these places.
TEST_F(Scene, ActiveTemporaryAndDestroyedDocuments)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* temp = container->TheTempDocument();
	CVornicDocument* d = Make();
	EXPECT_EQ(container->TheTempDocument(), temp);
	EXPECT_EQ(container->ActiveDocument(), d);
	// After the active document is set to null, the temporary document stands in for it. TearDown
	// leaves the container in this state too.
	container->SetActiveDocument(nullptr);
	EXPECT_EQ(container->ActiveDocument(), temp);
	container->SetActiveDocument(d);
	const CVornicUUID uuid = d->UUID();
	// Enters d in a second list of the container, so that the check below can show that destroying
	// a document removes it from there as well.
	container->AddCamsDocument(d);
	container->DestroyDocument(d);
	// d is already gone, so its pointer must leave the list or TearDown would destroy it a second
	// time.
	m_documents.clear();
	EXPECT_EQ(container->At(uuid), nullptr);
	EXPECT_EQ(container->ActiveDocument(), temp);
	EXPECT_TRUE(container->GetCamsDocuments().empty());
	// The temporary document is made again when it was destroyed.
	container->DestroyDocument(temp);
	CVornicDocument* again = container->TheTempDocument();
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(again->TableSize(eEntityType_OBJECT), 1u);
	// The old pointer is dead from here on, and the listing check below needs the current
	// temporary document.
	temp = again;

	CVornicDocument* a = Make();
	// The null entry put in beforehand must still be at the front afterwards, which shows that
	// ListDocuments appends and does not clear.
	std::vector<CVornicDocument*> listed{nullptr};
	container->ListDocuments(listed);
	EXPECT_EQ(listed.front(), nullptr);
	EXPECT_NE(std::find(listed.begin(), listed.end(), a), listed.end());
	EXPECT_EQ(std::find(listed.begin(), listed.end(), temp), listed.end());
	// Becoming a material library takes the document out of the listing, although the container
	// still holds it and TearDown can destroy it.
	a->SetAsMaterialLibrary(true);
	listed.clear();
	container->ListDocuments(listed);
	EXPECT_EQ(std::find(listed.begin(), listed.end(), a), listed.end());
}

// Works on a local container, so the mappings made here never reach the shared one.
TEST(DocumentsContainer, UUIDMapping)
{
	CVornicDocumentsContainer own;
	CVornicUUID stored;
	stored.Generate();
	// The first request for an unknown UUID makes a replacement and remembers it. Later requests
	// return the same one until the map is cleared, after which a new one is made.
	const CVornicUUID fresh = own.ReplacedUUID(stored);
	EXPECT_NE(fresh, stored);
	EXPECT_EQ(own.ReplacedUUID(stored), fresh);
	own.ClearReplacedUUIDsMap();
	EXPECT_NE(own.ReplacedUUID(stored), fresh);

	// Drops the entry that the last ReplacedUUID call has just made; otherwise the count of two
	// below would be three.
	own.ClearReplacedUUIDsMap();
	// Fixed keys make their order known: k1 is the smaller one but is inserted second.
	CVornicUUID k1(CVornicString(L"10000000-0000-0000-0000-000000000000")), k2(CVornicString(L"20000000-0000-0000-0000-000000000000"));
	CVornicUUID v, w;
	v.Generate();
	w.Generate();
	own.InsertUUIDMapping(k2, v);
	own.InsertUUIDMapping(k1, v);
	// Both keys map to v, but one call changes one entry only. It is k1, the smaller key, that
	// moves to w, while k2 keeps v although it was inserted first.
	own.UpdateMappedUUID(v, w);
	EXPECT_EQ(own.ReplacedUUID(k1), w);
	EXPECT_EQ(own.ReplacedUUID(k2), v);
	EXPECT_EQ(own.GetAllMappedUUIDs().size(), 2u);
	// An ID without a line path gives an ID of index 0.
	EXPECT_FALSE(own.GetLinePathIDFor(CVornicID()).Index() != 0);
}

// Reset is run over three documents: one marked as not resettable, one material library and one
// plain. The first two must still be found under their UUIDs.
TEST_F(Scene, ResetKeepsDocumentsThatRefuseItAndMakesANewTemporaryDocument)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* kept = Make();
	kept->MarkAsCannotBeReseted(true);
	CVornicDocument* library = Make();
	library->SetAsMaterialLibrary(true);
	Make();
	const CVornicUUID temp = container->TheTempDocument()->UUID();
	container->Reset(false);
	// Cuts the list down to the two survivors, so that TearDown does not pass on the pointer of
	// the plain document.
	m_documents = {kept, library};
	EXPECT_EQ(container->At(kept->UUID()), kept);
	EXPECT_EQ(container->At(library->UUID()), library);
	EXPECT_NE(container->TheTempDocument()->UUID(), temp);
}

// Compacting numbers the live characters from 1 in their existing order and leaves deleted ones
// alone. Here 9, 2 and 5 become 3, 1 and 2, while the deleted character keeps its 7.
TEST_F(Scene, StringOrdersAreCompactedForWritingAndRestored)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* d = Make();
	CVornicString3D* string = CVornicString3D::Create(d);
	// One above the highest order used, 9. After compacting, the same relation gives 4, one above
	// the highest live order, 3.
	string->SetMaxOrder(10);
	std::vector<CVornicChar3D*> chars;
	for (uint32_t order : {9u, 2u, 5u, 7u})
	{
		CVornicChar3D* c = CVornicChar3D::Create(d);
		c->SetOwnerString3DID(string->ID());
		c->SetOrder(order);
		chars.push_back(c);
	}
	chars[3]->MarkAsDeleted(true);
	std::vector<CVornicDocument*> documents{d};
	container->PrepareStrings3DForWriteIntoArchive(documents);
	EXPECT_EQ(chars[0]->Order(), 3u);
	EXPECT_EQ(chars[1]->Order(), 1u);
	EXPECT_EQ(chars[2]->Order(), 2u);
	EXPECT_EQ(chars[3]->Order(), 7u);
	EXPECT_EQ(string->MaxOrder(), 4u);
	container->PrepareStrings3DForWriteIntoArchiveUndo(documents);
	EXPECT_EQ(chars[0]->Order(), 9u);
	EXPECT_EQ(chars[1]->Order(), 2u);
	EXPECT_EQ(string->MaxOrder(), 10u);
}

// The write bracket restores exactly, even when the preparation is asked for twice, and takes
// off the cleaner's list only the morph targets it put there.
TEST_F(Scene, WriteBracketPreparedTwiceRestoresOrdersAndLeavesOthersExclusions)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* d = Make();
	CVornicString3D* string = CVornicString3D::Create(d);
	string->SetMaxOrder(10);
	CVornicChar3D* c = CVornicChar3D::Create(d);
	c->SetOwnerString3DID(string->ID());
	c->SetOrder(7);
	CVornic3DObject* object = Box(d, nullptr);
	CVornicGeometry* target = CVornicGeometry::CreateBox(d);
	CVornicMorphingTable* morphs = CVornicMorphingTable::Create(d);
	morphs->AddMorphGeometry(target, 0.5);
	object->SetMorphingTable(morphs);
	CVornicGeometry* pinned = CVornicGeometry::CreateBox(d);
	CVornicEntitiesCleaner* cleaner = CVornicEntitiesCleaner::getInstance();
	// An exclusion made by the test itself, which stands for one that other code has put on the
	// list and that the undo must leave there.
	cleaner->AddEntityToCleanExcludedList(pinned);

	container->SetActiveDocument(d);
	container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	EXPECT_EQ(c->Order(), 1u);
	EXPECT_EQ(cleaner->ExcludedList().count(target), 1u);
	// The orders are already compact at this point. If this second call saved them as the
	// originals, the undo would bring back 1 instead of 7.
	container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
	EXPECT_EQ(c->Order(), 7u);
	EXPECT_EQ(string->MaxOrder(), 10u);
	EXPECT_EQ(cleaner->ExcludedList().count(target), 0u);
	EXPECT_EQ(cleaner->ExcludedList().count(pinned), 1u);
	// The cleaner is a single shared instance, so the entry is taken off before TearDown destroys
	// the document that holds the geometry.
	cleaner->RemoveEntityFromCleanExcludedList(pinned);
}

// Two instances place the same document, and its content counts as deleted only while both of them
// are deleted.
TEST_F(Scene, InstancesPlaceDocumentsAndFollowTheirDeletion)
{
	CVornicDocument* placed = Make();
	CVornic3DObject* inner = Box(placed, nullptr);
	CVornicDocument* d = Make();
	CVornicDocumentInstance* first = CVornicDocumentInstance::Create(d);
	CVornicDocumentInstance* second = CVornicDocumentInstance::Create(d);
	EXPECT_EQ(first->EntityTypeName(), CVornicString(L"Assembly"));
	EXPECT_TRUE(first->SetDefinitionDocument(placed));
	EXPECT_TRUE(second->SetDefinitionDocument(placed));
	std::vector<CVornicDocumentInstance*> placing;
	placed->ListInstancesReferencingThisDocument(placing);
	EXPECT_EQ(placing.size(), 2u);
	// A document that would place itself is refused and the instance keeps its document.
	CVornicDocumentInstance* loop = CVornicDocumentInstance::Create(placed);
	// d already places placed, so accepting this would close the loop placed, d, placed. The next
	// call tries the direct case, a document placing itself.
	EXPECT_FALSE(loop->SetDefinitionDocument(d));
	EXPECT_FALSE(loop->SetDefinitionDocument(placed));
	EXPECT_EQ(loop->DefinitionDocument(), nullptr);

	// With first deleted, second still shows the content, so inner stays. Deleting second removes
	// the last live placement and inner goes too. Restoring first alone is enough to bring it
	// back.
	first->MarkAsDeleted(true);
	EXPECT_FALSE(inner->IsDeleted());
	second->MarkAsDeleted(true);
	EXPECT_TRUE(inner->IsDeleted());
	first->MarkAsDeleted(false);
	EXPECT_FALSE(inner->IsDeleted());

	// Re-pointing moves the instance between the documents' lists.
	CVornicDocument* other = Make();
	second->SetDefinitionDocument(other);
	// The vector still holds two entries from the earlier call, so the one entry expected shows
	// that this method replaces the list, unlike ListDocuments. second is listed under its new
	// document although it is still marked as deleted.
	placed->ListInstancesReferencingThisDocument(placing);
	EXPECT_EQ(placing, std::vector<CVornicDocumentInstance*>{first});
	other->ListInstancesReferencingThisDocument(placing);
	EXPECT_EQ(placing, std::vector<CVornicDocumentInstance*>{second});
}

TEST_F(Scene, SceneNodesRootsAndBoxesThroughInstances)
{
	CVornicDocument* placed = Make();
	Box(placed, nullptr);
	CVornicDocument* d = Make();
	// An empty document has no roots, an invalid box and no visible vertices, instead of a box of
	// size zero at the origin.
	EXPECT_EQ(d->getNumRootSceneNodes(), 0u);
	EXPECT_FALSE(d->BoundingBox(0).IsValid());
	EXPECT_FALSE(d->HasVisibleVerticies());
	CVornicTransformNode* group = CVornicTransformNode::Create(d);
	CVornic3DObject* object = Box(d, group);
	CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(d);
	instance->SetDefinitionDocument(placed);
	instance->SetLocalMatrix(CVornicMatrix::CreateTranslation(10, 0, 0));

	std::vector<CVornicSceneNode*> nodes;
	d->ListAllSceneNodes(nodes, true);
	// Three nodes belong to d: the group, the object under it and the instance. The fourth is the
	// box inside the placed document, reached through the instance.
	ASSERT_EQ(nodes.size(), 4u);
	EXPECT_EQ(nodes[0], group);
	EXPECT_EQ(nodes[1], object);
	EXPECT_EQ(nodes[2], instance);
	EXPECT_EQ(nodes[3]->Document(), placed);
	nodes.clear();
	d->ListAllSceneNodes(nodes, false);
	EXPECT_EQ(nodes.size(), 3u);
	std::vector<CVornicSceneNode*> roots;
	d->ListRootSceneNodes(roots);
	// The object is no root because it hangs under the group, and the placed document's own root
	// does not count as one of d.
	EXPECT_EQ(roots, (std::vector<CVornicSceneNode*>{group, instance}));
	EXPECT_TRUE(d->HasVisibleVerticies());

	// The placed box sits 10 to the right of the local one.
	const CVornicBoundingBox all = d->BoundingBox(0);
	ASSERT_TRUE(all.IsValid());
	// The argument names an entity type to leave out. Without instances only the local box
	// remains, so the full box reaches 10 further along x, which is the instance's translation.
	const CVornicBoundingBox local = d->BoundingBox(eEntityType_DOCUMENT_INSTANCE);
	EXPECT_NEAR(all.Max().X() - local.Max().X(), 10, 1e-9);

	// Hidden roots prune their subtrees unless asked for.
	group->Hide();
	std::vector<CVornicSceneNode*> reached;
	d->ListAllReferencedSceneNodes(reached, false, false);
	EXPECT_EQ(std::find(reached.begin(), reached.end(), object), reached.end());
	reached.clear();
	d->ListAllReferencedSceneNodes(reached, true, false);
	EXPECT_NE(std::find(reached.begin(), reached.end(), object), reached.end());

	// d is in the list beforehand and must come out once, so the walk does not add a document that
	// the list already has.
	std::vector<CVornicDocument*> reachable{d};
	d->ListReachableDocuments(reachable);
	EXPECT_EQ(reachable, (std::vector<CVornicDocument*>{d, placed}));
}

// The documents of the geometries the scene references count, those of deleted objects too; a
// portal shows no geometry.
TEST_F(Scene, ReachableDocumentsFollowTheReferencedGeometries)
{
	CVornicDocument* d = Make();
	CVornicDocument* ofDeleted = Make();
	CVornicDocument* ofPortal = Make();
	CVornicTransformNode* group = CVornicTransformNode::Create(d);
	Box(d, group);
	CVornic3DObject* deleted = Box(d, group);
	// Replaces the geometry that Box made in d with one from another document. The object itself
	// stays in d, so the geometry is the only link to that document.
	deleted->SetGeometry(CVornicGeometry::CreateBox(ofDeleted));
	deleted->MarkAsDeleted(true);
	CVornic3DObject* portal = Box(d, group);
	portal->SetGeometry(CVornicGeometry::CreateBox(ofPortal));
	portal->SetIsPortal(true);
	std::vector<CVornicDocument*> reachable;
	d->ListReachableDocuments(reachable);
	EXPECT_EQ(reachable, (std::vector<CVornicDocument*>{d, ofDeleted}));
}

// Checks several listings on one growing scene. Each part relies on the objects made before it, so
// the order of the parts matters.
TEST_F(Scene, ReferencedMaterialsCamerasAndSharedDefinitions)
{
	CVornicDocument* d = Make();
	std::vector<CVornicMaterial*> materials;
	d->ListAllReferencedMaterials(materials, false, false);
	EXPECT_TRUE(materials.empty());

	CVornicMaterial* used = CVornicMaterial::Create(d);
	CVornicMaterial* unused = CVornicMaterial::Create(d);
	CVornic3DObject* a = Box(d, nullptr);
	a->SetMaterial(used);
	CVornicTransformNode* group = CVornicTransformNode::Create(d);
	CVornic3DObject* b = CVornic3DObject::Create(d);
	b->SetParent(group);
	// Both objects now use one geometry, and so does the deleted object below. Only the two live
	// ones may appear in the sharing group.
	b->SetGeometry(a->Geometry());
	CVornic3DObject* deleted = CVornic3DObject::Create(d);
	deleted->SetGeometry(a->Geometry());
	deleted->MarkAsDeleted(true);
	d->ListAllReferencedMaterials(materials, true, true);
	EXPECT_EQ(materials, std::vector<CVornicMaterial*>{used});
	materials.clear();
	// With both flags off the unused material is listed as well. The size of two also shows that
	// no material appears twice.
	d->ListAllReferencedMaterials(materials, false, false);
	EXPECT_EQ(materials.size(), 2u);
	EXPECT_NE(std::find(materials.begin(), materials.end(), unused), materials.end());

	std::vector<std::vector<CVornic3DObject*>> groups;
	d->List3DObjectsSharingGeometyDefinitionID(groups);
	ASSERT_EQ(groups.size(), 1u);
	// The group node comes before the object table in the walk.
	EXPECT_EQ(groups[0], (std::vector<CVornic3DObject*>{b, a}));

	CVornicCamera* camera = CVornicCamera::Create(d);
	std::vector<CVornicCamera*> cams;
	d->ListAllReferencedCams(cams, false);
	EXPECT_EQ(cams, std::vector<CVornicCamera*>{camera});
	camera->MarkAsDeleted(true);
	cams.clear();
	d->ListAllReferencedCams(cams, true);
	EXPECT_TRUE(cams.empty());

	// Billboards come from the live, shown scene only.
	b->SetIsBillboard(true);
	deleted->SetIsBillboard(true);
	std::vector<CVornicSceneNode*> billboards;
	d->ListAllSceneBillboards(billboards);
	EXPECT_EQ(billboards, std::vector<CVornicSceneNode*>{b});

	// Area lights that are shown and no portal have their paths listed; the list is replaced.
	std::vector<CVornicNodePath> paths(3);
	d->ListAllReferencedShownAreaLightPaths(paths, true);
	EXPECT_TRUE(paths.empty());
	CVornicLightSource* lamp = CVornicLightSource::Create(d, true);
	lamp->SetLight(CVornicLight::Create(d, CVornicString(L"CVornicBasicAreaLight")));
	lamp->SetParent(group);
	CVornicLightSource* portal = CVornicLightSource::Create(d, true);
	portal->SetLight(CVornicLight::Create(d, CVornicString(L"CVornicBasicAreaLight")));
	// The cast is valid because the light was created by the name of this very class.
	static_cast<CVornicBasicAreaLight*>(portal->Light()->BasicLight())->SetIsPortal(true);
	d->ListAllReferencedShownAreaLightPaths(paths, true);
	ASSERT_EQ(paths.size(), 1u);
	// The path runs from the root to the light: group, then lamp. The portal light is a shown area
	// light too but adds no path.
	EXPECT_EQ(paths[0].Nodes().size(), 2u);
	EXPECT_EQ(paths[0].SceneNode(), lamp);
}

// Reads the dump of a fresh document line by line, then searches the dumps of a filled one for
// whole blocks of text.
TEST_F(Scene, TextDumpListsCountsAndTableContents)
{
	CVornicDocument* d = Make();
	std::ostringstream fresh;
	d->Print(fresh);
	std::istringstream lines(fresh.str());
	std::string line;
	std::getline(lines, line);
	EXPECT_EQ(line, "document " + static_cast<CVornicString>(d->UUID()).toStdString());
	for (int i = 0; i < 18; ++i)
	{
		std::getline(lines, line);
		// rfind with position 0 can only match at the very start, so this tests that the line
		// begins with a zero count.
		EXPECT_EQ(line.rfind("0 ", 0), 0u) << line;
	}
	std::getline(lines, line);
	EXPECT_EQ(line, "");
	// The empty line before this was read successfully. This read must fail, which shows that
	// nothing follows the counts when the tables are empty.
	EXPECT_FALSE(std::getline(lines, line));

	CVornicTransform* t = CVornicTransform::Create(d);
	t->SetMatrix(CVornicMatrix::CreateTranslation(1.5, 2, 3));
	CVornicVerticiesTable* v = CVornicVerticiesTable::Create(d, true);
	v->PushBack(0, 0, 0);
	v->PushBack(1, 0.5, 0);
	v->PushBack(0, 1, 2);
	std::ostringstream out;
	d->Print(out);
	const std::string text = out.str();
	// The line break in front ties the match to the start of a line, so a count such as 11 would
	// not pass for 1.
	EXPECT_NE(text.find("\n1 transforms\n"), std::string::npos);
	// The ID is printed with its own method and built into the expected text, so the test does not
	// depend on the ID's value. The matrix comes out row by row, with the translation 1.5, 2, 3 in
	// the last column.
	std::ostringstream id;
	t->ID().Print(id);
	EXPECT_NE(text.find("\ntransform 1\n" + id.str() + "\n1 , 0 , 0 , 1.5 , \n0 , 1 , 0 , 2 , \n0 , 0 , 1 , 3 , \n0 , 0 , 0 , 1 , \n"),
		std::string::npos)
		<< text;
	std::ostringstream vid;
	v->ID().Print(vid);
	EXPECT_NE(text.find("\nverticiesTable 1 size= 3\n" + vid.str() + "\n0 , 0 , 0\n1 , 0.5 , 0\n0 , 1 , 2\n"), std::string::npos) << text;

	// A polygon prints its first three corners, a shorter one the corners it has.
	CVornicPolygonsTable* p = CVornicPolygonsTable::Create(d);
	p->AddPolygon(4, 5, 6);
	const int two[] = {7, 8};
	p->AddPolygon(two, 2);
	std::ostringstream withPolygons;
	d->Print(withPolygons);
	std::ostringstream pid;
	p->ID().Print(pid);
	EXPECT_NE(withPolygons.str().find("\npolygonsTable 1 size= 2\n" + pid.str() + "\n4 , 5 , 6\n7 , 8\n"), std::string::npos) << withPolygons.str();
}

// Every walk that steps from an instance into the document it places ends on documents that place
// each other, and the boxes still count each document's own content.
TEST_F(Scene, EveryWalkThroughPlacedDocumentsEndsWhenTheyPlaceEachOther)
{
	// One entry for each kind of walk, each starting from an instance in the ring. Most of the
	// entries check a result too, but some only have to return. As the map is sorted, they run in
	// order of name and not in the order written here.
	const std::map<std::string, std::function<void(CVornicDocumentInstance*)>> walks = {
		{"document boxes", [](CVornicDocumentInstance* i) { EXPECT_TRUE(i->Document()->BoundingBox(0).IsValid()); }},
		{"instance boxes", [](CVornicDocumentInstance* i) { EXPECT_TRUE(i->BoundingBox(false, 0).IsValid()); }},
		{"visible vertices", [](CVornicDocumentInstance* i) { EXPECT_TRUE(i->HasVisibleVerticies()); }},
		{"hidden descendants", [](CVornicDocumentInstance* i) { EXPECT_FALSE(i->HasAHiddenDescendantChild(true)); }},
		{"tree visibility", [](CVornicDocumentInstance* i) { i->SetVisibilityInObjectTree(false, true); }},
		{"deletion", [](CVornicDocumentInstance* i) {
			 // Deletes and restores, so that the walk goes round the ring in both directions of
			 // the change.
			 i->MarkAsDeleted(true);
			 i->MarkAsDeleted(false);
		 }},
		{"plane distance", [](CVornicDocumentInstance* i) {
			 CVornic3DVertex point(0, 0, -5), normal(0, 0, 1);
			 CVornicMatrix identity;
			 // The plane lies at z = -5 and faces up the z axis, so a unit box near the origin is
			 // about 5 away, well below the limit of 10.
			 EXPECT_LT(i->ComputeDistanceToPlane(point, normal, identity, nullptr, nullptr), 10.0);
		 }},
		{"referenced entities", [](CVornicDocumentInstance* i) {
			 std::vector<CVornicEntity*> found;
			 i->ListAllReferencedEntities(found, eEntityType_OBJECT);
			 EXPECT_FALSE(found.empty());
		 }},
		{"scene nodes", [](CVornicDocumentInstance* i) {
			 std::vector<CVornicSceneNode*> nodes;
			 i->Document()->ListAllSceneNodes(nodes, true);
			 i->Document()->ListAllReferencedSceneNodes(nodes, true, true);
			 std::vector<CVornicCamera*> cams;
			 i->Document()->ListAllReferencedCams(cams, false);
			 std::vector<CVornicDocument*> reachable;
			 i->Document()->ListReachableDocuments(reachable);
		 }},
		{"document upkeep", [](CVornicDocumentInstance* i) {
			 i->Document()->GenerateNormals(true);
			 i->Document()->ApplyTexturesAttributes();
			 std::set<CVornicTransform*> used;
			 i->Document()->SetPartsAndAssemblies(used);
		 }},
		{"frozen transforms", [](CVornicDocumentInstance* i) {
			 std::map<CVornicSceneNode*, CVornicMatrix> pivots;
			 CVornicTransformationApplier::ApplyTransform(i, pivots, false);
		 }},
		{"tree copy", [](CVornicDocumentInstance* i) { EXPECT_NE(i->CreateTreeCopy(i->Document(), nullptr, true), nullptr); }},
		{"document copy", [](CVornicDocumentInstance* i) { EXPECT_NE(i->Document()->CreateTreeCopy(true), nullptr); }},
		{"resources copy", [](CVornicDocumentInstance* i) { EXPECT_TRUE(i->CreateReferencedResourcesCopy(i->Document(), 0x1 | 0x4 | 0x8, true)); }},
	};
	// A ring of one is a document that places itself; a ring of two is a pair of documents that
	// place each other.
	for (int n : {1, 2})
		for (const auto& [name, walk] : walks)
		{
			SCOPED_TRACE(name + " over a ring of " + std::to_string(n));
			// Taken before the ring is built and the walk is run, so that whatever either of them
			// adds can be told apart afterwards.
			std::vector<CVornicDocument*> before;
			CVornicDocumentsContainer::DocumentsContainer()->ListDocuments(before);
			// Each walk gets a ring of its own, because several of them hide, delete, move or copy
			// what they pass through.
			walk(VornicTest::PlacementRing(n, m_documents).front());
			Adopt(before);
		}
}

// A box walk through documents that place each other in a ring lists each document's box once.
TEST_F(Scene, ABoxWalkThroughDocumentsPlacingEachOtherListsEachDocumentOnce)
{
	for (int n : {1, 2, 3})
	{
		std::vector<CVornicBoundingBox> boxes;
		VornicTest::PlacementRing(n, m_documents).front()->Document()->ListBoundingBoxes(boxes, 0);
		// A ring of three gives three boxes: the walk enters each document once and stops when it
		// comes back to the first.
		EXPECT_EQ(boxes.size(), static_cast<size_t>(n));
	}
}

// A chain of nodes far deeper than any real tree: every walk down it stops at the depth bound that
// all walks share, instead of exhausting the stack.
TEST_F(Scene, WalksDownAChainDeeperThanAnyRealTreeEnd)
{
	CVornicDocument* d = Make();
	std::vector<CVornicSceneNode*> chain{CVornicTransformNode::Create(d)};
	// Starts at 1 because the chain already holds its top node, which makes 60000 nodes in all.
	for (int i = 1; i < 60000; ++i)
	{
		CVornicSceneNode* below = CVornicTransformNode::Create(d);
		chain.back()->AddChild(below);
		chain.push_back(below);
	}
	CVornicSceneNode* top = chain.front();
	// The chain has transform nodes and no geometry, so the box is invalid and nothing is visible,
	// however far down the walk gets.
	EXPECT_FALSE(top->BoundingBox(false, 0).IsValid());
	EXPECT_FALSE(top->HasVisibleVerticies());
	EXPECT_FALSE(top->HasAHiddenDescendantChild(true));
	// The chain is longer than the bound, so the number of nodes listed is the bound itself and
	// not the length of the chain.
	EXPECT_EQ(top->ListAllChildrenTrees().size(), static_cast<size_t>(CVornicSceneNode::kMaxTreeDepth));
	CVornic3DVertex point(0, 0, -5), normal(0, 0, 1);
	CVornicMatrix identity;
	top->ComputeDistanceToPlane(point, normal, identity, nullptr, nullptr);
	std::vector<CVornicEntity*> entities;
	top->ListAllReferencedEntities(entities, eEntityType_TRANSFORM_NODE);
	EXPECT_EQ(entities.size(), static_cast<size_t>(CVornicSceneNode::kMaxTreeDepth));
	std::vector<CVornic3DObject*> meshes, others;
	top->ListSubsiding2Dand3Dobjects(meshes, others);
	top->SetVisibilityInObjectTree(false, true);
	std::map<CVornicSceneNode*, CVornicMatrix> pivots;
	CVornicTransformationApplier::ApplyTransform(top, pivots, false);
	// Deletion comes last, so that the walks before it run over a live chain.
	top->MarkAsDeleted(true);
}

// A document placed twice at every level of a deep chain is a walk of 2^40 placements: the walk
// stops once it has entered more placed documents than any real scene holds.
TEST_F(Scene, AWalkThroughDocumentsPlacedTwiceAtEveryLevelEnds)
{
	CVornicDocument* below = Make();
	Box(below, nullptr);
	for (int level = 0; level < 40; ++level)
	{
		CVornicDocument* above = Make();
		for (int copy = 0; copy < 2; ++copy)
			ASSERT_TRUE(CVornicDocumentInstance::Create(above)->SetDefinitionDocument(below));
		// The document just made is the one placed twice by the next level, so the placements
		// double each time: 2, 4, 8 and so on, from only 41 documents.
		below = above;
	}
	// The one box sits in the lowest document, so a valid result shows that the walk got all the
	// way down before it stopped.
	EXPECT_TRUE(below->BoundingBox(0).IsValid());
	EXPECT_TRUE(below->HasVisibleVerticies());
}

// Two instances of one document are copied in a single pass. The placed document must be copied
// once, and both new instances must place that one copy.
TEST_F(Scene, CopiesShareOneCopyOfAPlacedDocumentPerPass)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* placed = Make();
	Box(placed, nullptr)->SetName(CVornicString(L"Inner"));
	CVornicDocument* d = Make();
	CVornicTransformNode* group = CVornicTransformNode::Create(d);
	for (int i = 0; i < 2; ++i)
	{
		CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(d);
		instance->SetDefinitionDocument(placed);
		instance->SetParent(group);
	}
	std::vector<CVornicDocument*> before;
	container->ListDocuments(before);

	CVornicSceneNode* copy = group->CreateTreeCopy(d, nullptr, true);
	ASSERT_NE(copy, nullptr);
	std::vector<CVornicDocument*> after;
	container->ListDocuments(after);
	// Hands the new documents to TearDown before the assertions that follow, since a failing
	// ASSERT leaves the test at once.
	for (CVornicDocument* document : after)
		if (std::find(before.begin(), before.end(), document) == before.end())
			m_documents.push_back(document);
	std::vector<CVornicSceneNode*> children;
	copy->Children(children, false);
	ASSERT_EQ(children.size(), 2u);
	auto* first = dynamic_cast<CVornicDocumentInstance*>(children[0]);
	auto* second = dynamic_cast<CVornicDocumentInstance*>(children[1]);
	ASSERT_TRUE(first != nullptr && second != nullptr);
	ASSERT_NE(first->DefinitionDocument(), nullptr);
	EXPECT_NE(first->DefinitionDocument(), placed);
	EXPECT_EQ(first->DefinitionDocument(), second->DefinitionDocument());
	// The copied document has its own box as its single root. Copying it once for each instance
	// into the same document would have given two.
	EXPECT_EQ(first->DefinitionDocument()->getNumRootSceneNodes(), 1u);

	// A copy without definition copies places the same document; an unresolved one places none.
	CVornicDocumentInstance* shared = first->CreateDirectCopy(d, false);
	EXPECT_EQ(shared->DefinitionDocument(), first->DefinitionDocument());
	CVornicDocumentInstance* bare = CVornicDocumentInstance::Create(d);
	EXPECT_EQ(bare->CreateDirectCopy(d, true)->DefinitionDocument(), nullptr);
	// Without a document to place, CreateCopy gives null, whereas CreateDirectCopy above still
	// gives an instance.
	EXPECT_EQ(bare->CreateCopy(d), nullptr);
}

// A document copy is one copy pass: its roots share what earlier roots copied, and a copy that
// does not reset goes on with the pass before it.
TEST_F(Scene, DocumentCopiesSharePlacedDocumentsAcrossRootsOfOnePass)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* placed = Make();
	Box(placed, nullptr);
	CVornicDocument* d = Make();
	for (int i = 0; i < 2; ++i)
		CVornicDocumentInstance::Create(d)->SetDefinitionDocument(placed);
	std::vector<CVornicDocument*> before;
	container->ListDocuments(before);
	// Collects the documents placed by a copy, in table order. It starts at index 1, the first
	// that can hold an entity, and passes over null entries.
	auto placedBy = [](CVornicDocument* copy) {
		std::vector<CVornicDocument*> out;
		for (unsigned int i = 1; i < copy->TableSize(eEntityType_DOCUMENT_INSTANCE); ++i)
			if (CVornicDocumentInstance* instance = copy->DocumentsInstances(i))
				out.push_back(instance->DefinitionDocument());
		return out;
	};

	const std::vector<CVornicDocument*> fresh = placedBy(d->CreateTreeCopy(true));
	// The argument decides whether a new pass starts. With false, the copies made by the call
	// before are used again, so the three calls must stay in this order.
	const std::vector<CVornicDocument*> continued = placedBy(d->CreateTreeCopy(false));
	const std::vector<CVornicDocument*> restarted = placedBy(d->CreateTreeCopy(true));
	std::vector<CVornicDocument*> after;
	container->ListDocuments(after);
	for (CVornicDocument* document : after)
		if (std::find(before.begin(), before.end(), document) == before.end())
			m_documents.push_back(document);

	ASSERT_EQ(fresh.size(), 2u);
	ASSERT_NE(fresh[0], nullptr);
	EXPECT_NE(fresh[0], placed);
	EXPECT_EQ(fresh[1], fresh[0]);
	// Both vectors hold the same two pointers. All copies live until TearDown, so equal pointers
	// mean the same document and not a reused address.
	EXPECT_EQ(continued, fresh);
	ASSERT_EQ(restarted.size(), 2u);
	EXPECT_NE(restarted[0], fresh[0]);
	EXPECT_EQ(restarted[1], restarted[0]);
}

// Roots marked as deleted are left out of a copy. When no live root is left, the copy is still
// made, with no roots and its tables at their starting size.
TEST_F(Scene, DocumentCopyKeepsLiveRootsOnly)
{
	CVornicDocument* d = Make();
	CVornic3DObject* live = Box(d, nullptr);
	live->SetName(CVornicString(L"Live"));
	Box(d, nullptr)->MarkAsDeleted(true);
	CVornicDocument* copy = d->CreateTreeCopy(true);
	m_documents.push_back(copy);
	// Like a document from Make, the copy becomes the active one.
	EXPECT_EQ(CVornicDocumentsContainer::DocumentsContainer()->ActiveDocument(), copy);
	std::vector<CVornicSceneNode*> roots;
	copy->ListRootSceneNodes(roots);
	ASSERT_EQ(roots.size(), 1u);
	EXPECT_EQ(roots[0]->Name(), CVornicString(L"Live"));
	EXPECT_EQ(roots[0]->Document(), copy);

	live->MarkAsDeleted(true);
	CVornicDocument* empty = d->CreateTreeCopy(true);
	m_documents.push_back(empty);
	EXPECT_EQ(empty->getNumRootSceneNodes(), 0u);
	EXPECT_EQ(empty->TableSize(eEntityType_CAMERA), 1u);
	CVornicDocument* none = Make();
	// A document with nothing to copy still reports success.
	EXPECT_TRUE(none->CreateReferencedResourcesCopy(d, 0xffffffff, true));
}
