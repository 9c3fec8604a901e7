#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"
#include "RigTestHelpers.h"

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicMorphController.h"
#include "VornicMorphingTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Vornic;
using VornicRigTest::SameMatrix;
using VornicTest::MemoryArchive;

namespace
{

// Records the morph updates announced on the bus.
struct MorphListener
{
	MorphListener() { CVornicMessageManager::Instance()->RegisterTo(this, CVornicString(L"eMessageType_UPDATE_MORPHS")); }
	~MorphListener() { CVornicMessageManager::Instance()->UnregisterFromAll(this); }
	void OnMessage(CVornicMessage& message)
	{
		++count;
		transformed.clear();
		morphing.clear();
		message.GetNamedValue(CVornicString(L"UpdateTransform"), transformed);
		message.GetNamedValue(CVornicString(L"UpdateMorphing"), morphing);
	}
	int count = 0;
	std::vector<CVornicSceneNode*> transformed;
	std::vector<CVornicSceneNode*> morphing;
};

CVornicGeometry* MakeGeometry(CVornicDocument* doc, const wchar_t* name, std::vector<CVornic3DVertex> points)
{
	CVornicGeometry* geometry = CVornicGeometry::Create(doc);
	if (name != nullptr)
		geometry->SetName(CVornicString(name));
	CVornicVerticiesTable* table = CVornicVerticiesTable::Create(doc, true);
	for (const CVornic3DVertex& p : points)
		table->PushBack(p.X(), p.Y(), p.Z());
	geometry->SetVerticiesTable(table);
	return geometry;
}

void ExpectNearWorld(const CVornic3DVertex& got, const CVornic3DVertex& want)
{
	EXPECT_NEAR(got.X(), want.X(), 1e-9);
	EXPECT_NEAR(got.Y(), want.Y(), 1e-9);
	EXPECT_NEAR(got.Z(), want.Z(), 1e-9);
}

CVornic3DVertex WorldOf(CVornic3DObject* object, const CVornic3DVertex& local)
{
	const CVornicMatrix w = object->LocalToWorldMatrix(true);
	return CVornic3DVertex(w.M(0, 0) * local.X() + w.M(0, 1) * local.Y() + w.M(0, 2) * local.Z() + w.M(0, 3),
		w.M(1, 0) * local.X() + w.M(1, 1) * local.Y() + w.M(1, 2) * local.Z() + w.M(1, 3),
		w.M(2, 0) * local.X() + w.M(2, 1) * local.Y() + w.M(2, 2) * local.Z() + w.M(2, 3));
}

class Morph : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_doc = CVornicDocument::Create(true);
		if (m_doc->TableSize(eEntityType_MORPH_CONTROLLER) == 0)
			CVornicMorphController::Create(m_doc);
		// A bone from (0,0,0) to (0,1,0) whose length target is twice as long.
		m_object = CVornic3DObject::Create(m_doc);
		m_object->SetGeometry(MakeGeometry(m_doc, nullptr, {{0, 0, 0}, {0, 1, 0}}));
		m_table = CVornicMorphingTable::Create(m_doc);
		m_length = MakeGeometry(m_doc, L"Length", {{0, 0, 0}, {0, 2, 0}});
		m_table->AddMorphGeometry(m_length, 0.0);
		m_object->SetMorphingTable(m_table);

		m_first = CVornicMorphController::Create(m_doc);
		m_first->SetControllerType(CVornicControllerNode::eControllerType_FIRST);
		m_first->SetVertexIndex(1);
		m_first->SetBasicLength(1.0);
		m_second = CVornicMorphController::Create(m_doc);
		m_second->SetControllerType(CVornicControllerNode::eControllerType_SECOND);
		m_second->SetVertexIndex(0);
		m_second->SetBasicLength(1.0);
		CVornicControllerNode::PairControllers(m_first, m_second);
		m_first->AddAffectedNode(m_object);
		m_second->AddAffectedNode(m_object);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	void Place(CVornicSceneNode* node, double x, double y, double z) { node->SetLocalMatrix(CVornicMatrix::CreateTranslation(x, y, z)); }

	CVornicDocument* m_doc = nullptr;
	CVornic3DObject* m_object = nullptr;
	CVornicMorphingTable* m_table = nullptr;
	CVornicGeometry* m_length = nullptr;
	CVornicMorphController* m_first = nullptr;
	CVornicMorphController* m_second = nullptr;
};

TEST_F(Morph, LengthWeightFollowsTheControllerDistance)
{
	struct Case
	{
		double y;		// first controller's height; the second sits at the origin
		double weight;	// expected weight afterwards, starting from 0.25
	};
	// At basicLength: 0; at the target's length: 1; farther: above 1; closer: unchanged.
	for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{0.5, 0.25}})
	{
		m_object->SetLocalMatrix(CVornicMatrix());
		m_table->SetMorphWeight(0u, 0.25);
		Place(m_second, 0, 0, 0);
		Place(m_first, 0, c.y, 0);
		EXPECT_TRUE(m_first->ApplyTransformChanges());
		EXPECT_NEAR(m_table->GetMorphWeight(0u), c.weight, 1e-12) << c.y;
		// Same direction: no turn; the type-1 move shifts vertex 1 onto the first controller.
		ExpectNearWorld(WorldOf(m_object, {0, 1, 0}), {0, c.y, 0});
		ExpectNearWorld(WorldOf(m_object, {0, 0, 0}), {0, c.y - 1, 0});
	}

	// A target as long as basicLength: zero divisor, the weight stays.
	CVornicGeometry* flat = MakeGeometry(m_doc, L"Length", {{0, 0, 0}, {0, 1, 0}});
	CVornicMorphingTable* other = CVornicMorphingTable::Create(m_doc);
	other->AddMorphGeometry(flat, 0.5);
	m_object->SetMorphingTable(other);
	Place(m_first, 0, 3, 0);
	m_first->ApplyTransformChanges();
	EXPECT_EQ(other->GetMorphWeight(0u), 0.5);
}

TEST_F(Morph, TurnsTheObjectAboutTheRightCentre)
{
	MorphListener listener;
	// First controller moved to the side: a quarter turn about the second controller.
	Place(m_second, 0, 0, 0);
	Place(m_first, 1, 0, 0);
	ASSERT_TRUE(m_first->ApplyTransformChanges());
	ExpectNearWorld(WorldOf(m_object, {0, 1, 0}), {1, 0, 0});
	ExpectNearWorld(WorldOf(m_object, {0, 0, 0}), {0, 0, 0});
	EXPECT_EQ(listener.count, 1);
	EXPECT_EQ(listener.transformed, (std::vector<CVornicSceneNode*>{m_object}));
	EXPECT_EQ(listener.morphing, (std::vector<CVornicSceneNode*>{m_object}));

	// Opposite directions: the half turn (truncated pi) about world Z through the centre.
	m_object->SetLocalMatrix(CVornicMatrix());
	Place(m_first, 0, -1, 0);
	ASSERT_TRUE(m_first->ApplyTransformChanges());
	const CVornicMatrix w = m_object->LocalToWorldMatrix(true);
	EXPECT_NEAR(w.M(0, 0), -1, 1e-9);
	EXPECT_NEAR(w.M(1, 1), -1, 1e-9);
	EXPECT_NEAR(w.M(2, 2), 1, 1e-12);

	// The second controller moved: the turn is about the first one and there is no shift.
	m_object->SetLocalMatrix(CVornicMatrix());
	Place(m_first, 0, 1, 0);
	Place(m_second, -1, 1, 0);
	ASSERT_TRUE(m_second->ApplyTransformChanges());
	// D = P - Q = (1,0,0): vertex 1 stays on P = (0,1,0) and the bone swings round to Q.
	ExpectNearWorld(WorldOf(m_object, {0, 1, 0}), {0, 1, 0});
	ExpectNearWorld(WorldOf(m_object, {0, 0, 0}), {-1, 1, 0});

	// Controllers on one spot give no direction to follow: no turn, and vertex 1 still lands on P.
	m_object->SetLocalMatrix(CVornicMatrix());
	Place(m_second, 0, 0, 0);
	Place(m_first, 0, 0, 0);
	ASSERT_TRUE(m_first->ApplyTransformChanges());
	ExpectNearWorld(WorldOf(m_object, {0, 1, 0}), {0, 0, 0});
	ExpectNearWorld(WorldOf(m_object, {0, 0, 0}), {0, -1, 0});

	// The new local matrix accounts for the parent's placement.
	CVornic3DObject* parent = CVornic3DObject::Create(m_doc);
	parent->SetLocalMatrix(CVornicMatrix::CreateTranslation(5, 0, 0));
	m_object->SetParent(parent);
	m_object->SetLocalMatrix(CVornicMatrix::CreateTranslation(-5, 0, 0));
	Place(m_second, 0, 0, 0);
	Place(m_first, 0, 2, 0);
	ASSERT_TRUE(m_first->ApplyTransformChanges());
	ExpectNearWorld(WorldOf(m_object, {0, 1, 0}), {0, 2, 0});
	EXPECT_TRUE(SameMatrix(m_object->LocalToWorldMatrix(false), CVornicMatrix::CreateTranslation(5, 0, 0)));
}

TEST_F(Morph, PairingRulesAndSkippedObjects)
{
	MorphListener listener;
	Place(m_first, 0, 2, 0);
	// Two partners, the same type, or no type: nothing happens and nothing is announced.
	CVornicMorphController* extra = CVornicMorphController::Create(m_doc);
	extra->SetControllerType(CVornicControllerNode::eControllerType_SECOND);
	m_first->AddPairedController(extra);
	EXPECT_FALSE(m_first->ApplyTransformChanges());
	m_first->RemovePairedController(extra);
	m_second->SetControllerType(CVornicControllerNode::eControllerType_FIRST);
	EXPECT_FALSE(m_first->ApplyTransformChanges());
	m_second->SetControllerType(CVornicControllerNode::eControllerType_SECOND);
	m_first->SetControllerType(CVornicControllerNode::eControllerType_NONE);
	EXPECT_FALSE(m_first->ApplyTransformChanges());
	m_first->SetControllerType(CVornicControllerNode::eControllerType_FIRST);
	EXPECT_EQ(listener.count, 0);
	EXPECT_EQ(m_table->GetMorphWeight(0u), 0.0);

	// A vertex index beyond the tables skips the object, but the message still goes out.
	m_first->SetVertexIndex(7);
	EXPECT_FALSE(m_first->ApplyTransformChanges());
	EXPECT_EQ(listener.count, 1);
	EXPECT_TRUE(listener.transformed.empty());
	EXPECT_EQ(listener.morphing.size(), 1u);
	EXPECT_EQ(m_table->GetMorphWeight(0u), 0.0);
	m_first->SetVertexIndex(1);

	// No affected nodes: two empty lists.
	m_first->RemoveAffectedNode(m_object);
	EXPECT_FALSE(m_first->ApplyTransformChanges());
	EXPECT_EQ(listener.count, 2);
	EXPECT_TRUE(listener.morphing.empty());
}

TEST_F(Morph, LengthTargetIsFoundByNameInAnyCase)
{
	CVornicMorphingTable* table = CVornicMorphingTable::Create(m_doc);
	CVornicGeometry* smile = MakeGeometry(m_doc, L"Smile", {{0, 0, 0}, {0, 5, 0}});
	CVornicGeometry* length = MakeGeometry(m_doc, L"LENGTH", {{0, 0, 0}, {0, 2, 0}});
	table->AddMorphGeometry(smile, 0.0);
	table->AddMorphGeometry(length, 0.0);
	m_object->SetMorphingTable(table);
	Place(m_first, 0, 2, 0);
	ASSERT_TRUE(m_first->ApplyTransformChanges());
	EXPECT_EQ(table->GetMorphWeight(length), 1.0);
	EXPECT_EQ(table->GetMorphWeight(smile), 0.0);

	// Without a target of that name, target 0 serves.
	smile->SetName(CVornicString(L"Smile"));
	length->SetName(CVornicString(L"Frown"));
	m_object->SetLocalMatrix(CVornicMatrix());
	Place(m_first, 0, 5, 0);
	ASSERT_TRUE(m_first->ApplyTransformChanges());
	EXPECT_EQ(table->GetMorphWeight(smile), 1.0);
}

// Setting no table only takes the object off its table's users: the object still names that table,
// and asks it whether it morphs.
TEST_F(Morph, ANullTableOnlyUnregistersTheObject)
{
	EXPECT_TRUE(m_object->HasMorphingGeometry());
	m_object->SetMorphingTable(nullptr);
	EXPECT_EQ(m_object->MorphingTable(), m_table);
	EXPECT_TRUE(m_table->ObjectsReferencingThisTable().empty());
	EXPECT_TRUE(m_object->HasMorphingGeometry());

	CVornic3DObject* plain = CVornic3DObject::Create(m_doc);
	EXPECT_FALSE(plain->HasMorphingGeometry());
	plain->SetMorphingTable(CVornicMorphingTable::Create(m_doc));
	EXPECT_FALSE(plain->HasMorphingGeometry()); // a table without targets
}

TEST_F(Morph, TableLookUpsAndWeights)
{
	CVornicGeometry* smile = MakeGeometry(m_doc, L"Smile", {{0, 0, 0}});
	m_table->AddMorphGeometry(smile, 0.3);
	m_table->AddMorphGeometry(static_cast<CVornicGeometry*>(nullptr), 1.0);
	EXPECT_EQ(m_table->GetMorphGeometry(1u), smile);
	EXPECT_EQ(m_table->GetMorphGeometry(2u), nullptr);
	EXPECT_EQ(m_table->GetMorphGeometry(CVornicString(L"sMILE")), smile);
	EXPECT_EQ(m_table->GetMorphGeometry(CVornicString(L"Smiles")), nullptr);
	unsigned int index = 99;
	EXPECT_TRUE(m_table->HasMorphIndex(smile, index));
	EXPECT_EQ(index, 1u);
	index = 99;
	EXPECT_FALSE(m_table->HasMorphIndex(m_object->Geometry(), index));
	EXPECT_EQ(index, 99u);
	EXPECT_EQ(m_table->GetMorphWeight(5u), 0.0);
	m_table->SetMorphWeight(5u, 9.0);
	m_table->SetMorphWeight(smile->ID(), 0.7);
	std::vector<double> weights;
	m_table->ListAllMorphGeometriesWeights(weights);
	EXPECT_EQ(weights, (std::vector<double>{0.0, 0.7}));

	// A destroyed target lists as null and is passed over by name.
	CVornicEntity::Destroy(smile);
	std::vector<CVornicGeometry*> targets{m_length};
	m_table->ListAllMorphGeometries(targets);
	EXPECT_EQ(targets, (std::vector<CVornicGeometry*>{m_length, nullptr}));
	EXPECT_EQ(m_table->GetMorphGeometry(CVornicString(L"Smile")), nullptr);

	// Users move between tables.
	CVornicMorphingTable* other = CVornicMorphingTable::Create(m_doc);
	EXPECT_EQ(m_table->ObjectsReferencingThisTable(), (std::vector<CVornic3DObject*>{m_object}));
	m_object->SetMorphingTable(other);
	EXPECT_TRUE(m_table->ObjectsReferencingThisTable().empty());
	EXPECT_EQ(m_object->MorphingTable(), other);

	// A copy holds copies of the targets with their weights, and no users.
	m_table->SetMorphWeight(0u, 0.375);
	CVornicMorphingTable* copy = m_table->CreateCopy(m_doc);
	std::vector<CVornicGeometry*> copied;
	copy->ListAllMorphGeometries(copied);
	ASSERT_EQ(copied.size(), 1u);
	EXPECT_NE(copied[0], m_length);
	EXPECT_EQ(copy->GetMorphWeight(0u), 0.375);
	EXPECT_EQ(copied[0]->Name(), CVornicString(L"Length"));
	EXPECT_TRUE(copy->ObjectsReferencingThisTable().empty());
}

TEST_F(Morph, RecordsRoundTripAndGates)
{
	m_table->SetMorphWeight(0u, 0.75);
	MemoryArchive out(false);
	ASSERT_TRUE(m_table->ArchiveReadWrite(out));
	MemoryArchive in(true, out.Bytes());
	CVornicMorphingTable read(m_doc);
	ASSERT_TRUE(read.ArchiveReadWrite(in));
	std::vector<CVornicID> ids;
	read.ListAllMorphGeometries(ids);
	ASSERT_EQ(ids.size(), 1u);
	EXPECT_EQ(ids[0].Index(), m_length->ID().Index());
	EXPECT_EQ(read.GetMorphWeight(0u), 0.75);
	for (size_t cut : {out.Bytes().size() - 1, out.Bytes().size() / 2})
	{
		std::vector<uint8_t> bytes(out.Bytes().begin(), out.Bytes().begin() + static_cast<std::ptrdiff_t>(cut));
		MemoryArchive shortIn(true, bytes);
		CVornicMorphingTable broken(m_doc);
		EXPECT_FALSE(broken.ArchiveReadWrite(shortIn)) << cut;
	}

	// The scene-node part reads some fields by the version of the last file read.
	CVornicDocumentsContainer::DocumentsContainer()->SetVersionOfLastSimFileReadFromArchive(CVornicArchiveBase::kCurrentVersion);
	MemoryArchive controllerOut(false);
	m_first->SetBasicLength(2.5);
	ASSERT_TRUE(m_first->ArchiveReadWrite(controllerOut));
	MemoryArchive controllerIn(true, controllerOut.Bytes());
	CVornicMorphController* readController = CVornicMorphController::Create(m_doc);
	ASSERT_TRUE(readController->ArchiveReadWrite(controllerIn));
	EXPECT_EQ(readController->GetBasicLength(), 2.5);
	EXPECT_EQ(readController->GetVertexIndex(), 1u);
	EXPECT_EQ(readController->GetControllerType(), CVornicControllerNode::eControllerType_FIRST);
	std::vector<CVornicSceneNode*> affected;
	readController->ListAffectedNodes(affected);
	EXPECT_EQ(affected.size(), 1u);
	// A controller read from a record listens to transform changes without being asked.
	MorphListener listener;
	Place(readController, 0, 5, 0);
	CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(CVornicString(L"eMessageType_LOCAL_TRANSFORM_CHANGED")), CVornicString(L"test"));
	EXPECT_EQ(listener.count, 1);
	readController->ListenToTransformChanges(false);

	for (CVornicArchivable* record : {static_cast<CVornicArchivable*>(m_table), static_cast<CVornicArchivable*>(m_first)})
	{
		MemoryArchive old(false);
		old.SetVersion(13002);
		ASSERT_TRUE(record->ArchiveReadWrite(old));
		EXPECT_TRUE(old.Bytes().empty());
	}
}

TEST_F(Morph, ConvertBetweenOffsetsAndPositions)
{
	// The object's base is (0,0,0),(0,1,0); its target is (0,0,0),(0,2,0).
	CVornic3DObject* sharer = CVornic3DObject::Create(m_doc);
	sharer->SetMorphingTable(m_table);
	CVornicMorphingTable* offsets = CVornicMorphingTable::ConvertMorphingType(m_object, false, true);
	ASSERT_NE(offsets, nullptr);
	EXPECT_EQ(m_object->MorphingTable(), offsets);
	// Every user of the old table is moved over.
	EXPECT_EQ(sharer->MorphingTable(), offsets);
	CVornicGeometry* target = offsets->GetMorphGeometry(0u);
	ASSERT_NE(target, nullptr);
	EXPECT_EQ(target->Name(), CVornicString(L"Length"));
	EXPECT_EQ(target->VerticiesTable()->At(1)->Y(), 1.0);

	// Normals convert by the same rule.
	CVornicVerticiesNormalsTable* baseNormals = CVornicVerticiesNormalsTable::Create(m_doc, true);
	baseNormals->PushBack(0, 0, 1);
	baseNormals->PushBack(0, 0, 1);
	m_object->Geometry()->SetVerticiesNormalsTable(baseNormals);
	CVornicVerticiesNormalsTable* targetNormals = CVornicVerticiesNormalsTable::Create(m_doc, true);
	targetNormals->PushBack(0, 1, 1);
	targetNormals->PushBack(1, 0, 1);
	target->SetVerticiesNormalsTable(targetNormals);

	const CVornicGeneralID offsetsID = offsets->ID();
	CVornicMorphingTable* positions = CVornicMorphingTable::ConvertMorphingType(offsets, true, true);
	ASSERT_NE(positions, nullptr);
	CVornicGeometry* back = positions->GetMorphGeometry(0u);
	EXPECT_EQ(back->VerticiesTable()->At(1)->Y(), 2.0);
	EXPECT_EQ(back->VerticiesTable()->At(0)->Y(), 0.0);
	ASSERT_NE(back->VerticiesNormalsTable(), nullptr);
	EXPECT_EQ(back->VerticiesNormalsTable()->At(1)->X(), 1.0);
	EXPECT_EQ(back->VerticiesNormalsTable()->At(1)->Z(), 2.0);
	// The replaced table and its unshared target are gone from the document.
	std::vector<CVornicGeometry*> live;
	positions->ListAllMorphGeometries(live);
	EXPECT_EQ(live.size(), 1u);
	EXPECT_EQ(offsetsID.Entity(), nullptr);

	// Without replace the object keeps its table; with nothing to convert replace gives null.
	CVornicMorphingTable* side = CVornicMorphingTable::ConvertMorphingType(m_object, false, false);
	ASSERT_NE(side, nullptr);
	EXPECT_EQ(m_object->MorphingTable(), positions);
	// Taking the base off again gives back the offsets the normals started from.
	ASSERT_NE(side->GetMorphGeometry(0u)->VerticiesNormalsTable(), nullptr);
	EXPECT_EQ(side->GetMorphGeometry(0u)->VerticiesNormalsTable()->At(1)->X(), 1.0);
	EXPECT_EQ(side->GetMorphGeometry(0u)->VerticiesNormalsTable()->At(1)->Z(), 1.0);
	CVornicMorphingTable* empty = CVornicMorphingTable::Create(m_doc);
	empty->AddMorphGeometry(MakeGeometry(m_doc, L"Tall", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}), 0.0);
	m_object->SetMorphingTable(empty);
	EXPECT_EQ(CVornicMorphingTable::ConvertMorphingType(m_object, true, true), nullptr);
	EXPECT_EQ(m_object->MorphingTable(), empty);
	EXPECT_EQ(CVornicMorphingTable::ConvertMorphingType(static_cast<CVornic3DObject*>(nullptr), true, true), nullptr);
	EXPECT_EQ(CVornicMorphingTable::ConvertMorphingType(CVornicMorphingTable::Create(m_doc), true, true), nullptr);
}

TEST_F(Morph, ControllersListenDeleteAndCopy)
{
	MorphListener listener;
	Place(m_second, 0, 0, 0);
	Place(m_first, 0, 1, 0);
	m_first->ListenToTransformChanges(true);
	m_first->SyncOldGlobalTransformMatrix();
	CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(CVornicString(L"eMessageType_LOCAL_TRANSFORM_CHANGED")), CVornicString(L"test"));
	EXPECT_EQ(listener.count, 0);
	Place(m_first, 0, 2, 0);
	CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(CVornicString(L"eMessageType_LOCAL_TRANSFORM_CHANGED")), CVornicString(L"test"));
	EXPECT_EQ(listener.count, 1);
	EXPECT_EQ(m_table->GetMorphWeight(0u), 1.0);
	EXPECT_TRUE(SameMatrix(m_first->OldGlobalTransformMatrix(), CVornicMatrix::CreateTranslation(0, 2, 0)));
	m_first->ListenToTransformChanges(false);

	// The default controller at index 0 ignores the message even when it has moved.
	auto* placeholder = static_cast<CVornicMorphController*>(m_doc->EntityAt(eEntityType_MORPH_CONTROLLER, 0));
	placeholder->SetControllerType(CVornicControllerNode::eControllerType_SECOND);
	CVornicControllerNode::PairControllers(m_first, placeholder);
	placeholder->AddAffectedNode(m_object);
	placeholder->ListenToTransformChanges(true);
	placeholder->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 9, 0));
	CVornicMessageManager::Instance()->DistributeMessage(CVornicMessage(CVornicString(L"eMessageType_LOCAL_TRANSFORM_CHANGED")), CVornicString(L"test"));
	EXPECT_EQ(listener.count, 1);
	placeholder->ListenToTransformChanges(false);
	CVornicControllerNode::UnpairControllers(m_first, placeholder);

	// The driven node knows its controller; a node gone from its document lists as null.
	EXPECT_TRUE(m_object->IsAffectedByControllerNodes());
	CVornic3DObject* doomed = CVornic3DObject::Create(m_doc);
	m_first->AddAffectedNode(doomed);
	CVornicEntity::Destroy(doomed);
	std::vector<CVornicSceneNode*> affected;
	m_first->ListAffectedNodes(affected);
	ASSERT_EQ(affected.size(), 2u);
	EXPECT_EQ(std::count(affected.begin(), affected.end(), nullptr), 1);

	// Pairing is kept per side.
	m_first->RemovePairedController(m_second);
	std::vector<CVornicControllerNode*> paired;
	m_second->ListPairedControllers(paired);
	EXPECT_EQ(paired, (std::vector<CVornicControllerNode*>{m_first}));
	m_first->AddPairedController(m_second);

	// Deleting a controller deletes what it drives and its partner; undeleting restores them.
	m_first->MarkAsDeleted(true);
	EXPECT_TRUE(m_object->IsDeleted());
	EXPECT_TRUE(m_second->IsDeleted());
	m_first->MarkAsDeleted(false);
	EXPECT_FALSE(m_object->IsDeleted());
	EXPECT_FALSE(m_second->IsDeleted());

	CVornicMorphController* copy = m_first->CreateDirectCopy(m_doc, false);
	EXPECT_EQ(copy->EntityType(), eEntityType_MORPH_CONTROLLER);
	EXPECT_EQ(copy->GetVertexIndex(), 1u);
	EXPECT_EQ(copy->GetBasicLength(), 1.0);
}

} // namespace
